/*
 * Follows the QVR_Global singleton from its first use through DestroyGlobal to a new instance.
 * ExpectStartValues holds the state a new instance must have, and the tests compare against it
 * after changing or destroying the old one. The last test reads the fake modules' journal to see
 * what is loaded and freed, and in which order.
 */
#include "GlobalFixture.h"

namespace {

// A field added to the singleton needs its line here, or a wrong start value goes unnoticed. Not
// everything starts at zero: both media flags are 1 and the mode of m_DrmConsume is 2.
void ExpectStartValues(const QVR_Global &g)
{
    EXPECT_EQ(g.m_pResModule, nullptr);
    EXPECT_EQ(g.m_pMainFrame, nullptr);
    EXPECT_EQ(g.m_pContactHelper, nullptr);
    EXPECT_EQ(g.m_nFormFactoryUsers, 0);
    EXPECT_EQ(g.m_pMsgStore, nullptr);
    EXPECT_EQ(g.m_pEventHub, nullptr);
    EXPECT_EQ(g.m_hInstance, nullptr);
    EXPECT_EQ(g.m_hWinInet, nullptr);
    EXPECT_EQ(g.m_hFormsLib, nullptr);
    EXPECT_EQ(g.m_hCodecLib, nullptr);
    EXPECT_TRUE(g.m_strFormsText.IsEmpty());
    EXPECT_TRUE(g.m_strPickerFilter.IsEmpty());
    EXPECT_TRUE(g.m_strHelp.IsEmpty());
    EXPECT_TRUE(g.m_strSuffix[0].IsEmpty());
    EXPECT_TRUE(g.m_strSuffix[1].IsEmpty());
    EXPECT_EQ(g.m_bMediaFlag1, 1);
    EXPECT_EQ(g.m_bMediaFlag2, 1);
    EXPECT_EQ(g.m_DrmConsume.flag, 0u);
    EXPECT_EQ(g.m_DrmConsume.count, 0u);
    EXPECT_EQ(g.m_DrmConsume.value, 0u);
    EXPECT_EQ(g.m_DrmConsume.mode, 2u);
    EXPECT_EQ(g.m_pfnCrackUrl, nullptr);
    EXPECT_EQ(g.m_pfnCanonicalizeUrl, nullptr);
    EXPECT_EQ(g.m_pfnLoadDib, nullptr);
    EXPECT_EQ(g.m_pfnGetImageInfo, nullptr);
    EXPECT_EQ(g.m_pAudioEngine, nullptr);
    EXPECT_EQ(g.m_pAudioNotifyEngine, nullptr);
    EXPECT_EQ(g.m_pVideoEngine, nullptr);
    EXPECT_EQ(g.m_hFormWnd, nullptr);
    EXPECT_EQ(g.m_nModalDialogs, 0);
    EXPECT_EQ(g.m_cfItemRefArray, 0u);
    for (FARPROC entry : g.m_pfnGesture)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(g.m_bGestures, 0);
    EXPECT_EQ(g.m_hCdmaHelper, nullptr);
    EXPECT_EQ(g.m_hEngineLib, nullptr);
    EXPECT_EQ(g.m_pBlackList, nullptr);
    EXPECT_EQ(g.m_hGestureLib, nullptr);
    EXPECT_EQ(g.m_hPhysicsLib, nullptr);
}

}  // namespace

TEST_F(GlobalTest, MadeOnceAndMadeAfreshAfterDestroy)
{
    QVR_Global *g = QVR_Global::GetGlobal();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(QVR_Global::GetGlobal(), g);
    ExpectStartValues(*g);

    // The three locks are usable from the start.
    for (CRITICAL_SECTION *cs : {&g->m_csTransport, &g->m_csSpare, &g->m_csContacts}) {
        // Entering a critical section that had not been initialised could crash or hang.
        EnterCriticalSection(cs);
        LeaveCriticalSection(cs);
    }

    // Each value set from here on differs from its start value, so one that survived the destroy
    // would show up in the second ExpectStartValues.
    g->m_strFormsText = u"\\My Documents\\a.jpg";
    g->m_strPickerFilter = u"*";
    g->m_strHelp = u"file:Tessaly.htm#setting";
    g->m_strSuffix[0] = u"one";
    g->m_strSuffix[1] = u"two";
    g->m_bMediaFlag1 = 0;
    g->m_bMediaFlag2 = 0;
    g->m_DrmConsume = {1, 3, 7, 1};
    g->m_nModalDialogs = 2;
    // Called for its effect on m_cfItemRefArray, which must be 0 again in the new instance.
    QVR_Global::GetItemEntryCF();

    QVR_Global::DestroyGlobal();
    // The new instance may get the old address, so its values are compared and not the pointers.
    QVR_Global *fresh = QVR_Global::GetGlobal();
    ASSERT_NE(fresh, nullptr);
    ExpectStartValues(*fresh);
}

TEST_F(GlobalTest, DestroyWithoutSingletonDoesNothing)
{
    QVR_Global::DestroyGlobal();
    QVR_Global::DestroyGlobal();
    // With nothing loaded, the unload calls report success.
    EXPECT_EQ(QVR_Global::UnloadEngineModule(), TRUE);
    EXPECT_EQ(QVR_Global::UnloadWinINet(), TRUE);
    EXPECT_EQ(QVR_Global::UnLoadGestureInterface(), TRUE);
    ASSERT_NE(QVR_Global::GetGlobal(), nullptr);
    ExpectStartValues(*QVR_Global::GetGlobal());
}

TEST_F(GlobalTest, ItemRefArrayFormatIsRegisteredOnceForTheProcess)
{
    UINT format = QVR_Global::GetItemEntryCF();
    EXPECT_GE(format, 0xC000u);
    EXPECT_LE(format, 0xFFFFu);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_cfItemRefArray, format);
    EXPECT_EQ(QVR_Global::GetItemEntryCF(), format);
    // Clipboard format names ignore case, so this spelling finds the same registration.
    EXPECT_EQ(RegisterClipboardFormatW(u"itemrefarray"), format);

    QVR_Global::DestroyGlobal();
    // The registration outlives the singleton: the new instance asks again and gets the same
    // number.
    EXPECT_EQ(QVR_Global::GetItemEntryCF(), format);
}

TEST_F(GlobalTest, DestroyFreesEveryModuleItLoaded)
{
    // The module path must be set before the first load, or the fakes would not be found.
    UseFakes({"engine", "wininet", "ferrow", "coredll", "physicsengine"});
    SetUiSetting(u"EnableCDMATimeStamp", 1);
    SetUiSetting(u"IsSupportCDMA", 1);
    ASSERT_NE(QVR_Global::GetEngineDll(), nullptr);
    ASSERT_TRUE(QVR_Global::LoadWinINet());
    ASSERT_NE(QVR_Global::GetCdmaDll(), nullptr);
    ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    EXPECT_EQ(Journal(), "+engine +wininet +ferrowapi +coredll +physicsengine ");

    // Emptied so that the next check sees the detaches alone.
    unsetenv("GLOBALTEST_JOURNAL");
    QVR_Global::DestroyGlobal();
    // Modules are not freed in the order they were loaded: engine came first and goes third.
    EXPECT_EQ(Journal(), "-wininet -ferrowapi -engine -coredll -physicsengine ");
}
