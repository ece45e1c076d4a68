// BSTRs, VARIANTs and storage media: who frees and releases what.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com.h"

namespace {

// Counts its references; never deleted, so a test can read the count after
// the last Release.
class Tally : public IDispatch {
public:
    // Refuses every interface, IUnknown included; the tests here use it just to count references.
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Starts at one, the reference a test hands to the variant or medium, so a single Release
    // shows as 0.
    ULONG refs = 1;
};

TEST(Bstr, KeepsLengthBeforeTheText)
{
    const OLECHAR text[] = u"ab\0cd";
    // The explicit length makes the embedded null part of the string; a scan for the terminator
    // would stop after two characters.
    BSTR s = SysAllocStringLen(text, 5);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(5u, SysStringLen(s));
    EXPECT_EQ(10u, SysStringByteLen(s));
    DWORD prefix = 0;
    // The four bytes before the text hold its length in bytes, 5 * 2 = 10, without the terminator.
    // Callers see a pointer to the text, so the prefix is reached by stepping back.
    std::memcpy(&prefix, reinterpret_cast<BYTE *>(s) - sizeof(DWORD), sizeof prefix);
    EXPECT_EQ(10u, prefix);
    EXPECT_EQ(0, std::memcmp(text, s, 10));
    // The terminator lies just past the counted characters.
    EXPECT_EQ(0, s[5]);
    SysFreeString(s);

    BSTR copy = SysAllocString(u"hello");
    EXPECT_EQ(5u, SysStringLen(copy));
    EXPECT_EQ(std::u16string(u"hello"), copy);
    SysFreeString(copy);
}

TEST(Bstr, NullReadsAsEmpty)
{
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(0u, SysStringByteLen(nullptr));
    SysFreeString(nullptr);

    // Without source text the block is allocated but its characters have no defined value, so the
    // test looks at the length and the terminator alone.
    BSTR blank = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(nullptr, blank);
    EXPECT_EQ(3u, SysStringLen(blank));
    EXPECT_EQ(0, blank[3]);
    SysFreeString(blank);

    // An empty string is a real allocation that must be freed, although its length reads the same
    // as that of null.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, SysStringLen(empty));
    SysFreeString(empty);
}

TEST(Variant, ClearReleasesWhatItOwns)
{
    Tally unknown, dispatch, byRef;
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(VT_EMPTY, v.vt);
    EXPECT_EQ(S_OK, VariantClear(&v));

    v.vt = VT_UNKNOWN;
    v.punkVal = &unknown;
    EXPECT_EQ(S_OK, VariantClear(&v));
    EXPECT_EQ(0u, unknown.refs);
    EXPECT_EQ(VT_EMPTY, v.vt);

    v.vt = VT_DISPATCH;
    v.pdispVal = &dispatch;
    EXPECT_EQ(S_OK, VariantClear(&v));
    EXPECT_EQ(0u, dispatch.refs);

    // With VT_BYREF the variant merely points at a pointer owned elsewhere, so clearing it must
    // leave the count at one.
    IUnknown *held = &byRef;
    v.vt = VT_UNKNOWN | VT_BYREF;
    v.byref = &held;
    EXPECT_EQ(S_OK, VariantClear(&v));
    EXPECT_EQ(1u, byRef.refs);

    // The sanitizer's leak check sees a BSTR the clear failed to free.
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"text");
    EXPECT_EQ(S_OK, VariantClear(&v));
    EXPECT_EQ(nullptr, v.bstrVal);

    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    EXPECT_EQ(S_OK, VariantClear(&v));
    EXPECT_EQ(VT_EMPTY, v.vt);

    // An unknown type is refused with an error; it holds nothing here that would need freeing.
    v.vt = 0x0FFF;
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&v));
}

TEST(StgMedium, ReleaseFreesTheDataOrLeavesItToItsOwner)
{
    // Zeroing leaves pUnkForRelease null, which makes ReleaseStgMedium free the memory itself.
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 16);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(TYMED_NULL, medium.tymed);
    EXPECT_EQ(nullptr, medium.hGlobal);

    // With pUnkForRelease set, the medium's owner is released in place of the data. The block must
    // therefore still have its 16 bytes afterwards, and the test frees it.
    Tally owner;
    HGLOBAL kept = GlobalAlloc(GMEM_FIXED, 16);
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = kept;
    medium.pUnkForRelease = &owner;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(0u, owner.refs);
    EXPECT_EQ(nullptr, medium.pUnkForRelease);
    EXPECT_EQ(16u, GlobalSize(kept));
    GlobalFree(kept);
}

}  // namespace
