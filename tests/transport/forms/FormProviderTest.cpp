// FormFactoryEx and the provider it hands out: its arguments, its interface,
// the core objects its users share, and the status icons.
#include "FormsFixture.h"
#include "platform/testing.h"
#include "transport/service/TransportStartup.h"

namespace forms_test {
namespace {

// Calls Corvane's exported factory directly and checks what comes back: refused arguments,
// reference counts, how long the core objects live, and the icon chosen for a message's flags. No
// provider is made by the fixture here, so a test that makes one must bring its count to zero
// itself before the teardown frees the library. The core's state is read through Corvane's
// exports: a null global object shows that nothing was started, or that the last release ended it.
class FormProviderTest : public FormsTest {
protected:
    // Looks the function up in the loaded module; the header's declaration gives only its type.
    // Null can mean a missing export as well as no core object, so a test should see a non-null
    // answer before it relies on null.
    CMMSGlobal *CorvaneMMSGlobal() const
    {
        auto get = ProcAs<decltype(&GetMMSGlobal)>(GetProcAddressW(corvane, u"GetMMSGlobal"));
        return get ? get() : nullptr;
    }
};

TEST_F(FormProviderTest, ANullClassOrOutIsRefusedAndStartsNothing)
{
    IFormProviderEx *provider = nullptr;
    EXPECT_EQ(factory(nullptr, &provider), E_INVALIDARG);
    EXPECT_EQ(provider, nullptr);
    EXPECT_EQ(factory(kMmsClass, nullptr), E_INVALIDARG);

    // The forms' start-up would have made Corvane's global object.
    EXPECT_EQ(CorvaneGlobal(), nullptr);
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
}

TEST_F(FormProviderTest, TheProviderAnswersOnlyItsOwnInterfaceAndTheUnknown)
{
    IFormProviderEx *provider = NewProvider();
    ASSERT_NE(provider, nullptr);
    const struct {
        const IID *iid;
        HRESULT result;
    } cases[] = {{&IID_IUnknown, S_OK}, {&IID_IFormProviderEx, S_OK}, {&IID_IMessageFormEx, E_NOINTERFACE}};
    for (const auto &c : cases) {
        // Starts non-null, so a refused query passes only if it writes null itself.
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ(provider->QueryInterface(*c.iid, &out), c.result);
        EXPECT_EQ(out, c.result == S_OK ? static_cast<void *>(provider) : nullptr);
    }
    // Two interfaces handed out took two references.
    EXPECT_EQ(provider->Release(), 2u);
    // The factory's own reference plus two from the queries made 3, so the releases count down 2,
    // 1, 0.
    EXPECT_EQ(provider->Release(), 1u);
    EXPECT_EQ(provider->Release(), 0u);
    EXPECT_EQ(CorvaneGlobal(), nullptr);
}

TEST_F(FormProviderTest, ThreeProvidersStartTheCoreOnceAndTheLastReleaseEndsIt)
{
    IFormProviderEx *first = NewProvider();
    ASSERT_NE(first, nullptr);
    CMMSGlobal *core = CorvaneMMSGlobal();
    ASSERT_NE(core, nullptr);
    IFormProviderEx *second = NewProvider();
    IFormProviderEx *third = NewProvider();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // The same pointer shows that the later providers joined the running core and did not build
    // another.
    EXPECT_EQ(CorvaneMMSGlobal(), core);
    EXPECT_EQ(CorvaneGlobal()->m_nFormFactoryUsers, 3);

    first->Release();
    second->Release();
    // Two of three users are gone; the one left must be enough to keep the core.
    EXPECT_EQ(CorvaneMMSGlobal(), core);
    third->Release();

    EXPECT_EQ(CorvaneMMSGlobal(), nullptr);
    EXPECT_EQ(CorvaneGlobal(), nullptr);
}

// Put in the index before each call. A row that expects it says the call succeeds but leaves the
// index alone.
constexpr ULONG kUnwritten = 0xDEAD;

struct IconCase {
    ULONG flags;
    DWORD multiNetwork;
    ULONG index;
};

// Every row of the table, the order of rows where one message matches
// several, and the rows' sub-cases (high word: the system's state bits).
const IconCase kIconCases[] = {
    {0x00000000, 0, 0},
    {0x00000001, 0, 1},
    {0x00001001, 0, 20},
    {0x00201001, 0, 15},
    {0x40000001, 0, 8},
    {0x20000001, 0, 10},
    {0x60001001, 0, 22},
    {0x20001001, 0, 24},
    {0x00001000, 0, 19},
    {0x40001000, 0, 21},
    {0x20001000, 0, 23},
    {0x40000000, 0, 7},
    {0x20000000, 0, 9},
    {0x01000000, 0, 4},
    {0x01000000, 1, kUnwritten},
    {0x01002000, 1, 29},
    {0x01004000, 1, 30},
    {0x01006000, 1, 30},
    {0x01006000, 2, kUnwritten},
    {0x03000001, 0, 4},
    {0x02000001, 0, 12},
    {0x02000000, 0, 11},
    {0x04000001, 0, 14},
    {0x04000000, 0, 13},
    {0x06020000, 0, 11},
    {0x00020000, 0, 3},
    {0x00060000, 0, 3},
    {0x00040000, 0, 2},
    {0x00080000, 0, 6},
    {0x00100000, 0, 5},
    {0x08000000, 0, 4},
    {0x08200000, 0, 4},
    {0x40200000, 0, 25},
    {0x20200000, 0, 27},
    {0x00600000, 0, 15},
    {0x40400000, 0, 26},
    {0x20400000, 0, 28},
    {0x00400001, 0, 16},
    {0x00800000, 0, 17},
    {0x00C00000, 0, 16},
    {0x80000001, 0, 18},
    {0x80800000, 0, 17},
};

TEST_F(FormProviderTest, StatusIconsFollowTheFirstMatchingRow)
{
    IFormProviderEx *provider = NewProvider();
    ASSERT_NE(provider, nullptr);
    for (const IconCase &c : kIconCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags << " network " << c.multiNetwork);
        // Set anew for each row, because the same flags can give different results: 0x01000000
        // gives icon 4 with 0 and no icon with 1. With 1, adding 0x2000 gives 29 and 0x4000 gives
        // 30; with both bits set, 30 wins.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork, FALSE));
        ULONG index = kUnwritten;
        EXPECT_EQ(provider->GetMsgStatusIconIndex(nullptr, nullptr, 0, c.flags, 0, kMmsClass, 0, &index), S_OK);
        EXPECT_EQ(index, c.index);
    }
    // The index pointer is optional: null still gives S_OK.
    EXPECT_EQ(provider->GetMsgStatusIconIndex(nullptr, nullptr, 0, 1, 0, kMmsClass, 0, nullptr), S_OK);
    provider->Release();
}

}  // namespace
}  // namespace forms_test
