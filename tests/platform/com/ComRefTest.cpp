// The holders of an interface reference and of a BSTR: each gives back
// exactly what it holds, once.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/com.h"
#include "platform/comref.h"

namespace {

// Answers for IUnknown only and counts its references; never deleted, so a
// test can read the count after the last Release.
class Counted : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown)
            return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

TEST(ComRefHolder, ReleasesWhatItHoldsOnceWhateverWayItGoes)
{
    Counted first, second, third;
    {
        ComRef<IUnknown> ref(&first);
        // A call handing back a new reference replaces the one held.
        *ref.Out() = &second;
        EXPECT_EQ(0u, first.refs);
        ComRef<IUnknown> moved(std::move(ref));
        EXPECT_FALSE(ref);
        EXPECT_EQ(&second, moved.Get());
        EXPECT_EQ(1u, second.refs);

        ComRef<IUnknown> reset(&third);
        reset.Reset();
        EXPECT_EQ(0u, third.refs);
        EXPECT_FALSE(reset);
        reset.Reset();
        EXPECT_EQ(0u, third.refs);
    }
    EXPECT_EQ(0u, second.refs);
}

TEST(ComRefHolder, DetachHandsTheReferenceToTheCaller)
{
    Counted object;
    IUnknown *taken = nullptr;
    {
        ComRef<IUnknown> ref(&object);
        taken = ref.Detach();
        EXPECT_FALSE(ref);
    }
    EXPECT_EQ(&object, taken);
    EXPECT_EQ(1u, object.refs);
}

TEST(ComRefHolder, AsAsksTheSameObjectForAnotherInterface)
{
    Counted object;
    {
        ComRef<IUnknown> ref(&object);
        ComRef<IUnknown> same = ref.As<IUnknown>(IID_IUnknown);
        EXPECT_EQ(static_cast<IUnknown *>(&object), same.Get());
        EXPECT_EQ(2u, object.refs);
        EXPECT_FALSE(ref.As<IDispatch>(IID_IDispatch));
        EXPECT_FALSE(ComRef<IUnknown>().As<IUnknown>(IID_IUnknown));
        EXPECT_EQ(2u, object.refs);
    }
    EXPECT_EQ(0u, object.refs);
}

TEST(BstrHolder, TextIsTheWholeStringAndOutTakesANewOne)
{
    const std::u16string withNull(u"ab\0cd", 5);
    EXPECT_EQ(withNull, Bstr(withNull).Text());
    EXPECT_EQ(u"ab", Bstr(withNull.c_str()).Text());
    EXPECT_EQ(u"", Bstr().Text());
    EXPECT_EQ(nullptr, Bstr().Get());

    // Run under the address sanitizer, a string Out failed to free leaks.
    Bstr held(u"old");
    BSTR *slot = held.Out();
    EXPECT_EQ(nullptr, *slot);
    *slot = SysAllocString(u"new");
    EXPECT_EQ(u"new", held.Text());
    EXPECT_EQ(held.Get(), static_cast<BSTR>(held));
}

}  // namespace
