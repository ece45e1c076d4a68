/*
 * Exercises registry watches that report through a callback: which writes and deletions give a
 * notice, what the notice carries, how a condition filters it and what closing a watch guarantees.
 * The usual path is to set a watch, change values, and compare the logged notices with an expected
 * list. Callbacks run on the notification thread, so the lists are read through NoticesOf, or
 * Barrier followed by Take, which first wait until earlier changes have been dealt with. The tests
 * of closing use callbacks of their own that report through atomics, which outlive a test and are
 * reset at its start.
 */
#include <algorithm>
#include <atomic>
#include <thread>

#include "NotifyTestSupport.h"
#include "platform/registry.h"

using Notices = std::vector<std::optional<Bytes>>;

namespace {

constexpr DWORD kWatch = 1;
// An optional without a value stands for a deletion. It is not equal to an optional holding an
// empty Bytes, which is what writing a value of no bytes gives.
const std::optional<Bytes> kDeleted;

}  // namespace

using CallbackWatch = NotifyTest;

TEST_F(CallbackWatch, DeliversCreationChangeOfTypeAndDeletionButNotTheSameData)
{
    // The key does not exist yet when the watch is set.
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Later\\State", u"Status", &NoticeLog::Callback,
                                           kWatch, nullptr, watch.Out()));

    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Later\\State", u"Status", 5));
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"LATER\\state", u"STATUS", 5));  // same data: no change
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Later\\State", u"Other", 9));   // not the watched value
    // The bytes are the same four as before and only the type differs, which is why DwordBytes(5)
    // is expected twice.
    ASSERT_EQ(ERROR_SUCCESS, WriteValue(u"Later\\State", u"Status", REG_BINARY, DwordBytes(5)));  // other type
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Later\\State", u"Status", 6));
    ASSERT_EQ(ERROR_SUCCESS, DeleteValue(u"Later\\State", u"Status"));

    // The outer parentheses keep the preprocessor from splitting the braced list at its commas.
    // The same form is used wherever a list has several notices.
    EXPECT_EQ((Notices{DwordBytes(5), DwordBytes(5), DwordBytes(6), kDeleted}), NoticesOf(kWatch));
}

TEST_F(CallbackWatch, RemembersTheValueFoundAtRegistration)
{
    ASSERT_EQ(ERROR_SUCCESS, WriteText(u"Here", u"Name", u"first"));
    WatchHandle watch;
    // The backslashes around the path and the other case of the value name must still lead to the
    // value written above.
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"\\Here\\", u"name", &NoticeLog::Callback, kWatch,
                                           nullptr, watch.Out()));

    // The watch compares with the data it found when it was set, so even the first write after
    // that is no change if the bytes are equal.
    ASSERT_EQ(ERROR_SUCCESS, WriteText(u"Here", u"Name", u"first"));
    EXPECT_EQ(Notices{}, NoticesOf(kWatch));
    ASSERT_EQ(ERROR_SUCCESS, WriteText(u"Here", u"Name", u"second"));
    EXPECT_EQ(Notices{TextBytes(u"second")}, NoticesOf(kWatch));
}

TEST_F(CallbackWatch, EqualUnderMaskFiresOnlyWhenTheMaskedBitsMatch)
{
    // The policy watch: bit 0 of the value becoming 0.
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Security\\Policies\\Policies", u"00001033", 1));
    // A mask other than 0 makes the target a DWORD, and only the masked bits of the new value are
    // compared with it.
    NOTIFICATIONCONDITION condition{REG_CT_EQUAL, 1, {}};
    condition.TargetValue.dw = 0;
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Security\\Policies\\Policies", u"00001033",
                                           &NoticeLog::Callback, kWatch, &condition, watch.Out()));

    // With mask 1 and target 0, 3 leaves 1 and is silent, 2 leaves 0 and fires, the second 2 is no
    // change, 5 is silent, 4 fires and 7 is silent. The notices carry the whole values 2 and 4,
    // not the masked bit.
    for (DWORD value : {3u, 2u, 2u, 5u, 4u, 7u})
        ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Security\\Policies\\Policies", u"00001033", value));
    // A deletion has no new value to compare, so a watch with a condition stays silent.
    ASSERT_EQ(ERROR_SUCCESS, DeleteValue(u"Security\\Policies\\Policies", u"00001033"));

    EXPECT_EQ((Notices{DwordBytes(2), DwordBytes(4)}), NoticesOf(kWatch));
}

TEST_F(CallbackWatch, DeletingTheKeyOrAnAncestorFiresAnyChangeOnly)
{
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Top\\Mid\\Leaf", u"V", 1));
    NOTIFICATIONCONDITION notEqual{REG_CT_NOT_EQUAL, 0xFFFFFFFF, {}};
    // The value starts at 1, so the condition is not met at first. The deletion must not count as
    // a value other than 1, while the 8 written later does.
    notEqual.TargetValue.dw = 1;
    WatchHandle any, conditional, wholeKey;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Top\\Mid\\Leaf", u"V", &NoticeLog::Callback, 1,
                                           nullptr, any.Out()));
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Top\\Mid\\Leaf", u"V", &NoticeLog::Callback, 2,
                                           &notEqual, conditional.Out()));
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Top\\Mid\\Leaf", nullptr, &NoticeLog::Callback, 3,
                                           nullptr, wholeKey.Out()));

    // Mid has a subkey, so this one call must remove the whole subtree, and the watches on Leaf
    // must hear of it although Leaf is not named.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"top\\MID"));
    // One barrier serves the three reads below, because Take removes only the notices with the
    // user data it is given.
    Barrier();
    EXPECT_EQ(Notices{kDeleted}, NoticeLog::Instance().Take(1));
    EXPECT_EQ(Notices{}, NoticeLog::Instance().Take(2));
    EXPECT_EQ(Notices{kDeleted}, NoticeLog::Instance().Take(3));

    // The watches go on once the key is back.
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Top\\Mid\\Leaf", u"V", 8));
    Barrier();
    EXPECT_EQ(Notices{DwordBytes(8)}, NoticeLog::Instance().Take(1));
    EXPECT_EQ(Notices{DwordBytes(8)}, NoticeLog::Instance().Take(2));
    EXPECT_EQ(Notices{DwordBytes(8)}, NoticeLog::Instance().Take(3));
}

TEST_F(CallbackWatch, NullValueNameWatchesEveryValueOfTheKeyOnly)
{
    WatchHandle watch;
    // In a registration a null value name means every value of the key. In WriteText below, a null
    // name means the default value alone.
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Phone", nullptr, &NoticeLog::Callback, kWatch,
                                           nullptr, watch.Out()));

    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Phone", u"Status", 0x200));
    ASSERT_EQ(ERROR_SUCCESS, WriteText(u"Phone", nullptr, u"default"));
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Phone\\Sub", u"Status", 1));  // a subkey's value is not the key's
    // The same data as the first write, so no third DWORD notice is expected, only the deletion
    // that follows.
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Phone", u"Status", 0x200));
    ASSERT_EQ(ERROR_SUCCESS, DeleteValue(u"Phone", u"Status"));

    EXPECT_EQ((Notices{DwordBytes(0x200), TextBytes(u"default"), kDeleted}), NoticesOf(kWatch));
}

TEST_F(CallbackWatch, ImportedValuesFire)
{
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Imported", u"Count", &NoticeLog::Callback, kWatch,
                                           nullptr, watch.Out()));
    std::string file = device.Root() + "/changes.reg";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Imported]\n\"Count\"=dword:0000003c\n", f);
    // Closing flushes the text to disk, which must happen before the import opens the file by its
    // path.
    std::fclose(f);

    ASSERT_EQ(ERROR_SUCCESS, Reg_ImportFile(file.c_str(), nullptr, nullptr, 0));
    // The file gives the number in hexadecimal: dword:0000003c is 0x3c, or 60.
    EXPECT_EQ(Notices{DwordBytes(0x3c)}, NoticesOf(kWatch));
}

namespace {

// The type and bytes of one write. They are kept together because the condition cases mix strings
// and DWORDs, and the type decides whether a comparison takes place.
struct Write {
    DWORD type;
    Bytes data;
};

Write Sz(const std::u16string &text)
{
    return {REG_SZ, TextBytes(text)};
}

Write Dw(DWORD value)
{
    return {REG_DWORD, DwordBytes(value)};
}

// One row of the condition table: a condition, the values written in turn, and which of them must
// give a notice. The text pointers are not owned, and the rows use literals, which last as long as
// the program.
struct ConditionCase {
    const char *name;
    REG_COMPARISONTYPE type;
    DWORD mask;
    const char16_t *targetText;  // a string target when the mask is 0
    DWORD targetDword;
    // Neighbouring writes must differ in type or data, since an unchanged value gives no notice
    // even when it meets the condition.
    std::vector<Write> writes;
    std::vector<size_t> fired;  // indexes into writes
};

}  // namespace

class ConditionTable : public NotifyTest, public ::testing::WithParamInterface<ConditionCase> {};

// Sets one watch with the row's condition on a key that does not exist yet, makes the writes in
// order, and expects notices for exactly the listed indexes.
TEST_P(ConditionTable, FiresWhenTheNewValueMeetsTheCondition)
{
    const ConditionCase &c = GetParam();
    NOTIFICATIONCONDITION condition{c.type, c.mask, {}};
    if (c.mask == 0)
        condition.TargetValue.psz = c.targetText;
    else
        condition.TargetValue.dw = c.targetDword;
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Cond", u"V", &NoticeLog::Callback, kWatch,
                                           &condition, watch.Out()));

    Notices expected;
    for (size_t i = 0; i < c.writes.size(); ++i) {
        const Write &write = c.writes[i];
        ASSERT_EQ(ERROR_SUCCESS, WriteValue(u"Cond", u"V", write.type, write.data));
        // The expected list is built from the writes themselves, so it checks the order and bytes
        // of the notices as well as their number.
        if (std::find(c.fired.begin(), c.fired.end(), i) != c.fired.end())
            expected.push_back(write.data);
    }
    EXPECT_EQ(expected, NoticesOf(kWatch));
}

// Most rows put a write that must stay silent between two that fire. GreaterUnderMask: 0x111 &
// 0xFF is 0x11, above 0x10; 0x205 leaves 0x05, which is not; 0x20 is. GreaterOrEqualIsUnsigned:
// 0xFFFFFFFF would be -1 if read as signed and would not reach 5. TextOrder: N comes after m only
// when case is ignored, as its character code is lower. The lambda names the tests after the rows,
// so a row's name must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTable,
    ::testing::Values(
        ConditionCase{"ContainsWithoutCase", REG_CT_CONTAINS, 0, u"ELL", 0,
                      {Sz(u"hello"), Sz(u"world"), Sz(u"YeLLow")}, {0, 2}},
        ConditionCase{"StartsWith", REG_CT_STARTS_WITH, 0, u"ab", 0,
                      {Sz(u"ABc"), Sz(u"xab"), Sz(u"aB")}, {0, 2}},
        ConditionCase{"EndsWith", REG_CT_ENDS_WITH, 0, u"Z", 0,
                      {Sz(u"az"), Sz(u"za"), Sz(u"AZ")}, {0, 2}},
        ConditionCase{"TextEqualWithoutCase", REG_CT_EQUAL, 0, u"On", 0,
                      {Sz(u"ON"), Sz(u"off"), Sz(u"on")}, {0, 2}},
        ConditionCase{"TextOrder", REG_CT_GREATER, 0, u"m", 0,
                      {Sz(u"N"), Sz(u"a"), Sz(u"z")}, {0, 2}},
        // A DWORD is never compared with a string target, nor a string with a DWORD one.
        ConditionCase{"DwordAgainstTextTarget", REG_CT_NOT_EQUAL, 0, u"x", 0, {Dw(1)}, {}},
        ConditionCase{"TextAgainstDwordTarget", REG_CT_NOT_EQUAL, 0xFF, nullptr, 1, {Sz(u"x")}, {}},
        ConditionCase{"GreaterUnderMask", REG_CT_GREATER, 0xFF, nullptr, 0x10,
                      {Dw(0x111), Dw(0x205), Dw(0x20)}, {0, 2}},
        ConditionCase{"LessOrEqual", REG_CT_LESS_OR_EQUAL, 0xFFFFFFFF, nullptr, 3,
                      {Dw(3), Dw(4), Dw(0)}, {0, 2}},
        ConditionCase{"GreaterOrEqualIsUnsigned", REG_CT_GREATER_OR_EQUAL, 0xFFFFFFFF, nullptr, 5,
                      {Dw(0xFFFFFFFF), Dw(4), Dw(5)}, {0, 2}},
        ConditionCase{"Less", REG_CT_LESS, 0xFFFFFFFF, nullptr, 5, {Dw(4), Dw(5)}, {0}}),
    [](const ::testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

TEST_F(CallbackWatch, ValuesOfOtherTypesNeedNoComparison)
{
    // The target is a DWORD but the writes are binary, so nothing is compared and each change is
    // reported, though three bytes could never equal 42.
    NOTIFICATIONCONDITION condition{REG_CT_EQUAL, 0xFFFFFFFF, {}};
    condition.TargetValue.dw = 42;
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Cond", u"Blob", &NoticeLog::Callback, kWatch,
                                           &condition, watch.Out()));
    ASSERT_EQ(ERROR_SUCCESS, WriteValue(u"Cond", u"Blob", REG_BINARY, Bytes{1, 2, 3}));
    ASSERT_EQ(ERROR_SUCCESS, WriteValue(u"Cond", u"Blob", REG_BINARY, Bytes{}));
    // An empty value is still a value: its data pointer is not null.
    EXPECT_EQ((Notices{Bytes{1, 2, 3}, Bytes{}}), NoticesOf(kWatch));
}

TEST_F(CallbackWatch, ArgumentsAreChecked)
{
    HREGNOTIFY out = nullptr;
    // The two values lie beyond either end of the comparisons, so a check of the upper bound alone
    // would let the negative one through.
    NOTIFICATIONCONDITION unknown{REG_COMPARISONTYPE(10), 1, {}};
    NOTIFICATIONCONDITION negative{REG_COMPARISONTYPE(-1), 1, {}};
    // The mask of 1 makes the target a DWORD, which cannot be contained in anything. The next
    // condition has mask 0, which calls for a string, but its pointer is null.
    NOTIFICATIONCONDITION containsDword{REG_CT_CONTAINS, 1, {}};
    NOTIFICATIONCONDITION noTargetText{REG_CT_EQUAL, 0, {}};
    noTargetText.TargetValue.psz = nullptr;
    struct {
        const char *what;
        HKEY root;
        REGISTRYNOTIFYCALLBACK callback;
        NOTIFICATIONCONDITION *condition;
        HREGNOTIFY *out;
    } cases[] = {
        {"open key handle as root", reinterpret_cast<HKEY>(uintptr_t(1) << 32), &NoticeLog::Callback, nullptr, &out},
        {"null callback", HKEY_LOCAL_MACHINE, nullptr, nullptr, &out},
        {"null out", HKEY_LOCAL_MACHINE, &NoticeLog::Callback, nullptr, nullptr},
        {"unknown comparison", HKEY_LOCAL_MACHINE, &NoticeLog::Callback, &unknown, &out},
        {"negative comparison", HKEY_LOCAL_MACHINE, &NoticeLog::Callback, &negative, &out},
        {"string comparison, DWORD target", HKEY_LOCAL_MACHINE, &NoticeLog::Callback, &containsDword, &out},
        {"string target missing", HKEY_LOCAL_MACHINE, &NoticeLog::Callback, &noTargetText, &out},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(E_INVALIDARG, RegistryNotifyCallback(c.root, u"K", u"V", c.callback, 0, c.condition, c.out));
    }
    // No refused call may have handed out a handle.
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_INVALIDARG, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"K", u"V", nullptr, 0x400, 0, nullptr, &out));
}

TEST_F(CallbackWatch, NothingArrivesAfterTheClose)
{
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"K", u"V", &NoticeLog::Callback, kWatch, nullptr,
                                           watch.Out()));
    // Close sets the stored handle to null, so a copy is kept for the second close below.
    HREGNOTIFY closed = watch.Get();
    ASSERT_EQ(S_OK, watch.Close());
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"K", u"V", 1));
    // The barrier's notice comes after the write has been dealt with, so an empty list means the
    // notice was never sent, not that it is late.
    EXPECT_EQ(Notices{}, NoticesOf(kWatch));

    // A handle already closed and a null handle give different errors.
    EXPECT_EQ(E_NOT_FOUND, RegistryCloseNotification(closed));
    EXPECT_EQ(E_INVALIDARG, RegistryCloseNotification(nullptr));
}

// A program's own change hook, set and cleared, leaves the process's watches
// told of every change.
TEST_F(CallbackWatch, AChangeHookSetAndClearedLeavesTheWatchesTold)
{
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"K", u"V", &NoticeLog::Callback, kWatch, nullptr,
                                           watch.Out()));
    int heard = 0;
    // The hook gets a pointer to a local variable, so it must be cleared before the test returns.
    Reg_SetChangeHook([](HKEY, LPCWSTR, LPCWSTR, void *context) { ++*static_cast<int *>(context); }, &heard);
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"K", u"V", 1));
    Reg_SetChangeHook(nullptr, nullptr);
    // The count is taken after the hook is cleared. The second write must leave it as it is, yet
    // still reach the watch.
    const int hookHeard = heard;
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"K", u"V", 2));

    EXPECT_GT(hookHeard, 0);
    EXPECT_EQ(heard, hookHeard);
    EXPECT_EQ((Notices{DwordBytes(1), DwordBytes(2)}), NoticesOf(kWatch));
}

namespace {

std::atomic<HRESULT> g_closedInside{E_FAIL};

// Closes the watch first and logs afterwards, so the notice in the log proves that the callback
// ran on after the close. The data must stay readable until the callback returns.
void CloseSelf(HREGNOTIFY notify, DWORD userData, const PBYTE data, const UINT cbData)
{
    g_closedInside = RegistryCloseNotification(notify);
    NoticeLog::Callback(notify, userData, data, cbData);
}

std::atomic<bool> g_slowEntered{false};
std::atomic<bool> g_slowFinished{false};

// Stays in the callback long enough for the test to call Close meanwhile. The finished flag is set
// last, so it is true only when the callback's work is over.
void Slow(HREGNOTIFY, DWORD, const PBYTE, const UINT)
{
    g_slowEntered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g_slowFinished = true;
}

}  // namespace

TEST_F(CallbackWatch, CloseInsideItsOwnCallbackReturnsAtOnce)
{
    g_closedInside = E_FAIL;
    // A plain handle and not a WatchHandle, since the callback itself does the closing.
    HREGNOTIFY notify = nullptr;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"K", u"V", &CloseSelf, kWatch, nullptr, &notify));

    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"K", u"V", 1));
    // The watch is closed while the first write is being reported, so this one must give no
    // notice.
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"K", u"V", 2));
    EXPECT_EQ(Notices{DwordBytes(1)}, NoticesOf(kWatch));
    EXPECT_EQ(S_OK, g_closedInside.load());
    EXPECT_EQ(E_NOT_FOUND, RegistryCloseNotification(notify));
}

TEST_F(CallbackWatch, CloseWaitsForTheRunningCallback)
{
    g_slowEntered = false;
    g_slowFinished = false;
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"K", u"V", &Slow, kWatch, nullptr, watch.Out()));
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"K", u"V", 1));
    // The limit turns a callback that never starts into a failed test instead of an endless loop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_slowEntered && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Close has something to wait for only once the callback is running.
    ASSERT_TRUE(g_slowEntered);

    EXPECT_EQ(S_OK, watch.Close());
    // Had Close returned early, the 300 ms sleep would still be going on and the flag would be
    // false.
    EXPECT_TRUE(g_slowFinished);
}
