// The automation across the processes of a device: other processes' message
// boxes answered from the device's queue, or left to a person's input, and
// journalled in the device's journal, and windows found and read wherever
// they live.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HelperProcess.h"
#include "platform/automation.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

// One journal event, readable in a failure message.
std::string Row(DWORD process, const std::string &caption, const std::string &text, UINT flags, INT_PTR answer,
                AUTO_HOW how)
{
    return std::to_string(process) + " " + caption + " | " + text + " flags " + std::to_string(flags) + " answer " +
           std::to_string(answer) + " how " + std::to_string(int(how));
}

std::vector<std::string> Rows(const std::vector<AUTO_MODAL_EVENT> &events)
{
    std::vector<std::string> rows;
    for (const AUTO_MODAL_EVENT &e : events) {
        EXPECT_EQ(e.kind, AUTO_MODAL_MESSAGEBOX);
        rows.push_back(Row(e.process, Narrow(e.caption), Narrow(e.text), e.flags, e.answer, e.how));
    }
    return rows;
}

std::vector<std::string> DeviceJournal()
{
    return Rows(Auto_ReadDeviceModalJournal());
}

// A helper process showing one message box.
class BoxProcess {
public:
    BoxProcess(const std::string &device, const std::string &caption, const std::string &text, UINT flags)
        : m_helper(device, {"tessaly-winhelper", "--messagebox", caption, text, std::to_string(flags)}),
          m_pid(DWORD(m_helper.Pid()))
    {
    }

    DWORD Pid() const { return m_pid; }
    // The button the box returned, as the helper printed it; -1 when it
    // printed none or failed.
    int Result()
    {
        std::string line = m_helper.ReadLine(kStartMs);
        bool exited = m_helper.Wait(kStartMs) == 0;
        return exited && !line.empty() ? std::stoi(line) : -1;
    }

private:
    HelperProcess m_helper;
    DWORD m_pid;
};

class ModalDevice : public DeviceTest {
protected:
    void SetUp() override { ClearThisProcess(); }
    void TearDown() override { ClearThisProcess(); }

    static void ClearThisProcess()
    {
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        Auto_ClearModalJournal();
    }

    int RunBox(const std::string &caption, const std::string &text, UINT flags, DWORD *pid)
    {
        BoxProcess box(device.Root(), caption, text, flags);
        *pid = box.Pid();
        return box.Result();
    }
};

TEST_F(ModalDevice, AnotherProcessBoxIsAnsweredFromTheDeviceQueueAndJournalled)
{
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"Storage", IDNO));
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"Delete", IDYES));

    // Matched by the text, past an answer for another caption.
    DWORD first = 0;
    EXPECT_EQ(RunBox("Confirm", "Delete 3 messages?", MB_YESNO, &first), IDYES);
    // The answer for the other caption waited for it, and serves once.
    DWORD second = 0, third = 0;
    EXPECT_EQ(RunBox("Storage", "Memory is low", MB_YESNO | MB_ICONWARNING, &second), IDNO);
    EXPECT_EQ(RunBox("Storage", "Memory is low", MB_YESNO | MB_DEFBUTTON2, &third), IDNO);

    EXPECT_EQ(DeviceJournal(),
              (std::vector<std::string>{
                  Row(first, "Confirm", "Delete 3 messages?", MB_YESNO, IDYES, AUTO_HOW::DeviceQueue),
                  Row(second, "Storage", "Memory is low", MB_YESNO | MB_ICONWARNING, IDNO, AUTO_HOW::DeviceQueue),
                  Row(third, "Storage", "Memory is low", MB_YESNO | MB_DEFBUTTON2, IDNO, AUTO_HOW::Default)}));
    // Those boxes were the helpers', not ours.
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
    EXPECT_NE(first, GetCurrentProcessId());

    Auto_ClearDeviceModalJournal();
    EXPECT_TRUE(DeviceJournal().empty());
}

TEST_F(ModalDevice, AnUnmatchedDeviceAnswerLeavesTheBoxToItsDefault)
{
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"Unrelated", IDCANCEL));
    DWORD first = 0;
    EXPECT_EQ(RunBox("Confirm", "Send now?", MB_YESNOCANCEL | MB_DEFBUTTON2, &first), IDNO);

    // A cleared queue answers nothing more.
    Auto_ClearDeviceAnswerQueue();
    DWORD second = 0;
    EXPECT_EQ(RunBox("Unrelated", "Send now?", MB_YESNOCANCEL, &second), IDYES);

    EXPECT_EQ(DeviceJournal(),
              (std::vector<std::string>{
                  Row(first, "Confirm", "Send now?", MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO, AUTO_HOW::Default),
                  Row(second, "Unrelated", "Send now?", MB_YESNOCANCEL, IDYES, AUTO_HOW::Default)}));
}

TEST_F(ModalDevice, AProcessAsksItsOwnQueueBeforeTheDevices)
{
    Auto_QueueAnswer(u"Quota", IDNO);
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"Quota", IDCANCEL));
    const UINT flags = MB_YESNOCANCEL;
    EXPECT_EQ(MessageBoxW(nullptr, u"Over quota", u"Quota", flags), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Over quota", u"Quota", flags), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Over quota", u"Quota", flags), IDYES);

    DWORD me = GetCurrentProcessId();
    std::vector<std::string> expected{Row(me, "Quota", "Over quota", flags, IDNO, AUTO_HOW::Queue),
                                      Row(me, "Quota", "Over quota", flags, IDCANCEL, AUTO_HOW::DeviceQueue),
                                      Row(me, "Quota", "Over quota", flags, IDYES, AUTO_HOW::Default)};
    EXPECT_EQ(DeviceJournal(), expected);
    EXPECT_EQ(Rows(Auto_ReadModalJournal()), expected);
}

TEST_F(ModalDevice, ProcessesAnsweringAtOnceNeverShareAnAnswer)
{
    for (int button : {IDABORT, IDRETRY, IDIGNORE})
        ASSERT_TRUE(Auto_QueueDeviceAnswer(u"Race", button));
    constexpr int kBoxes = 8;
    std::vector<std::unique_ptr<BoxProcess>> boxes;
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(std::make_unique<BoxProcess>(device.Root(), "Race", "Box " + std::to_string(i),
                                                     MB_ABORTRETRYIGNORE));

    // What each box printed, by process.
    std::map<DWORD, std::pair<int, std::string>> printed;
    for (int i = 0; i < kBoxes; ++i)
        printed[boxes[i]->Pid()] = {boxes[i]->Result(), "Box " + std::to_string(i)};

    std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadDeviceModalJournal();
    ASSERT_EQ(journal.size(), size_t(kBoxes));
    std::vector<INT_PTR> fromQueue;
    for (const AUTO_MODAL_EVENT &e : journal) {
        auto box = printed.find(e.process);
        ASSERT_NE(box, printed.end()) << "one row per box";
        EXPECT_EQ(e.answer, box->second.first);
        EXPECT_EQ(Narrow(e.text), box->second.second);
        printed.erase(box);
        if (e.how == AUTO_HOW::DeviceQueue) {
            fromQueue.push_back(e.answer);
            continue;
        }
        EXPECT_EQ(e.how, AUTO_HOW::Default);
        EXPECT_EQ(e.answer, IDABORT);
    }
    // Each queued answer went to exactly one box.
    std::sort(fromQueue.begin(), fromQueue.end());
    EXPECT_EQ(fromQueue, (std::vector<INT_PTR>{IDABORT, IDRETRY, IDIGNORE}));
}

TEST_F(ModalDevice, ABoxLeftToAPersonWaitsForTheInputThatEndsIt)
{
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"Storage", AUTO_PERSON_ANSWERS));
    BoxProcess held(device.Root(), "Storage", "Memory is low", MB_YESNO);
    HWND box = Auto_WaitForDeviceWindow(nullptr, u"Storage", kStartMs);
    ASSERT_NE(box, nullptr);
    // Many idles of its loop pass without a default ending it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Auto_GetDeviceState(box).exists);
    EXPECT_TRUE(DeviceJournal().empty());
    // The default is Yes: No is the person's.
    ASSERT_TRUE(Auto_DeviceClick(Auto_FindDeviceChild(box, IDNO, nullptr, nullptr)));
    EXPECT_EQ(held.Result(), IDNO);
    // The answer served that box alone.
    DWORD next = 0;
    EXPECT_EQ(RunBox("Storage", "Memory is low", MB_YESNO, &next), IDYES);
    EXPECT_EQ(DeviceJournal(),
              (std::vector<std::string>{Row(held.Pid(), "Storage", "Memory is low", MB_YESNO, IDNO, AUTO_HOW::Window),
                                        Row(next, "Storage", "Memory is low", MB_YESNO, IDYES, AUTO_HOW::Default)}));
}

TEST_F(ModalDevice, WithoutARunDatabaseAProcessKeepsToItsOwnQueue)
{
    // A file where the run folder belongs: the device has no run database.
    std::ofstream(device.Root() + "/run") << "not a folder";
    EXPECT_FALSE(Auto_QueueDeviceAnswer(u"Quota", IDNO));
    Auto_QueueAnswer(u"Quota", IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Over quota", u"Quota", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Over quota", u"Quota", MB_YESNO), IDYES);
    EXPECT_EQ(Auto_ReadModalJournal().size(), 2u);
    EXPECT_TRUE(Auto_ReadDeviceModalJournal().empty());
}

TEST_F(ModalDevice, FindsAndReadsWindowsAcrossTheDevice)
{
    // Longer than a first guess at the size of another process's title.
    const std::string title = "Far " + std::string(600, 'x');
    const std::u16string wideTitle = Widen(title);
    EXPECT_EQ(Auto_WaitForDeviceWindow(u"FarWindow", nullptr, 50), nullptr);

    auto helper = std::make_unique<HelperProcess>(device.Root(), "FarWindow", title, WM_APP + 1, WM_APP + 2);
    HWND remote = Auto_WaitForDeviceWindow(u"farwindow", wideTitle.c_str(), kStartMs);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(Auto_FindWindow(u"FarWindow", nullptr), nullptr);  // not this process's
    EXPECT_EQ(Auto_FindDeviceWindow(u"FARWINDOW", nullptr), remote);
    EXPECT_EQ(Auto_FindDeviceWindow(nullptr, wideTitle.c_str()), remote);
    EXPECT_EQ(Auto_FindDeviceWindow(u"FarWindow", u"Far"), nullptr);  // titles match whole
    EXPECT_EQ(Auto_GetText(remote), wideTitle);
    EXPECT_EQ(Auto_GetClass(remote), u"FarWindow");

    // This process's window of that class and title comes first.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"FarWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND local = CreateWindowExW(0, u"FarWindow", wideTitle.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(Auto_FindDeviceWindow(u"FarWindow", wideTitle.c_str()), local);
    EXPECT_TRUE(DestroyWindow(local));
    EXPECT_TRUE(UnregisterClassW(u"FarWindow", nullptr));

    helper->Kill();
    EXPECT_EQ(Auto_FindDeviceWindow(u"FarWindow", nullptr), nullptr);
    EXPECT_EQ(Auto_GetText(remote), u"");
    EXPECT_EQ(Auto_GetClass(remote), u"");
}

}  // namespace
