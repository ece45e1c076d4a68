/*
 * Checks how the library's calls can be reached and how a session behaves at its simplest. Most
 * calls are looked up by ordinal and a few by name, and two internal names must not resolve. The
 * session test then uses both kinds of lookup together.
 */
#include <cstring>

#include "TarvikTestUtil.h"

namespace {

TEST(TarvikExports, EveryCallResolvesByOrdinalOrName)
{
    TarvikModule tarvik;
    ASSERT_NE(tarvik.Handle(), nullptr);
    const WORD ordinals[] = {
        TARVIK_SESSION_OPEN,  TARVIK_SESSION_CLOSE,     TARVIK_CONTENT_TYPE_PART, TARVIK_PROFILE_LOAD,
        TARVIK_PROFILE_SAVE,  TARVIK_PROFILE_DELETE,    TARVIK_PROFILE_COUNT,     TARVIK_PROFILE_CURRENT_ID,
        TARVIK_STRING_NEW,    TARVIK_STRING_FREE,       TARVIK_STRING_CHARSET,    TARVIK_STRING_BYTES,
        TARVIK_STRING_LENGTH, TARVIK_STRING_INSERT,
    };
    // Expectations, not assertions, so one run lists every ordinal that fails to resolve.
    for (WORD ordinal : ordinals)
        EXPECT_NE(GetProcAddressW(tarvik.Handle(), OrdinalName(ordinal)), nullptr) << "ordinal " << ordinal;
    for (LPCWSTR name : {u"Tarvik_SetCurrentSRNetwork", u"Tarvik_get_status_text", u"mm1_config_get_default"})
        EXPECT_NE(GetProcAddressW(tarvik.Handle(), name), nullptr);
    // Ordinals are distinct calls, not one address served for every number.
    EXPECT_NE(GetProcAddressW(tarvik.Handle(), OrdinalName(TARVIK_STRING_CHARSET)),
              GetProcAddressW(tarvik.Handle(), OrdinalName(TARVIK_STRING_LENGTH)));
}

// These lookups must fail by name, so callers have to use the ordinals for opening a session or
// loading a profile.
TEST(TarvikExports, InternalCallsAreNotVisibleByName)
{
    TarvikModule tarvik;
    ASSERT_NE(tarvik.Handle(), nullptr);
    EXPECT_EQ(GetProcAddressW(tarvik.Handle(), u"Tarvik_OpenSession"), nullptr);
    EXPECT_EQ(GetProcAddressW(tarvik.Handle(), u"Tarvik_LoadProfile"), nullptr);
}

TEST(TarvikSession, KeepsOnlyKnownNetworksAndHasNoStatusTextYet)
{
    TarvikModule tarvik;
    auto open = tarvik.Ordinal<PFN_TARVIK_SESSION_OPEN>(TARVIK_SESSION_OPEN);
    auto close = tarvik.Ordinal<PFN_TARVIK_SESSION_CLOSE>(TARVIK_SESSION_CLOSE);
    auto setNetwork = tarvik.Named<PFN_TARVIK_SET_NETWORK>(u"Tarvik_SetCurrentSRNetwork");
    auto statusText = tarvik.Named<PFN_TARVIK_GET_STATUS_TEXT>(u"Tarvik_get_status_text");
    ASSERT_TRUE(open && close && setNetwork && statusText);

    void *session = open();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(setNetwork(session, MM1_NETWORK_GSM), 1);
    EXPECT_EQ(setNetwork(session, MM1_NETWORK_CDMA), 1);
    // Values outside the known networks, one of them negative, must be refused with 0.
    for (int bad : {0, 3, -1})
        EXPECT_EQ(setNetwork(session, bad), 0) << bad;
    EXPECT_EQ(setNetwork(nullptr, MM1_NETWORK_GSM), 0);
    // Null is the expected answer even for a live session with a network set, so a caller must be
    // ready for it.
    EXPECT_EQ(statusText(session), nullptr);
    EXPECT_EQ(statusText(nullptr), nullptr);
    // The test owns the session it opened and gives it back here.
    close(session);
}

}  // namespace
