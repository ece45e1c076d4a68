/*
 * Checks how the engine treats a sound that the host's callbacks report as protected. The fixture
 * writes the sound and fills the callback table; each test then marks the file's rights, creates
 * an instance with that table and asks it for a duration or a load. The callbacks answer from and
 * record into one global, which is reset before each test.
 */
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "platform/testing.h"

namespace {

// What the rights callbacks saw and answer.
struct DrmAnswers {
    BOOL canUse = TRUE;
    std::vector<int> uses;
};
// Global because the callbacks are plain functions with no context argument.
DrmAnswers g_answers;

int Protected(LPCWSTR, BOOL, HWND) {
    return 1;
}

BOOL CanUse(LPCWSTR) {
    return g_answers.canUse;
}

void FillOptions(DRM_OPEN_OPTIONS *options, LPCWSTR, int use) {
    g_answers.uses.push_back(use);
    *options = {FALSE, nullptr, 1};
}

class DrmTest : public DeviceTest {
protected:
    void SetUp() override {
        g_answers = DrmAnswers();
        callbacks.pfnDrmCheckFile = Protected;
        callbacks.pfnDrmCanUse = CanUse;
        callbacks.pfnDrmOpenOptions = FillOptions;
        device.WriteFile("My Documents/locked.amr", MakeAmrSecond());
    }

    const EngineLibrary &library = EngineLibrary::Shared();
    ENGINE_CALLBACKS callbacks = {};
    const LPCWSTR path = u"\\My Documents\\locked.amr";
};

TEST_F(DrmTest, PlayableProtectedSoundIsMeasuredWithTheRightUse) {
    ASSERT_TRUE(library.Loaded());
    Test_MarkDrmFile(path, -1, 0, 0);
    EngineInstance engine(library, false, callbacks);
    EXPECT_EQ(engine.Duration(path), 1000);
    EXPECT_EQ(engine.Load(path), 1000);
    // Measuring asks for use 1 and loading for use 0, in the order of the two calls.
    EXPECT_EQ(g_answers.uses, (std::vector<int>{1, 0}));
}

TEST_F(DrmTest, ProtectedSoundWithoutPlayRightsIsRefused) {
    ASSERT_TRUE(library.Loaded());
    Test_MarkDrmFile(path, 0, -1, -1);
    EngineInstance engine(library, false, callbacks);
    EXPECT_EQ(engine.Duration(path), -1);
    EXPECT_EQ(engine.Load(path), 0);
}

TEST_F(DrmTest, RefusedWhenTheRightsCallbackSaysNo) {
    ASSERT_TRUE(library.Loaded());
    Test_MarkDrmFile(path, -1, -1, -1);
    g_answers.canUse = FALSE;
    EngineInstance engine(library, false, callbacks);
    EXPECT_EQ(engine.Duration(path), -1);
    // The refusal comes before any options are asked for.
    EXPECT_TRUE(g_answers.uses.empty());
}

}  // namespace
