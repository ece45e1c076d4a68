// The forms' engine calls over no engine library and over the fake one, which
// journals each entry with its arguments, answers what FAKE_ENGINE_ANSWERS
// says and leaves out of its exports what FAKE_ENGINE_HIDE names.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/framework/Global.h"
#include "forms/toolkit/EngineWrappers.h"
#include "media/MediaEngine.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace engine_wrappers_test {

// SetUp and TearDown both walk this list, so a variable that the fake reads but this list lacks
// would carry its value over from one test into the next.
const char *const kFakeVariables[] = {"FAKE_ENGINE_JOURNAL", "FAKE_ENGINE_TYPE", "FAKE_ENGINE_NO_INSTANCE",
                                      "FAKE_ENGINE_HIDE", "FAKE_ENGINE_ANSWERS"};

// No window stands behind this number. It is only passed through, and the journal prints it in hex
// as 5150, which is what the expected texts look for.
const HWND kWindow = reinterpret_cast<HWND>(uintptr_t(0x5150));

// The two engine objects are filled by hand rather than made by the engine, so a test can call a
// wrapper straight away and knows which handle word should arrive.
class EngineWrappers : public DeviceTest {
protected:
    void SetUp() override {
        for (const char *name : kFakeVariables)
            unsetenv(name);
        // This must be in place before a test's first engine call, because the module is loaded on
        // demand and the folder decides which one is found.
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/media_engine").c_str(), 1);
        // The two words differ so that a wrapper passing the wrong object's handle shows up in the
        // journal, where they read a11 and b22.
        audio.m_hEngine = 0xA11;
        video.m_hEngine = 0xB22;
    }

    void TearDown() override {
        // The global goes down while the fake's folder is still set. The next test then starts
        // with a new global and no engine module loaded.
        QVR_Global::DestroyGlobal();
        // Takes back the hiding of Engine.dll, which would otherwise outlast the test that asked
        // for it.
        Test_HideModule(nullptr);
        unsetenv("TESSALY_MODULE_PATH");
        for (const char *name : kFakeVariables)
            unsetenv(name);
    }

    // Reads the variable afresh at each call, since the fake adds to it while a test runs. An
    // unset journal reads as empty text, so "nothing was called" can be compared with "".
    static std::string Journal() {
        const char *journal = std::getenv("FAKE_ENGINE_JOURNAL");
        return journal ? journal : "";
    }

    // The hide list is read as the module loads: the next call loads it again.
    static void Hide(const char *entries) {
        // Several names are separated by commas. An empty text hides nothing, which is how a test
        // gets an entry back after hiding it.
        setenv("FAKE_ENGINE_HIDE", entries, 1);
        QVR_Global::UnloadEngineModule();
    }

    QVR_AudioEngine audio;
    QVR_VideoEngine video;
};

// One wrapper called through its entry: what the fake answers when the
// entry is there, and the neutral value when it is not.
struct WrapperCase {
    // The exported name, which has to match the fake's spelling: it goes into the hide list and
    // the answers and is searched for in the journal.
    const char *entry;
    // Takes all three engine objects so that audio, video and recorder wrappers fit one table;
    // each row uses the one it needs and ignores the others.
    std::function<intptr_t(QVR_AudioEngine *, QVR_VideoEngine *, CEngineRecorder *)> call;
    // The test answers 7 for each entry, so this is 7 wherever the wrapper hands the entry's
    // result through.
    intptr_t answered;
    // This is 0 except for loading a video file, where it is -1 because 0 is what a load that
    // worked returns.
    intptr_t neutral;
};

// Lets wrappers that return a handle or a picture share the table's number type. The answered 7
// comes back as a pointer of value 7, which is compared and not followed.
template <typename T>
intptr_t AsNumber(T *pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

// Audio_Play has two rows because two wrappers go through that one entry. A new wrapper needs a
// row here to be covered both without the module and with its entry hidden.
const WrapperCase kWrappers[] = {
    {"Audio_IsUseVideoPlayer", [](auto *a, auto *, auto *) { return Engine_AudioIsUseVideoPlayer(a); }, 7, 0},
    {"Audio_Play", [](auto *a, auto *, auto *) { return Engine_AudioPlay(a, 0, -1, 1, 100); }, 7, 0},
    {"Audio_Play", [](auto *a, auto *, auto *) { return Audio_PlayFullVolume(a, -1); }, 7, 0},
    {"Audio_Pause", [](auto *a, auto *, auto *) { return Engine_AudioPause(a); }, 7, 0},
    {"Audio_Stop", [](auto *a, auto *, auto *) { return Engine_AudioStop(a); }, 7, 0},
    {"Audio_GetState", [](auto *a, auto *, auto *) { return Engine_AudioGetState(a); }, 7, 0},
    {"Audio_SetSpeaker", [](auto *a, auto *, auto *) { return Engine_AudioSetSpeaker(a, 1); }, 7, 0},
    {"Audio_SetRender", [](auto *a, auto *, auto *) { return Engine_AudioSetRender(a, 1); }, 7, 0},
    {"Video_GetEngineType", [](auto *, auto *, auto *) { return Engine_VideoGetEngineType(); }, 7, 0},
    {"Video_SetEngine", [](auto *, auto *v, auto *) { return Engine_VideoSetEngine(v, kWindow, 0, 0, 9, 9); }, 7, 0},
    {"Video_LoadFile", [](auto *, auto *v, auto *) { return Engine_VideoLoadFile(v, u"\\a.3gp", 0); }, 7, -1},
    {"Video_UnloadFile", [](auto *, auto *v, auto *) { return Engine_VideoUnloadFile(v); }, 7, 0},
    {"Video_Play", [](auto *, auto *v, auto *) { return Engine_VideoPlay(v, 100); }, 7, 0},
    {"Video_Pause", [](auto *, auto *v, auto *) { return Engine_VideoPause(v, 0); }, 7, 0},
    {"Video_Stop", [](auto *, auto *v, auto *) { return Engine_VideoStop(v); }, 7, 0},
    {"Video_GetState", [](auto *, auto *v, auto *) { return Engine_VideoGetState(v); }, 7, 0},
    {"Video_GetParentWnd", [](auto *, auto *v, auto *) { return AsNumber(Engine_VideoGetParentWnd(v)); }, 7, 0},
    {"Video_CaptureCurrentFrame",
     [](auto *, auto *v, auto *) { return AsNumber(Engine_VideoCaptureCurrentFrame(v)); }, 7, 0},
    {"Video_ResetRegion", [](auto *, auto *v, auto *) { return Engine_VideoResetRegion(v, kWindow, 0, 0, 9, 9); }, 7,
     0},
    {"Video_GetFlag",
     [](auto *, auto *v, auto *) {
         // Only the returned number counts in this row; what happens to the word itself is checked
         // in the tests below.
         DWORD word = 0;
         return Engine_VideoGetFlag(v, 1, &word);
     },
     7, 0},
    {"Video_SetConfig", [](auto *, auto *v, auto *) { return Engine_VideoSetConfig(v, 0, 0xFFFFFF); }, 7, 0},
    {"DestroyRecordEngine", [](auto *, auto *, auto *r) { return Engine_DestroyRecordEngine(r); }, 7, 0},
    // The handle the engine gave is not the result.
    {"GetRecordEngine", [](auto *, auto *, auto *r) { return Engine_GetRecordEngine(r, 1); }, 1, 0},
    {"Record_Start", [](auto *, auto *, auto *r) { return Engine_RecordStart(r, u"\\a.amr", kWindow, 300, 1); }, 7,
     0},
    {"Record_Stop", [](auto *, auto *, auto *r) { return Engine_RecordStop(r); }, 7, 0},
};

TEST_F(EngineWrappers, WithoutTheModuleEveryWrapperIsNeutralAndTouchesNothing) {
    Test_HideModule(u"Engine.dll");
    for (const WrapperCase &wrapper : kWrappers) {
        CEngineRecorder recorder;
        // A handle other than 0 makes it visible if a wrapper clears or replaces it. That matters
        // for the record wrappers, which do change it when the module is there.
        recorder.m_hEngine = 0x1234;
        EXPECT_EQ(wrapper.call(&audio, &video, &recorder), wrapper.neutral) << wrapper.entry;
        EXPECT_EQ(recorder.m_hEngine, 0x1234u) << wrapper.entry;
    }
    // Starting from 5 rather than 0 shows that the wrapper leaves the caller's word alone instead
    // of writing a neutral 0 into it.
    DWORD word = 5;
    EXPECT_EQ(Engine_VideoGetFlag(&video, 1, &word), 0);
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(Journal(), "");
}

TEST_F(EngineWrappers, EachWrapperPassesItsEntrysAnswerAndIsNeutralWhenTheEntryIsHidden) {
    // Builds one text such as "Audio_IsUseVideoPlayer=7,Audio_Play=7,". The second Audio_Play row
    // only repeats the same answer.
    std::string answers;
    for (const WrapperCase &wrapper : kWrappers)
        answers += std::string(wrapper.entry) + "=7,";
    setenv("FAKE_ENGINE_ANSWERS", answers.c_str(), 1);
    for (const WrapperCase &wrapper : kWrappers) {
        CEngineRecorder recorder;
        // Each round takes a new recorder, since the record wrappers may leave another handle in
        // it.
        recorder.m_hEngine = 0x1234;
        // The round before left its own entry hidden, so the full set of exports has to be brought
        // back first.
        Hide("");
        EXPECT_EQ(wrapper.call(&audio, &video, &recorder), wrapper.answered) << wrapper.entry;
        Hide(wrapper.entry);
        // The answered call has just written the entry's name into the journal; without this the
        // search below would find that one.
        unsetenv("FAKE_ENGINE_JOURNAL");
        EXPECT_EQ(wrapper.call(&audio, &video, &recorder), wrapper.neutral) << wrapper.entry;
        // Only the hidden entry's name must be missing. A wrapper that uses several entries, such
        // as the one starting a recording, may still have called the others.
        EXPECT_EQ(Journal().find(wrapper.entry), std::string::npos) << Journal();
    }
}

TEST_F(EngineWrappers, ArgumentsReachTheEntriesInOrderAfterTheHandleWord) {
    // The ".word" form sets what the entry writes through its pointer, not what it returns.
    setenv("FAKE_ENGINE_ANSWERS", "Video_GetFlag.word=1", 1);
    DWORD word = 0;
    Engine_AudioIsUseVideoPlayer(&audio);
    Engine_AudioPlay(&audio, 0, -1, 1, 100);
    // Only the 4 is given here. The journal shows 0:4:1:100, so the wrapper itself supplies the
    // other three arguments.
    Audio_PlayFullVolume(&audio, 4);
    Engine_AudioPause(&audio);
    Engine_AudioStop(&audio);
    Engine_AudioGetState(&audio);
    Engine_AudioSetSpeaker(&audio, 3);
    Engine_AudioSetRender(&audio, 2);
    // Takes no engine object, so its journal entry is the bare name without a handle word.
    Engine_VideoGetEngineType();
    Engine_VideoSetEngine(&video, kWindow, 1, 2, 3, 4);
    Engine_VideoLoadFile(&video, u"\\My Documents\\a.3gp", 6);
    Engine_VideoUnloadFile(&video);
    Engine_VideoPlay(&video, 90);
    Engine_VideoPause(&video, 8);
    Engine_VideoStop(&video);
    Engine_VideoGetState(&video);
    Engine_VideoGetParentWnd(&video);
    Engine_VideoCaptureCurrentFrame(&video);
    Engine_VideoResetRegion(&video, kWindow, 5, 6, 7, 8);
    Engine_VideoGetFlag(&video, 1, &word);
    Engine_VideoSetConfig(&video, 0, 0xC0FFEE);
    EXPECT_EQ(word, 1u);
    // One comparison covers the order of the calls, their arguments and the absence of extra
    // calls. Handles and the colour are printed in hex, plain numbers such as 90 in decimal, and
    // each entry ends in a space.
    EXPECT_EQ(Journal(),
              "Audio_IsUseVideoPlayer:a11 Audio_Play:a11:0:-1:1:100 Audio_Play:a11:0:4:1:100 Audio_Pause:a11 "
              "Audio_Stop:a11 Audio_GetState:a11 Audio_SetSpeaker:a11:3 Audio_SetRender:a11:2 Video_GetEngineType "
              "Video_SetEngine:b22:5150:1:2:3:4 Video_LoadFile:b22:\\My Documents\\a.3gp:6 Video_UnloadFile:b22 "
              "Video_Play:b22:90 Video_Pause:b22:8 Video_Stop:b22 Video_GetState:b22 Video_GetParentWnd:b22 "
              "Video_CaptureCurrentFrame:b22 Video_ResetRegion:b22:5150:5:6:7:8 Video_GetFlag:b22:1:0 "
              "Video_SetConfig:b22:0:c0ffee ");
}

TEST_F(EngineWrappers, EngineTypeAsksNoVideoInstance) {
    setenv("FAKE_ENGINE_ANSWERS", "Video_GetEngineType=5", 1);
    EXPECT_EQ(Engine_VideoGetEngineType(), 5);
    // The type is asked of the module alone. A wrapper that first made the process's video
    // instance would leave a pointer here and more entries in the journal.
    EXPECT_EQ(QVR_Global::GetGlobal()->m_pVideoEngine, nullptr);
    EXPECT_EQ(Journal(), "Video_GetEngineType ");
}

// View tests drive the fake as they would the engine: its video state
// follows the calls unless the answers set it.
TEST_F(EngineWrappers, TheFakesVideoStateFollowsTheCalls) {
    QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
    ASSERT_NE(engine, nullptr);
    // The call is made first, then the state the fake must report after it.
    struct Step {
        std::function<int()> call;
        int state;
    };
    // State 1 is no file loaded, so playing there changes nothing. Loading gives 0, playing 3,
    // pausing 4, playing again 3, stopping 0 and unloading 1.
    const Step steps[] = {
        {[&] { return Engine_VideoGetState(engine); }, 1},
        {[&] { return Engine_VideoPlay(engine, 100); }, 1},
        {[&] { return Engine_VideoLoadFile(engine, u"\\a.3gp", 0); }, 0},
        {[&] { return Engine_VideoPlay(engine, 100); }, 3},
        {[&] { return Engine_VideoPause(engine, 0); }, 4},
        {[&] { return Engine_VideoPlay(engine, 100); }, 3},
        {[&] { return Engine_VideoStop(engine); }, 0},
        {[&] { return Engine_VideoUnloadFile(engine); }, 1},
    };
    for (const Step &step : steps) {
        step.call();
        EXPECT_EQ(Engine_VideoGetState(engine), step.state) << Journal();
    }
    // Leaves a file loaded, in state 0, so that the refused load below has something to lose.
    EXPECT_EQ(Engine_VideoLoadFile(engine, u"\\a.3gp", 0), 0);
    EXPECT_EQ(Engine_VideoGetEngineType(), 2);
    setenv("FAKE_ENGINE_ANSWERS", "Video_LoadFile=-3", 1);
    EXPECT_EQ(Engine_VideoLoadFile(engine, u"\\a.3gp", 0), -3);
    // The refused load took the state from 0 back to 1: the file loaded before it is gone too.
    EXPECT_EQ(Engine_VideoGetState(engine), 1);
    // Setting the variable replaces the whole text, so the refusal of Video_LoadFile ends here. A
    // state given in the answers wins over the one the calls led to.
    setenv("FAKE_ENGINE_ANSWERS", "Video_GetState=8", 1);
    EXPECT_EQ(Engine_VideoGetState(engine), 8);
    QVR_Global::UninitVideoInstance();
}

TEST_F(EngineWrappers, NullEngineObjectsAreNotRead) {
    EXPECT_EQ(Engine_AudioGetState(nullptr), 0);
    EXPECT_EQ(Audio_PlayFullVolume(nullptr, -1), 0);
    EXPECT_EQ(Engine_VideoLoadFile(nullptr, u"\\a.3gp", 0), -1);
    // A null recorder does not reach the fallback that releases the instance either, as the empty
    // journal shows.
    EXPECT_EQ(Engine_RecordStop(nullptr), 0);
    EXPECT_EQ(Journal(), "");
}

TEST_F(EngineWrappers, RecordStartWithoutPathOrLimitAsksNothing) {
    CEngineRecorder recorder;
    recorder.m_hEngine = 0x1234;
    // Four refusals: no path, an empty path, a limit of 0 and a negative limit.
    EXPECT_EQ(Engine_RecordStart(&recorder, nullptr, kWindow, 300, 1), 0);
    EXPECT_EQ(Engine_RecordStart(&recorder, u"", kWindow, 300, 1), 0);
    EXPECT_EQ(Engine_RecordStart(&recorder, u"\\a.amr", kWindow, 0, 1), 0);
    EXPECT_EQ(Engine_RecordStart(&recorder, u"\\a.amr", kWindow, -5, 1), 0);
    // The arguments are checked before the old instance is released; otherwise a refused start
    // would cost the caller the handle it had.
    EXPECT_EQ(recorder.m_hEngine, 0x1234u);
    // Peeking may give null, which is fine here: a refused start need not even have led to a
    // global, let alone a loaded engine.
    QVR_Global *global = QVR_Global::PeekGlobal();
    EXPECT_TRUE(!global || !global->m_hEngineLib);
    EXPECT_EQ(Journal(), "");
}

TEST_F(EngineWrappers, RecordStartReleasesTheOldInstanceThroughItsWordBeforeGettingANewOne) {
    CEngineRecorder recorder;
    recorder.m_hEngine = 0x1234;
    // With no answers set, the fake hands out the handle 4ec0 and a start returns 1. The old 1234
    // is released first.
    EXPECT_EQ(Engine_RecordStart(&recorder, u"\\v.amr", kWindow, 300, 1), 1);
    EXPECT_EQ(recorder.m_hEngine, 0x4EC0u);
    // For GetRecordEngine the answer is the handle handed out, while for Record_Start it is the
    // returned number.
    setenv("FAKE_ENGINE_ANSWERS", "GetRecordEngine=0x77,Record_Start=9", 1);
    // The last argument is used twice: it chooses the instance, as in GetRecordEngine:0, and is
    // passed on as the last argument of Record_Start.
    EXPECT_EQ(Engine_RecordStart(&recorder, u"\\w.qcp", kWindow, 500, 0), 9);
    EXPECT_EQ(recorder.m_hEngine, 0x77u);
    EXPECT_EQ(Journal(),
              "DestroyRecordEngine:1234 GetRecordEngine:1 Record_Start:4ec0:\\v.amr:5150:300:1 "
              "DestroyRecordEngine:4ec0 GetRecordEngine:0 Record_Start:77:\\w.qcp:5150:500:0 ");
}

TEST_F(EngineWrappers, NoRecordInstanceSkipsRecordStart) {
    setenv("FAKE_ENGINE_NO_INSTANCE", "1", 1);
    CEngineRecorder recorder;
    recorder.m_hEngine = 0x1234;
    EXPECT_EQ(Engine_RecordStart(&recorder, u"\\v.amr", kWindow, 300, 2), 0);
    // The old handle has been released by now, so keeping 1234 here would leave the recorder with
    // a dead one.
    EXPECT_EQ(recorder.m_hEngine, 0u);
    // The refused instance's 0 is released as well.
    EXPECT_EQ(Journal(), "DestroyRecordEngine:1234 GetRecordEngine:2 DestroyRecordEngine:0 ");
}

TEST_F(EngineWrappers, RecordStopKeepsTheInstanceAndFallsBackToReleasingIt) {
    setenv("FAKE_ENGINE_ANSWERS", "Record_Stop=3", 1);
    // Made on the heap so that the test decides when it is destroyed and can still read the
    // journal afterwards.
    auto *recorder = new CEngineRecorder;
    recorder->m_hEngine = 0x4EC0;
    EXPECT_EQ(Engine_RecordStop(recorder), 3);
    // A stop that reached its entry does not release the instance, so the handle remains for the
    // recorder's destructor to use.
    EXPECT_EQ(recorder->m_hEngine, 0x4EC0u);
    // Deleting the recorder stops it once more.
    delete recorder;
    EXPECT_EQ(Journal(), "Record_Stop:4ec0 Record_Stop:4ec0 ");

    unsetenv("FAKE_ENGINE_JOURNAL");
    Hide("Record_Stop");
    CEngineRecorder fallback;
    fallback.m_hEngine = 0x4EC0;
    EXPECT_EQ(Engine_RecordStop(&fallback), 0);
    // Without Record_Stop the instance is released instead, and the handle is cleared so that it
    // is not released a second time.
    EXPECT_EQ(fallback.m_hEngine, 0u);
    EXPECT_EQ(Journal(), "DestroyRecordEngine:4ec0 ");

    Hide("Record_Stop,DestroyRecordEngine");
    // The fallback above cleared the handle, so it is set again. With both entries hidden nothing
    // was released, and the handle must stay.
    fallback.m_hEngine = 0x4EC0;
    EXPECT_EQ(Engine_RecordStop(&fallback), 0);
    EXPECT_EQ(fallback.m_hEngine, 0x4EC0u);
}

}  // namespace engine_wrappers_test
