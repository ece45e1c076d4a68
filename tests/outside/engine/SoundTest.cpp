#include <string>

#include "EngineFixtures.h"

namespace {

std::u16string DevicePath(const std::string &name) {
    return u"\\My Documents\\" + std::u16string(name.begin(), name.end());
}

class SoundTest : public DeviceTest {
protected:
    std::u16string Put(const std::string &name, const std::string &bytes) {
        device.WriteFile("My Documents/" + name, bytes);
        return DevicePath(name);
    }

    const EngineLibrary &library = EngineLibrary::Shared();
};

struct SoundCase {
    const char *name;
    int expectedMs;
    int toleranceMs;
};

TEST_F(SoundTest, DurationsOfEachKindAgreeBetweenMeasureAndLoad) {
    ASSERT_TRUE(library.Loaded());
    // Raw AAC keeps no record of its encoder's priming frame (64 ms at
    // 16 kHz), so its decoded length includes it.
    const SoundCase cases[] = {
        {"one_second.amr", 1000, 0},    {"sound.3gp", 1000, 20},          {"two_seconds.mp3", 2000, 30},
        {"one_and_a_half.wav", 1500, 0}, {"three_seconds.aac", 3000, 80},
    };
    EngineInstance engine(library, false, ENGINE_CALLBACKS{});
    for (const SoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string path = Put(c.name, MediaFixtures::Bytes(c.name));
        int measured = engine.Duration(path.c_str());
        EXPECT_NEAR(measured, c.expectedMs, c.toleranceMs);
        EXPECT_EQ(engine.Load(path.c_str()), measured);
        EXPECT_EQ(engine.Unload(), 1);
    }
}

TEST_F(SoundTest, MidiFollowsItsTempoMap) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, false, ENGINE_CALLBACKS{});
    // Four quarters at 120 bpm, then four at 60 bpm: 2 s + 4 s.
    std::u16string path = Put("tune.mid", MakeMidi(4, 1000000, 96));
    EXPECT_EQ(engine.Duration(path.c_str()), 6000);
    EXPECT_EQ(engine.Load(path.c_str()), 6000);
    // Three quarters at 120 bpm, three at 240 bpm: 1.5 s + 0.75 s.
    path = Put("fast.mid", MakeMidi(3, 250000, 480));
    EXPECT_EQ(engine.Duration(path.c_str()), 2250);
}

// `count` frames of one table-of-contents byte and `bytes` bytes each.
std::string AmrFrames(int count, char toc, int bytes) {
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += toc + std::string(static_cast<size_t>(bytes), '\x11');
    return frames;
}

TEST_F(SoundTest, RawAmrIsTimedByItsFrames) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, false, ENGINE_CALLBACKS{});
    const std::pair<std::string, int> cases[] = {
        // 12.2 kbit/s speech, then frames that carry no data.
        {"#!AMR\n" + AmrFrames(10, '\x3C', 31) + AmrFrames(5, '\x7C', 0), 300},
        // Wide-band 23.85 kbit/s frames.
        {"#!AMR-WB\n" + AmrFrames(25, '\x44', 60), 500},
        // A reserved frame type is no valid file.
        {"#!AMR\n" + AmrFrames(3, '\x3C', 31) + AmrFrames(1, '\x64', 0), -1},
    };
    int n = 0;
    for (const auto &[bytes, expected] : cases) {
        std::u16string path = Put("raw" + std::to_string(n++) + ".amr", bytes);
        EXPECT_EQ(engine.Duration(path.c_str()), expected) << n;
    }
}

TEST_F(SoundTest, UnreadableSoundsFail) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, false, ENGINE_CALLBACKS{});
    std::string amr = MakeAmrSecond();
    std::string midi = MakeMidi(4, 500000, 96);
    const std::pair<const char *, std::string> cases[] = {
        {"notes.amr", "This is a plain text file, not a sound at all.\r\n"},
        {"cut.amr", amr.substr(0, amr.size() - 10)},
        {"cut.mid", midi.substr(0, midi.size() - 5)},
        {"empty.mp3", ""},
        {"noise.wav", std::string(4000, '\x55')},
        // Play lists and concatenation scripts would make FFmpeg open the
        // files they name; neither format is accepted.
        {"list.mp3", "#EXTM3U\n#EXTINF:1.0,\na.amr\n"},
        {"script.aac", "ffconcat version 1.0\nfile a.amr\n"},
    };
    Put("a.amr", amr);
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::u16string path = Put(name, bytes);
        EXPECT_EQ(engine.Duration(path.c_str()), -1);
        EXPECT_EQ(engine.Load(path.c_str()), 0);
    }
    EXPECT_EQ(engine.Duration(u"\\My Documents\\missing.amr"), -1);
}

TEST_F(SoundTest, LoadingReplacesTheLoadedSound) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, false, ENGINE_CALLBACKS{});
    std::u16string first = Put("a.amr", MakeAmrSecond());
    std::u16string second = Put("b.wav", MediaFixtures::Bytes("one_and_a_half.wav"));
    EXPECT_EQ(engine.Load(first.c_str()), 1000);
    EXPECT_EQ(engine.Load(second.c_str()), 1500);
    // A failed load leaves nothing loaded, and unloading twice is harmless.
    EXPECT_EQ(engine.Load(u"\\My Documents\\missing.amr"), 0);
    EXPECT_EQ(engine.Unload(), 1);
    EXPECT_EQ(engine.Unload(), 1);
}

TEST_F(SoundTest, EngineTypeNeedsNoInstance) {
    ASSERT_TRUE(library.Loaded());
    auto type = library.Entry<int (*)()>(u"Audio_GetEngineType");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type(), 6);
}

}  // namespace
