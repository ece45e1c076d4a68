// The engine binding and the process's shared engine instances, over no
// engine library and over a fake one that journals what it receives.
#include <cstdlib>
#include <string>

#include "core/framework/Global.h"
#include "media/MediaEngine.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Exercises the audio and video engine wrappers and the shared instances in QVR_Global, either
// with Engine.dll hidden or against a fake library found through TESSALY_MODULE_PATH. The fake
// takes its orders from FAKE_ENGINE_* variables and reports back in FAKE_ENGINE_JOURNAL, so one
// string comparison checks both the order of calls and the handles passed. Environment and
// instances outlive a test, so the fixture resets them around each one.
class EngineBinding : public DeviceTest {
protected:
    void SetUp() override {
        // TearDown leaves these variables set, so without this a test would inherit the previous
        // one's engine type or refusal, and its journal would open with foreign calls.
        unsetenv("FAKE_ENGINE_JOURNAL");
        unsetenv("FAKE_ENGINE_TYPE");
        unsetenv("FAKE_ENGINE_NO_INSTANCE");
    }

    void TearDown() override {
        // The instances go while the QVR_Global holding them still exists. Tests that released
        // theirs already come through here again with nothing left to release.
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitAudioNotifyInstance();
        QVR_Global::UninitVideoInstance();
        QVR_Global::DestroyGlobal();
        Test_HideModule(nullptr);
        unsetenv("TESSALY_MODULE_PATH");
    }

    static void UseFake() {
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/media_engine").c_str(), 1);
    }

    static std::string Journal() {
        const char *journal = std::getenv("FAKE_ENGINE_JOURNAL");
        return journal ? journal : "";
    }
};

TEST_F(EngineBinding, WithoutALibraryEveryCallFallsBack) {
    Test_HideModule(u"Engine.dll");
    QVR_AudioEngine audio;
    QVR_VideoEngine video;
    ENGINE_CALLBACKS table = {};
    int box[2] = {88, 72};
    // A value no video has, so the check after GetVideoInfo shows that a failed call leaves the
    // output untouched.
    int width = -5;
    EXPECT_EQ(audio.Init(u"", nullptr, &table), 0);
    EXPECT_EQ(QVR_AudioEngine::GetEngineType(), 0);
    EXPECT_EQ(audio.GetAudioFileDuration(u"\\a.amr"), -1);
    EXPECT_EQ(audio.LoadFile(u"\\a.amr", nullptr, 1), 0);
    EXPECT_EQ(audio.UnloadFile(), 0);
    EXPECT_EQ(audio.UnInit(), 0);
    EXPECT_EQ(video.Init(u"", nullptr, &table), 0);
    EXPECT_EQ(video.LoadFirstFrame(u"\\a.3gp", box), nullptr);
    EXPECT_EQ(video.GetVideoInfo(u"\\a.3gp", &width, nullptr, nullptr, 0), 0);
    EXPECT_EQ(width, -5);
    EXPECT_EQ(video.UnInit(), 0);
    EXPECT_EQ(QVR_Global::InitAudioInstance(), nullptr);
    EXPECT_EQ(QVR_Global::InitVideoInstance(), nullptr);
}

TEST_F(EngineBinding, ReleaseEntriesGetTheHandleWordAndTheRestTheHandle) {
    UseFake();
    QVR_AudioEngine *audio = QVR_Global::InitAudioInstance();
    QVR_VideoEngine *video = QVR_Global::InitVideoInstance();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);
    int box[2] = {88, 72};
    int duration = 0;
    EXPECT_EQ(audio->GetAudioFileDuration(u"\\a.amr"), 7000);
    EXPECT_EQ(audio->LoadFile(u"\\a.amr", nullptr, 1), 7000);
    EXPECT_EQ(audio->UnloadFile(), 1);
    EXPECT_EQ(video->GetVideoInfo(u"\\a.3gp", nullptr, nullptr, &duration, 0), 1);
    EXPECT_EQ(duration, 5000);
    EXPECT_EQ(video->LoadFirstFrame(u"\\a.3gp", box), nullptr);
    // Released before the journal is read, so that both release entries are in it. In its slot
    // digits, counted from 0, 11111110 lacks slot 7 and 11111101 lacks slot 6.
    EXPECT_EQ(QVR_Global::UninitAudioInstance(), TRUE);
    EXPECT_EQ(QVR_Global::UninitVideoInstance(), TRUE);
    // Audio instances get slot 6 and not 7; the video instance the reverse.
    EXPECT_EQ(Journal(),
              "GetAudioEngine Audio_Init:a0d10:11111110 GetVideoEngine Video_Init:71de0:11111101 "
              "Audio_GetAudioFileDuration:a0d10 Audio_LoadFile:a0d10:0:1 Audio_UnloadFile:a0d10 "
              "Video_GetVideoInfo:71de0:0 Video_LoadFirstFrame:71de0:88x72 UnInit:a0d10 DestroyVideoEngine:71de0 ");
}

TEST_F(EngineBinding, InstancesAreSharedAndTheLastOneFreesTheLibrary) {
    UseFake();
    QVR_AudioEngine *audio = QVR_Global::InitAudioInstance();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(QVR_Global::InitAudioInstance(), audio);
    QVR_AudioEngine *notify = QVR_Global::InitAudioNotifyInstance();
    ASSERT_NE(notify, nullptr);
    EXPECT_NE(notify, audio);
    ASSERT_NE(QVR_Global::InitVideoInstance(), nullptr);
    QVR_Global *global = QVR_Global::GetGlobal();
    EXPECT_EQ(global->m_pAudioEngine, audio);
    EXPECT_EQ(global->m_pAudioNotifyEngine, notify);

    // One release answers the two InitAudioInstance calls above and still leaves the pointer null:
    // sharing does not count its users.
    QVR_Global::UninitAudioInstance();
    QVR_Global::UninitAudioNotifyInstance();
    EXPECT_EQ(global->m_pAudioEngine, nullptr);
    // The video instance still needs the library, whose handle is cleared only with the last of
    // the three.
    EXPECT_NE(global->m_hEngineLib, nullptr);
    QVR_Global::UninitVideoInstance();
    EXPECT_EQ(global->m_pVideoEngine, nullptr);
    EXPECT_EQ(global->m_hEngineLib, nullptr);
}

TEST_F(EngineBinding, CreationReturningZeroMakesInitFail) {
    UseFake();
    setenv("FAKE_ENGINE_NO_INSTANCE", "1", 1);
    QVR_AudioEngine audio;
    ENGINE_CALLBACKS table = {};
    EXPECT_EQ(audio.Init(u"", nullptr, &table), 0);
    EXPECT_EQ(audio.m_hEngine, 0u);
    EXPECT_EQ(QVR_Global::InitVideoInstance(), nullptr);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_pVideoEngine, nullptr);
    // Init was never reached; the release entry got the word holding 0.
    EXPECT_EQ(Journal(), "GetAudioEngine UnInit:0 GetVideoEngine DestroyVideoEngine:0 DestroyVideoEngine:0 ");
}

TEST_F(EngineBinding, EngineTypeNeedsNoInstance) {
    UseFake();
    setenv("FAKE_ENGINE_TYPE", "6", 1);
    EXPECT_EQ(QVR_AudioEngine::GetEngineType(), 6);
    ASSERT_NE(QVR_Global::InitAudioInstance(), nullptr);
    QVR_Global::UninitAudioInstance();
    // The type is asked for anew on each call, so the change from 6 to 3 shows even after the only
    // instance is gone. Neither query leaves a journal entry.
    setenv("FAKE_ENGINE_TYPE", "3", 1);
    EXPECT_EQ(QVR_AudioEngine::GetEngineType(), 3);
    EXPECT_EQ(Journal(), "GetAudioEngine Audio_Init:a0d10:11111110 UnInit:a0d10 ");
}

}  // namespace
