/*
 * Tests how QVR_Global loads, shares and releases its optional modules: the gesture and physics
 * entry points, the engine, WinINet and the CDMA helper. The fake modules append "+name " on
 * attach and "-name " on detach to an environment variable, and Journal() is compared with the
 * expected text, so load order, rollback and surplus references show up as plain strings. Handles
 * and entry pointers are read straight from the global object, which has to agree with the journal
 * after each step.
 */
#include <array>

#include "GlobalFixture.h"

namespace {

using EntryFn = int (*)();

struct GestureCase {
    const char *what;
    std::vector<std::string> fakes;
    BOOL loaded;
    const char *journal;
};

// The order is part of the test: name i must sit at index i of m_pfnGesture, and its fake answers
// i + 1. The first eight come from the core module, the last four from the physics engine.
const std::array<const char *, GESTURE_ENTRY_COUNT> kGestureNames = {
    "GetGestureInfo",        "CloseGestureInfoHandle", "GetGestureExtraArguments", "SetWindowAutoGesture",
    "GetAnimateMessageInfo", "GetWindowAutoGesture",   "EnableGestures",           "DisableGestures",
    "CreatePhysicsEngine",   "DestroyPhysicsEngine",   "SetPhysicsEngineUserTime", "QueryPhysicsEngine",
};

}  // namespace

TEST_F(GlobalTest, GestureInterfaceBindsAllTwelveOrNone)
{
    // The journals show the order of the attempts. With coredll alone it is attached and then
    // released, because the second module fails. With physicsengine alone nothing is journalled,
    // because the missing core entries end the attempt before the physics engine is opened.
    const GestureCase cases[] = {
        // The device's own core module has no gesture entry points.
        {"platform only", {}, FALSE, ""},
        {"no physics engine", {"coredll"}, FALSE, "+coredll -coredll "},
        {"physics engine without gestures", {"physicsengine"}, FALSE, ""},
        {"both", {"coredll", "physicsengine"}, TRUE, "+coredll +physicsengine "},
    };
    for (const GestureCase &c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        UseFakes(c.fakes);
        EXPECT_EQ(QVR_Global::LoadGestureInterface(), c.loaded);
        EXPECT_EQ(Journal(), c.journal);

        QVR_Global *g = QVR_Global::GetGlobal();
        EXPECT_EQ(g->m_bGestures, c.loaded);
        EXPECT_EQ(g->m_hGestureLib != nullptr, bool(c.loaded));
        EXPECT_EQ(g->m_hPhysicsLib != nullptr, bool(c.loaded));
        for (int i = 0; i < GESTURE_ENTRY_COUNT; ++i) {
            if (!c.loaded) {
                EXPECT_EQ(g->m_pfnGesture[i], nullptr) << kGestureNames[i];
                continue;
            }
            // Index 7, DisableGestures, is the last one looked up in the core module; index 8,
            // CreatePhysicsEngine, is the first in the physics engine and answers 9.
            HMODULE module = i < GESTURE_CREATE_PHYSICS_ENGINE ? g->m_hGestureLib : g->m_hPhysicsLib;
            EXPECT_EQ(g->m_pfnGesture[i], GetProcAddressA(module, kGestureNames[i])) << kGestureNames[i];
            // Fatal, because the next line calls through the pointer.
            ASSERT_NE(g->m_pfnGesture[i], nullptr);
            EXPECT_EQ(ProcAs<EntryFn>(g->m_pfnGesture[i])(), i + 1) << kGestureNames[i];
        }
    }

    // Loaded twice, the modules are still held once each.
    EXPECT_TRUE(QVR_Global::LoadGestureInterface());
    // The "both" case left the modules loaded. A second system load would not journal another "+",
    // so it is the detach after this single unload that proves only one reference was held.
    EXPECT_EQ(QVR_Global::UnLoadGestureInterface(), TRUE);
    EXPECT_EQ(Journal(), "+coredll +physicsengine -coredll -physicsengine ");
    QVR_Global *g = QVR_Global::GetGlobal();
    EXPECT_EQ(g->m_bGestures, 0);
    EXPECT_EQ(g->m_hGestureLib, nullptr);
    EXPECT_EQ(g->m_hPhysicsLib, nullptr);
    for (FARPROC entry : g->m_pfnGesture)
        EXPECT_EQ(entry, nullptr);
}

TEST_F(GlobalTest, EngineModuleLoadsOnceAndUnloads)
{
    UseFakes({"engine"});
    HINSTANCE engine = QVR_Global::GetEngineDll();
    ASSERT_NE(engine, nullptr);
    // The second call has to hand back the cached handle.
    EXPECT_EQ(QVR_Global::GetEngineDll(), engine);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hEngineLib, engine);
    EXPECT_EQ(Journal(), "+engine ");

    EXPECT_EQ(QVR_Global::UnloadEngineModule(), TRUE);
    EXPECT_EQ(Journal(), "+engine -engine ");
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hEngineLib, nullptr);
}

TEST_F(GlobalTest, WinInetMissingGivesZero)
{
    Test_HideModule(u"Wininet.Dll");
    EXPECT_EQ(QVR_Global::LoadWinINet(), FALSE);
    QVR_Global *g = QVR_Global::GetGlobal();
    EXPECT_EQ(g->m_hWinInet, nullptr);
    EXPECT_EQ(g->m_pfnCrackUrl, nullptr);
    EXPECT_EQ(g->m_pfnCanonicalizeUrl, nullptr);
}

TEST_F(GlobalTest, WinInetBindsTheEntryPointsItHas)
{
    UseFakes({"wininet"});
    EXPECT_EQ(QVR_Global::LoadWinINet(), TRUE);
    QVR_Global *g = QVR_Global::GetGlobal();
    ASSERT_NE(g->m_hWinInet, nullptr);
    EXPECT_NE(g->m_pfnCrackUrl, nullptr);
    EXPECT_EQ(g->m_pfnCrackUrl, ProcAs<PFN_INTERNET_CRACK_URL>(GetProcAddressA(g->m_hWinInet, "InternetCrackUrlW")));
    // The fake exports InternetCrackUrlW only. A missing entry point leaves its own pointer null
    // and does not fail the load, unlike the gesture interface.
    EXPECT_EQ(g->m_pfnCanonicalizeUrl, nullptr);

    EXPECT_EQ(QVR_Global::LoadWinINet(), TRUE);
    EXPECT_EQ(Journal(), "+wininet ");
    EXPECT_EQ(QVR_Global::UnloadWinINet(), TRUE);
    EXPECT_EQ(Journal(), "+wininet -wininet ");
    EXPECT_EQ(g->m_hWinInet, nullptr);
    EXPECT_EQ(g->m_pfnCrackUrl, nullptr);
}

TEST_F(GlobalTest, CdmaLibraryFollowsTheSettings)
{
    struct Case {
        DWORD timeStamp;
        DWORD supportCdma;
        bool loaded;
        const char *journal;
    };
    // A zero time stamp setting prevents the load whatever the other value is. With it on,
    // IsSupportCDMA picks the library: 1 gives ferrowapi, 0 gives ferrow.
    const Case cases[] = {
        {0, 1, false, ""},
        {1, 1, true, "+ferrowapi "},
        {1, 0, true, "+ferrow "},
    };
    UseFakes({"ferrow"});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeStamp << "/" << c.supportCdma);
        // The handle is cached in the global object, so a new object is needed for changed
        // settings to count. The journal is cleared afterwards, so that a detach written during
        // destruction cannot leak into this case.
        QVR_Global::DestroyGlobal();
        unsetenv("GLOBALTEST_JOURNAL");
        SetUiSetting(u"EnableCDMATimeStamp", c.timeStamp);
        SetUiSetting(u"IsSupportCDMA", c.supportCdma);
        HINSTANCE cdma = QVR_Global::GetCdmaDll();
        EXPECT_EQ(cdma != nullptr, c.loaded);
        EXPECT_EQ(QVR_Global::GetCdmaDll(), cdma);
        EXPECT_EQ(QVR_Global::GetGlobal()->m_hCdmaHelper, cdma);
        EXPECT_EQ(Journal(), c.journal);
    }
}

TEST_F(GlobalTest, FailedCdmaLoadIsTriedAgain)
{
    UseFakes({"ferrow"});
    SetUiSetting(u"EnableCDMATimeStamp", 1);
    SetUiSetting(u"IsSupportCDMA", 1);
    Test_HideModule(u"FerrowApi.dll");
    // A failure must not be remembered: the handle stays null, and the call after the module is
    // visible again loads it. The failed attempt leaves nothing in the journal.
    EXPECT_EQ(QVR_Global::GetCdmaDll(), nullptr);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hCdmaHelper, nullptr);

    Test_HideModule(nullptr);
    EXPECT_NE(QVR_Global::GetCdmaDll(), nullptr);
    EXPECT_EQ(Journal(), "+ferrowapi ");
}
