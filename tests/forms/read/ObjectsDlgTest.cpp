// The message objects dialog over messages filed as the transport files
// them, driven as a person drives it: what it lists and leaves out, the
// order and the sort menu under the strip, and which commands each object
// offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectsFixtures.h"

namespace objects_dlg_test {

using namespace objects_fixtures;
using namespace msg_text_fixtures;

class ObjectsDlg : public ObjectsTest {
protected:
    // Taps the strip's sort item, which opens the sort menu under it; a
    // second later than anything before, so that no two taps make a double
    // tap.
    static void TapSortItem(HWND dialog)
    {
        Auto_AdvanceClock(1000);
        const RECT strip = Auto_GetRect(Auto_FindChild(dialog, -1, u"CPTopMenu", nullptr));
        Auto_ClickAt(POINT{strip.right - Ui_ScaleX(10), (strip.top + strip.bottom) / 2});
    }
};

// No message, no form or a message whose body cannot be read: nothing
// opens, and only the unreadable message is worth a word.
TEST_F(ObjectsDlg, ShowNeedsAMessageWhoseObjectsCanBeReadAndAForm)
{
    EXPECT_EQ(CObjectsDlg::Show(Form(), nullptr), 0);
    CMMSMessage *message = FiledObjects({slideshow::Part("a.jpg", "image/jpeg", "jpeg")});
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 0);
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
    EXPECT_TRUE(Auto_ReadModalJournal().empty());

    // A notification holds no body to read.
    const int key = slideshow::File(device, m_session.store, {slideshow::Part("a.jpg", "image/jpeg", "jpeg")},
                                    slideshow::Smil({}, {}), 3);
    std::unique_ptr<CMMSMessage> notification = slideshow::Open(m_session.store, key);
    ASSERT_TRUE(notification);
    EXPECT_EQ(CObjectsDlg::Show(Form(), notification.get()), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_OBJECTS_UNREADABLE)});
    EXPECT_EQ(Auto_ReadModalJournal().size(), 1u) << "no dialog";
}

// Parts whose files are gone, and parts whose names would lead out of the
// part folder, are not listed; the user hears of it once, and with nothing
// listed every command is grey.
TEST_F(ObjectsDlg, MissingAndUnsafeObjectsAreLeftOutAndToldOnce)
{
    struct Case {
        const char *what;
        std::vector<std::u16string> remove;   // part files deleted
        std::vector<std::pair<std::u16string, std::u16string>> rename;  // names the content gives instead
        std::vector<std::u16string> listed;
    } cases[] = {
        {"all files gone", {u"a.jpg", u"b.txt"}, {}, {}},
        {"unsafe names", {}, {{u"a.jpg", u"..\\x.jpg"}, {u"b.txt", u"a/b.txt"}}, {}},
        {"one of two", {u"b.txt"}, {}, {u"a.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CMMSMessage *message = FiledObjects({slideshow::Part("a.jpg", "image/jpeg", "jpeg"),
                                             slideshow::Part("b.txt", "text/plain", slideshow::Utf16Text(u"b"))});
        CMsgContent *content = message->GetContent(FALSE);
        ASSERT_TRUE(content);
        for (const std::u16string &name : c.remove)
            ASSERT_TRUE(DeleteFileW(PartPath(name).c_str()));
        for (const auto &[from, to] : c.rename)
            for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
                auto *part = static_cast<MMS_PART *>(node->data);
                if (S(part->fileName) == from)
                    part->fileName = to.c_str();
            }
        Auto_ClearModalJournal();
        std::vector<std::u16string> names;
        std::vector<AUTO_SOFTKEY> keys;
        std::string menu;
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MESSAGEBOX);
                EXPECT_EQ(modal.text, Ui(IDS_OBJECTS_MISSING));
                return Press(IDOK);
            },
            [&](const AUTO_MODAL &modal) {
                names = Names(modal.hwnd);
                keys = Auto_GetSoftKeys(modal.hwnd);
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                menu = States(modal.menu, {IDM_OBJECTS_SAVE, IDM_OBJECTS_ASSIGN, IDM_OBJECTS_QUICK_TEXT});
                return Press(0);
            },
            [&](const AUTO_MODAL &) {
                EXPECT_TRUE(Auto_PressTitleButton());
                return Wait();
            },
        });
        EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
        Auto_ClearResponders();
        EXPECT_EQ(names, c.listed);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].command, IDM_OBJECTS_PROPERTIES);
        EXPECT_EQ(keys[0].enabled, !c.listed.empty());
        // Nothing to act on, or setting 113 at its default.
        EXPECT_EQ(menu, "GGG");
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_OBJECTS_MISSING)});
    }
}

// The first order is by name, descending; the same order again turns it
// round and the other one starts descending. The strip names the order,
// and while the menu is open its caption; the menu marks the order.
TEST_F(ObjectsDlg, TheSortMenuUnderTheStripOrdersByNameOrSize)
{
    CMMSMessage *message = FiledObjects({
        slideshow::Part("b.wav", "audio/wav", Wav(1000)),
        slideshow::Part("c.txt", "text/plain", slideshow::Utf16Text(u"c")),
        slideshow::Part("a.jpg", "image/jpeg", slideshow::Picture("a.jpg", 160, 120, "red")),
    });
    std::vector<std::vector<std::u16string>> orders;
    std::vector<std::u16string> strip;
    std::vector<UINT> checked;
    std::vector<std::string> shots;
    std::vector<std::u16string> captions;
    HWND dialog = nullptr;
    auto look = [&](HWND hwnd) {
        dialog = hwnd;
        orders.push_back(Names(hwnd));
        strip.push_back(SortItemText(hwnd));
    };
    auto choose = [&](UINT command) {
        return [&, command](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            checked.push_back(CheckedOf(modal.menu, {IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE}));
            captions.push_back(SortItemText(dialog));
            shots.push_back(viewers::SaveScreen("objects_sort"));
            return Press(int(command));
        };
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            TapSortItem(modal.hwnd);
            return Wait();
        },
        choose(IDM_FILE_SORT_NAME),
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            TapSortItem(modal.hwnd);
            return Wait();
        },
        choose(IDM_FILE_SORT_SIZE),
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            Auto_Rotate();
            TapSortItem(modal.hwnd);
            return Wait();
        },
        choose(IDM_FILE_SORT_SIZE),
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
    const std::u16string name = u"Name", size = u"Size";
    EXPECT_EQ(orders, (std::vector<std::vector<std::u16string>>{{u"c.txt", u"b.wav", u"a.jpg"},
                                                                {u"a.jpg", u"b.wav", u"c.txt"},
                                                                {u"b.wav", u"a.jpg", u"c.txt"},
                                                                {u"c.txt", u"a.jpg", u"b.wav"}}));
    EXPECT_EQ(strip, (std::vector<std::u16string>{name, name, size, size}));
    EXPECT_EQ(checked, (std::vector<UINT>{IDM_FILE_SORT_NAME, IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE}));
    EXPECT_EQ(captions, (std::vector<std::u16string>(3, u"Sort by")));
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 240x320", "PNG 320x240"}));
}

}  // namespace objects_dlg_test
