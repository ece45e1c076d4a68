// The voice recorder over the current form, driven as a person drives it
// (its buttons, another application taking the screen, the screen turning)
// while the driven clock runs the engine's recorder and player over a 440 Hz
// microphone and the device's speaker: the states and the button's text,
// the recorded file and the bar's totals, the size limit, the end of a clip,
// keeping and dropping, the keep-awake timer, refused recordings and
// damaged clips, the close request, where it stands, and screenshots.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../read/viewers/ViewerFixtures.h"
#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "forms/picker/RecorderDlg.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "media/MediaEngine.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/AudioSignals.h"
#include "support/ScreenPixels.h"

namespace recorder_dlg_test {

// The sizes give the tests exact byte counts for a recording: a frame holds 20 ms of sound, so a
// second is 50 frames, or 1600 bytes, and a two-second file is 6 + 100 * 32 = 3206 bytes.
constexpr int kAmrHeader = 6;
constexpr int kAmrFrame = 32;
// The microphone of bitmap 171 (tools/make_forms_art.py).
constexpr COLORREF kMicrophone = RGB(70, 90, 150);

// Narrows each UTF-16 unit to one char, which keeps the text only if it is plain ASCII. Host()
// relies on that for the clip's path.
std::string Ascii(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

class Recorder : public FormDialogTest {
protected:
    // The clock is put under the test's control before any dialog opens, so time passes only as
    // the steps ask for it. Record type 1 is set here for every test; the time mode test changes
    // it for a while and puts it back.
    void SetUp() override
    {
        FormDialogTest::SetUp();
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
        const std::vector<int16_t> microphone = Tone(440, 30000);
        Test_SetMicrophone(microphone.data(), microphone.size());
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
        CString folder;
        ASSERT_TRUE(Path_GetContentTempFolder(&folder));
        m_file = std::u16string(folder) + u"clip.amr";
    }
    // The audio instance goes first, and what it leaves in the queue is run before the fixture
    // underneath is taken down. The hidden module and the missing microphone are undone here as
    // well as in the tests, because a failed ASSERT leaves a test before its own undoing. The
    // global object outlasts the form and is destroyed last.
    void TearDown() override
    {
        QVR_Global::UninitAudioInstance();
        Auto_RunUntilIdle();
        Test_HideModule(nullptr);
        Test_SetMicrophonePresent(true);
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
    }

    // The dialog of our own, so that the steps can look into it; its
    // result.
    int Run(CRecorderDlg &dialog, std::vector<Step> steps, int limit = 100000, HWND opener = nullptr)
    {
        // These fields are filled by hand because DoModal is called directly here, without
        // RecorderDlg_Run. They must be set before the dialog opens.
        dialog.m_strFile = m_file.c_str();
        dialog.m_nSizeLimit = limit;
        dialog.m_nRecordFormat = 1;
        dialog.m_hModule = Res_GetStringModule();
        dialog.m_hOpener = opener ? opener : Form();
        // Queued before DoModal, which does not return until one of the steps has ended the
        // dialog.
        Steps(std::move(steps));
        return dialog.DoModal(Res_GetStringModule(), IDD_RECORDER, Form());
    }

    // Moves the clock in slices of at most 100 ms rather than in one jump, so timers, recorder and
    // player take turns as time goes by. For 250 the slices are 100, 100 and 50; zero or less
    // moves nothing.
    static void Advance(int ms)
    {
        for (; ms > 0; ms -= 100)
            Auto_AdvanceClock(std::min(ms, 100));
    }
    // Presses the main button and leaves the dialog open, so the effect of the press is what the
    // next step in the list sees.
    static AUTO_ANSWER Main(const AUTO_MODAL &modal)
    {
        EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_RECORDER_MAIN)));
        return Wait();
    }
    static std::u16string MainText(const AUTO_MODAL &modal)
    {
        return Auto_GetText(GetDlgItem(modal.hwnd, IDC_RECORDER_MAIN));
    }
    static bool DoneEnabled(const AUTO_MODAL &modal)
    {
        return IsWindowEnabled(GetDlgItem(modal.hwnd, IDC_RECORDER_DONE));
    }
    // A running count, never set back here, so the tests compare two readings and use the
    // difference.
    static int Idles() { return int(Test_GetIdleTimerResets().count); }
    std::string Host() const { return device.Host(Ascii(m_file)); }
    bool FileThere() const { return std::filesystem::exists(Host()); }
    // A missing file counts as 0 bytes, since file_size would throw for it. An expected size of 0
    // therefore also covers a clip that has been dropped.
    uintmax_t FileSize() const { return FileThere() ? std::filesystem::file_size(Host()) : 0; }
    // GetModuleHandleW neither loads the module nor takes a reference to it, so asking does not
    // keep the encoder in memory.
    static bool AmrEncoderLoaded() { return GetModuleHandleW(u"amr.enc") != nullptr; }

    std::u16string m_file;
};

// Each way into and out of each state, with the main button's text in
// every state and Done's.
TEST_F(Recorder, EachEventMovesTheStateAndTheButtonSaysWhatComesNext)
{
    using Event = std::function<void(HWND)>;
    // Shared between the event that opens the other application's window and the later step that
    // closes it. It goes back to null after closing, so the following cases do not close a window
    // that is gone.
    HWND foreign = nullptr;
    const Event main = [](HWND dialog) { EXPECT_TRUE(Auto_Click(GetDlgItem(dialog, IDC_RECORDER_MAIN))); };
    const Event deactivate = [&](HWND) {
        foreign = Auto_ShowForeignWindow(u"Call");
        EXPECT_TRUE(foreign);
    };
    const Event cancelMode = [](HWND dialog) { SendMessageW(dialog, WM_CANCELMODE, 0, 0); };
    const Event turn = [](HWND) { Auto_Rotate(); };
    // Posted, not sent: the dialog handles it from its message loop after the step has returned.
    // Cancel mode above is sent and so has been handled before the step goes on.
    const Event limit = [](HWND dialog) { PostMessageW(dialog, WM_MMS_RECORD_DONE, 0, 0); };
    // The clip is one second long and 300 ms of it have been played when this runs, so another
    // 1500 ms goes well past its end.
    const Event endOfClip = [](HWND) { Advance(1500); };
    struct Case {
        const char *what;
        int from;
        Event event;
    };
    // Each event is expected to act just as the button does: from recording they all lead to
    // recorded, from playing they all lead to stopped. The from field also decides how many steps
    // the case has and in which of them the event takes place.
    const Case cases[] = {
        {"recording: the button", RECORDER_STATE_RECORDING, main},
        {"recording: the limit", RECORDER_STATE_RECORDING, limit},
        {"recording: another application", RECORDER_STATE_RECORDING, deactivate},
        {"recording: cancel mode", RECORDER_STATE_RECORDING, cancelMode},
        {"recording: the screen turns", RECORDER_STATE_RECORDING, turn},
        {"playing: the button", RECORDER_STATE_PLAYING, main},
        {"playing: another application", RECORDER_STATE_PLAYING, deactivate},
        {"playing: cancel mode", RECORDER_STATE_PLAYING, cancelMode},
        {"playing: the screen turns", RECORDER_STATE_PLAYING, turn},
        {"playing: the end of the clip", RECORDER_STATE_PLAYING, endOfClip},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A case that turns the screen leaves it turned, so every case begins by putting screen
        // and form back to 240 x 320.
        Auto_SetScreen(240, 320, 96);
        MoveWindow(Form(), 0, 0, 240, 320, TRUE);
        CRecorderDlg dialog;
        std::vector<int> states;
        std::vector<std::u16string> texts;
        std::vector<bool> done;
        // Called at the start of a step, before the step does anything, so entry i holds what step
        // i - 1 led to. The three lists grow together and share their indexes.
        auto seen = [&](const AUTO_MODAL &modal) {
            states.push_back(dialog.GetState());
            texts.push_back(MainText(modal));
            done.push_back(DoneEnabled(modal));
        };
        std::vector<Step> steps = {
            [&](const AUTO_MODAL &modal) {
                seen(modal);
                return Main(modal);
            },
            [&](const AUTO_MODAL &modal) {
                seen(modal);
                Advance(1000);
                // In a recording case the event takes the place of the press that would stop the
                // recording. In a playing case the recording is stopped with the button, and the
                // event waits for the playing step added below.
                if (c.from == RECORDER_STATE_RECORDING)
                    c.event(modal.hwnd);
                else
                    EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_RECORDER_MAIN)));
                return Wait();
            },
        };
        if (c.from == RECORDER_STATE_PLAYING) {
            steps.push_back([&](const AUTO_MODAL &modal) {
                seen(modal);
                return Main(modal);
            });
            steps.push_back([&](const AUTO_MODAL &modal) {
                seen(modal);
                Advance(300);
                c.event(modal.hwnd);
                return Wait();
            });
        }
        steps.push_back([&](const AUTO_MODAL &modal) {
            // The other window is closed before the state is read and the button is pressed, so
            // the dialog can be worked again. Closing it must not set the sound going by itself:
            // the state read next is still expected to be a stopped one.
            if (foreign) {
                EXPECT_TRUE(Auto_CloseForeignWindow(foreign));
                foreign = nullptr;
            }
            seen(modal);
            return Main(modal);
        });
        // Cancel comes while the clip is playing, so the check at the end of the case also shows
        // that a clip in use can be dropped.
        steps.push_back([&](const AUTO_MODAL &modal) {
            seen(modal);
            return Press(IDCANCEL);
        });
        EXPECT_EQ(Run(dialog, steps), IDCANCEL);

        // One entry for each step. A recording case has four, ready, recording, recorded and
        // playing; a playing case has six, with playing and stopped before the last playing.
        std::vector<int> expected = {RECORDER_STATE_READY, RECORDER_STATE_RECORDING, RECORDER_STATE_RECORDED};
        if (c.from == RECORDER_STATE_PLAYING)
            expected = {RECORDER_STATE_READY, RECORDER_STATE_RECORDING, RECORDER_STATE_RECORDED,
                        RECORDER_STATE_PLAYING, RECORDER_STATE_STOPPED};
        expected.push_back(RECORDER_STATE_PLAYING);
        EXPECT_EQ(states, expected);
        // Ends the test if a step did not run, because the loop below indexes texts and done by
        // the expected length.
        ASSERT_EQ(texts.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const bool stop = expected[i] == RECORDER_STATE_RECORDING || expected[i] == RECORDER_STATE_PLAYING;
            EXPECT_EQ(texts[i], expected[i] == RECORDER_STATE_READY ? u"Record" : stop ? u"Stop" : u"Play") << i;
            // Done waits for the first stop and stays from then on.
            EXPECT_EQ(done[i], i >= 2) << i;
        }
        EXPECT_FALSE(FileThere()) << "cancel drops the clip";
    }
}

TEST_F(Recorder, TwoSecondsMakeAnAmrFileOfTheMicrophoneAndTheBarFollows)
{
    CRecorderDlg dialog;
    // The limit is 6 + 320000 = 320006 bytes, far more than two seconds need. Before recording the
    // bar's total is 320006 * 5 / 800, which is 2000 in whole numbers; during recording it is
    // 10000 frames of 20 ms, or 200000.
    const int limit = kAmrHeader + 10000 * kAmrFrame;
    int totalBefore = 0, totalRecording = 0, positionRecording = 0, totalAfter = 0;
    std::u16string elapsedText, totalText;
    EXPECT_EQ(Run(dialog,
                  {
                      [&](const AUTO_MODAL &modal) {
                          totalBefore = dialog.m_pTimeBar->m_total;
                          return Main(modal);
                      },
                      [&](const AUTO_MODAL &) {
                          // Two separate seconds, so the bar can be read halfway through, while
                          // the recording is still going on.
                          Advance(1000);
                          totalRecording = dialog.m_pTimeBar->m_total;
                          positionRecording = dialog.m_pTimeBar->m_position;
                          Advance(1000);
                          return Wait();
                      },
                      [&](const AUTO_MODAL &modal) { return Main(modal); },
                      [&](const AUTO_MODAL &) {
                          // Read after the stop: the total has shrunk from the limit to the clip's
                          // own 2000 ms, and the elapsed time is back at zero for playing.
                          totalAfter = dialog.m_pTimeBar->m_total;
                          elapsedText = std::u16string(dialog.m_pTimeBar->ElapsedText());
                          totalText = std::u16string(dialog.m_pTimeBar->TotalText());
                          return Press(IDC_RECORDER_DONE);
                      },
                  },
                  limit),
              1);
    // The estimate for the limit, then the time the engine says the limit
    // allows, then the clip's own length.
    EXPECT_EQ(totalBefore, limit * 5 / 800);
    EXPECT_EQ(totalRecording, (limit - kAmrHeader) / kAmrFrame * 20);
    EXPECT_EQ(positionRecording, 1000);
    EXPECT_EQ(totalAfter, 2000);
    EXPECT_EQ(elapsedText, u"00:00");
    EXPECT_EQ(totalText, u"00:02");

    // Two seconds are 100 frames of 20 ms. The test stops here on a wrong size, since the checks
    // below decode this same file.
    ASSERT_EQ(FileSize(), uintmax_t(kAmrHeader + 100 * kAmrFrame));
    // Read by ffprobe, a program outside the engine, so a mistake shared by the engine's recorder
    // and player would still show. The path stands in single quotes and must not contain one.
    EXPECT_EQ(HostOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
                         "default=noprint_wrappers=1 '" + Host() + "'"),
              "codec_name=amr_nb\nsample_rate=8000\nchannels=1\n");
    std::vector<int16_t> decoded = DecodedSamples(Host());
    // Two seconds at 8000 samples a second.
    ASSERT_EQ(decoded.size(), 16000u);
    // The encoder settles over its first frames.
    decoded.erase(decoded.begin(), decoded.begin() + 1600);
    EXPECT_NEAR(StrongestFrequency(decoded), 440, 20);
}

TEST_F(Recorder, TheLimitStopsAsTheButtonAndTheEndOfPlayLeavesTheBarFull)
{
    CRecorderDlg dialog;
    // 50 frames make a second and a file of 6 + 1600 = 1606 bytes, so the recording reaches its
    // limit halfway through the two seconds the next step lets pass.
    const int limit = kAmrHeader + 50 * kAmrFrame;
    std::vector<int> states;
    int position = -1, total = -1;
    EXPECT_EQ(Run(dialog,
                  {
                      [&](const AUTO_MODAL &modal) { return Main(modal); },
                      [&](const AUTO_MODAL &modal) {
                          // No press ends this recording. By the time the state is read the limit
                          // has done so, and the press that follows therefore starts playing.
                          Advance(2000);
                          states.push_back(dialog.GetState());
                          return Main(modal);
                      },
                      [&](const AUTO_MODAL &) {
                          states.push_back(dialog.GetState());
                          // The clip lasts 1000 ms, so it ends within this stretch. The bar is
                          // read at once, before the next press starts the clip again and moves
                          // it.
                          Advance(1500);
                          states.push_back(dialog.GetState());
                          position = dialog.m_pTimeBar->m_position;
                          total = dialog.m_pTimeBar->m_total;
                          return Wait();
                      },
                      [&](const AUTO_MODAL &modal) { return Main(modal); },
                      [&](const AUTO_MODAL &) {
                          states.push_back(dialog.GetState());
                          Advance(1500);
                          states.push_back(dialog.GetState());
                          return Press(IDC_RECORDER_DONE);
                      },
                  },
                  limit),
              1);
    // The limit stopped it; each press then plays the clip to its end.
    EXPECT_EQ(states, (std::vector<int>{RECORDER_STATE_RECORDED, RECORDER_STATE_PLAYING, RECORDER_STATE_STOPPED,
                                        RECORDER_STATE_PLAYING, RECORDER_STATE_STOPPED}));
    EXPECT_EQ(FileSize(), uintmax_t(limit));
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(position, total) << "the bar full at the end";
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    // One take for each time the clip was played. The second has 8000 samples, a full second, so
    // playing again starts from the beginning and not from where the first ended.
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[1].samples.size(), 8000u);
}

TEST_F(Recorder, CancelDropsTheClipAndDoneKeepsIt)
{
    // This goes through RecorderDlg_Run, the way a form opens the recorder, so its TRUE or FALSE
    // is checked together with what is left on disk.
    for (const int button : {IDCANCEL, IDC_RECORDER_DONE}) {
        SCOPED_TRACE(button);
        Steps({
            [&](const AUTO_MODAL &modal) { return Main(modal); },
            [&](const AUTO_MODAL &modal) {
                Advance(600);
                return Main(modal);
            },
            [&](const AUTO_MODAL &) { return Press(button); },
        });
        const BOOL kept = RecorderDlg_Run(m_file.c_str(), Form(), Res_GetStringModule(), 100000, 1);
        EXPECT_EQ(kept, button == IDC_RECORDER_DONE);
        // 600 ms are 30 frames, so the kept file has 6 + 960 = 966 bytes.
        EXPECT_EQ(FileSize(), button == IDCANCEL ? 0u : uintmax_t(kAmrHeader + 30 * kAmrFrame));
        // Clears the answers of this round before the next one queues its own.
        Auto_ClearResponders();
    }
    // Told the form it opened and went, each time.
    EXPECT_EQ(FormEvents().size(), 4u);
}

TEST_F(Recorder, TheTimeModeCountsOnlyForQcelpWithTheNewEncoder)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_USE_NEW_QCELP_ENCODER, 1, TRUE));
    for (const DWORD recordType : {1u, 0u}) {
        SCOPED_TRACE(recordType);
        CRecorderDlg dialog;
        // Stays at -1 if the step that reads the bar never runs, which neither expected value
        // would match.
        int mode = -1;
        Run(dialog, {
                        [&](const AUTO_MODAL &modal) { return Main(modal); },
                        [&](const AUTO_MODAL &modal) {
                            // The dialog records AMR whatever the setting says.
                            EXPECT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, recordType, TRUE));
                            // Posted while the recording is running, so it is handled only after
                            // this step; the next step is the one to read the bar. With record
                            // type 1 the message leaves the bar's single time at 0, with type 0 it
                            // sets it to 7000.
                            PostMessageW(modal.hwnd, WM_MMS_RECORD_TIME_MODE, 7000, 0);
                            return Wait();
                        },
                        [&](const AUTO_MODAL &) {
                            mode = dialog.m_pTimeBar->m_singleTime;
                            return Press(IDCANCEL);
                        },
                    });
        EXPECT_EQ(mode, recordType ? 0 : 7000);
        // Back to the fixture's value, so the next round starts its recording under the same
        // setting as the first.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
    }
}

TEST_F(Recorder, TheDeviceIsKeptAwakeOnlyWhileRecordingOrPlaying)
{
    CRecorderDlg dialog;
    std::vector<int> idles;
    // Counts only the resets that fall within the given stretch, by taking the running count
    // before and after it.
    auto count = [&](int ms) {
        const int before = Idles();
        Advance(ms);
        idles.push_back(Idles() - before);
    };
    Run(dialog, {
                    [&](const AUTO_MODAL &modal) {
                        count(11000);
                        return Main(modal);
                    },
                    [&](const AUTO_MODAL &modal) {
                        // The results fit one reset every five seconds: two in these 10.5 seconds,
                        // one in the 6 seconds of playing. The recording also has to be this long
                        // so that the clip is still playing when those 6 seconds are over, and it
                        // stays far below the size limit of about 62 seconds.
                        count(10500);
                        return Main(modal);
                    },
                    [&](const AUTO_MODAL &modal) {
                        count(11000);
                        return Main(modal);
                    },
                    [&](const AUTO_MODAL &modal) {
                        count(6000);
                        return Main(modal);
                    },
                    [&](const AUTO_MODAL &) {
                        count(11000);
                        return Press(IDC_RECORDER_DONE);
                    },
                });
    // Ready, recording, recorded, playing, stopped.
    EXPECT_EQ(idles, (std::vector<int>{0, 2, 0, 1, 0}));
    // The dialog object outlives its window here, so its timer can be checked after closing: no id
    // is left.
    EXPECT_EQ(dialog.m_nTimerId, 0u);
}

// A recording the engine refuses leaves the dialog ready for another try
// and nothing keeping the device awake; the engine's record instance goes
// with each recording; a clip that no longer plays leaves it stopped.
TEST_F(Recorder, RefusalsAndDamagedClipsLeaveNothingRunning)
{
    {
        SCOPED_TRACE("no microphone, then one");
        Test_SetMicrophonePresent(false);
        CRecorderDlg dialog;
        int stateRefused = -1, idlesRefused = -1, stateAgain = -1;
        std::u16string text;
        Run(dialog, {
                        [&](const AUTO_MODAL &modal) { return Main(modal); },
                        [&](const AUTO_MODAL &modal) {
                            stateRefused = dialog.GetState();
                            text = MainText(modal);
                            const int before = Idles();
                            Advance(11000);
                            idlesRefused = Idles() - before;
                            // The microphone returns while the same dialog is still open, so the
                            // second press shows that the refusal has not spoilt the dialog for
                            // later use.
                            Test_SetMicrophonePresent(true);
                            return Main(modal);
                        },
                        [&](const AUTO_MODAL &modal) {
                            stateAgain = dialog.GetState();
                            Advance(1000);
                            return Main(modal);
                        },
                        [&](const AUTO_MODAL &) {
                            // Stopped: the engine's record instance went
                            // with the recording, and its encoder with it.
                            EXPECT_FALSE(AmrEncoderLoaded());
                            return Press(IDC_RECORDER_DONE);
                        },
                    });
        EXPECT_EQ(stateRefused, RECORDER_STATE_READY);
        EXPECT_EQ(text, u"Record");
        EXPECT_EQ(idlesRefused, 0);
        EXPECT_EQ(stateAgain, RECORDER_STATE_RECORDING);
        // One second, 50 frames, 1606 bytes: the refused attempt has added nothing to the file.
        EXPECT_EQ(FileSize(), uintmax_t(kAmrHeader + 50 * kAmrFrame));
    }
    {
        SCOPED_TRACE("no encoder");
        // The block above kept its clip under the same name. It is removed so that a file found at
        // the end could only come from this refused recording.
        std::filesystem::remove(Host());
        Test_HideModule(u"amr.enc");
        CRecorderDlg dialog;
        int state = -1;
        Run(dialog, {
                        [&](const AUTO_MODAL &modal) { return Main(modal); },
                        [&](const AUTO_MODAL &) {
                            state = dialog.GetState();
                            Advance(6000);
                            return Press(IDCANCEL);
                        },
                    });
        EXPECT_EQ(state, RECORDER_STATE_READY);
        EXPECT_EQ(dialog.m_pRecorder, nullptr);
        EXPECT_FALSE(FileThere());
        // The next block needs the encoder again to record the clip it damages.
        Test_HideModule(nullptr);
    }
    {
        SCOPED_TRACE("a damaged clip");
        CRecorderDlg dialog;
        int state = -1, idles = -1;
        std::u16string text;
        Run(dialog, {
                        [&](const AUTO_MODAL &modal) { return Main(modal); },
                        [&](const AUTO_MODAL &modal) {
                            Advance(1000);
                            return Main(modal);
                        },
                        [&](const AUTO_MODAL &modal) { return Main(modal); },
                        [&](const AUTO_MODAL &modal) { return Main(modal); },
                        [&](const AUTO_MODAL &modal) {
                            // By now the clip has been recorded, stopped, played and stopped
                            // again, so it was playable once and only its contents change from
                            // here.
                            EXPECT_EQ(dialog.GetState(), RECORDER_STATE_STOPPED);
                            // Replaces the whole clip with plain text that has no AMR header. The
                            // stream is a temporary and closes at the end of this statement, so
                            // the text is in the file before the press tries to play it.
                            std::ofstream(Host(), std::ios::binary | std::ios::trunc) << "no sound at all";
                            return Main(modal);
                        },
                        [&](const AUTO_MODAL &modal) {
                            state = dialog.GetState();
                            text = MainText(modal);
                            const int before = Idles();
                            Advance(11000);
                            idles = Idles() - before;
                            return Press(IDC_RECORDER_DONE);
                        },
                    });
        EXPECT_EQ(state, RECORDER_STATE_STOPPED);
        EXPECT_EQ(text, u"Play");
        EXPECT_EQ(idles, 0);
    }
}

TEST_F(Recorder, TheCloseRequestEndsARecording)
{
    int idles = -1;
    Steps({
        [&](const AUTO_MODAL &modal) { return Main(modal); },
        [&](const AUTO_MODAL &modal) {
            Advance(600);
            // Sent in the middle of a recording, with no press to stop it first. The dialog has to
            // end the recording on its own, and the call returns FALSE as it does after cancel.
            SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
            return Wait();
        },
    });
    EXPECT_FALSE(RecorderDlg_Run(m_file.c_str(), Form(), Res_GetStringModule(), 100000, 1));
    EXPECT_FALSE(AmrEncoderLoaded()) << "the recording stopped with the dialog";
    const int before = Idles();
    Advance(11000);
    idles = Idles() - before;
    EXPECT_EQ(idles, 0);
    EXPECT_EQ(FormEvents().size(), 2u);
    // The count of open modal dialogs is back at zero, so closing by request undoes what opening
    // added, just as a button would.
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

// On the window it was opened from's top-level window, whatever small
// child opened it: a toolbar along a picker's bottom edge.
TEST_F(Recorder, ItStandsCentredOnTheOpenersTopLevelWindow)
{
    // A popup owned by the form, so it is a top-level window itself and the search upwards from
    // the strip ends here, not at the form.
    HWND picker = CreateWindowExW(0, u"TestFormWnd", u"Picker", WS_POPUP | WS_VISIBLE, 0, 60, 240, 200, Form(),
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(picker);
    // Fills the last 24 rows of the picker, 176 to 200. On the screen its middle is at 60 + 176 +
    // 12 = 248, while the picker's is at 60 + 100 = 160, so a dialog centred on the strip would
    // stand clearly lower.
    HWND strip = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 176, 240, 24, picker, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(strip);
    RECT place{};
    Steps({[&](const AUTO_MODAL &modal) {
        place = Auto_GetRect(modal.hwnd);
        return Press(IDCANCEL);
    }});
    EXPECT_FALSE(RecorderDlg_Run(m_file.c_str(), strip, Res_GetStringModule(), 100000, 1));
    const int width = place.right - place.left, height = place.bottom - place.top;
    EXPECT_EQ(place.left, (240 - width) / 2);
    EXPECT_EQ(place.top, 60 + (200 - height) / 2);
    EXPECT_GE(place.top, 0);
    // Takes the strip with it, as its child.
    DestroyWindow(picker);
}

// Ready, recording (the microphone, the bar filling) and recorded, at both
// orientations.
TEST_F(Recorder, Screenshots)
{
    for (const SIZE screen : {SIZE{240, 320}, SIZE{320, 240}}) {
        Auto_SetScreen(screen.cx, screen.cy, 96);
        g_nDpiX = g_nDpiY = 0;
        MoveWindow(Form(), 0, 0, screen.cx, screen.cy, TRUE);
        SCOPED_TRACE(viewers::SizeName());
        // The round before ended with Done and kept its clip, so the file is removed for each
        // orientation to start without one.
        std::filesystem::remove(Host());
        CRecorderDlg dialog;
        int microphone = 0, filled = 0;
        Run(dialog, {
                        [&](const AUTO_MODAL &modal) {
                            EXPECT_EQ(viewers::SaveScreen("recorder_ready"), "PNG " + viewers::SizeName());
                            return Main(modal);
                        },
                        [&](const AUTO_MODAL &modal) {
                            // The limit given below is 150 frames, or three seconds, so the bar is
                            // a little under half full for the picture.
                            Advance(1400);
                            // Lets pending painting finish, so that both the picture and the pixel
                            // counts show the bar at its present place.
                            Auto_RunUntilIdle();
                            EXPECT_EQ(viewers::SaveScreen("recorder_recording"), "PNG " + viewers::SizeName());
                            const RECT place = Auto_GetRect(modal.hwnd);
                            microphone = CountOnScreen(kMicrophone, place);
                            // Counted within the bar's own window, so highlight colour elsewhere
                            // in the dialog cannot pass for a filled bar.
                            filled = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), Auto_GetRect(dialog.m_pTimeBar->m_hWnd));
                            // Brings the recording to two of its three seconds. Past the limit it
                            // would have stopped already, and the press would play the clip
                            // instead of stopping the recording.
                            Advance(600);
                            return Main(modal);
                        },
                        [&](const AUTO_MODAL &) {
                            Auto_RunUntilIdle();
                            EXPECT_EQ(viewers::SaveScreen("recorder_recorded"), "PNG " + viewers::SizeName());
                            return Press(IDC_RECORDER_DONE);
                        },
                    },
            kAmrHeader + 150 * kAmrFrame);
        // 24 x 32 with its background.
        EXPECT_GT(microphone, 100);
        EXPECT_GT(filled, 0);
    }
}

}  // namespace recorder_dlg_test
