// Sound and video files for tests that play or measure media.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A PCM WAV of `ms` milliseconds of silence, 8 kHz, 8-bit, mono.
inline std::string Wav(int ms)
{
    const uint32_t data = static_cast<uint32_t>(8 * ms);
    std::string file;
    auto put = [&file](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    file += "RIFF";
    put(36 + data, 4);
    file += "WAVEfmt ";
    put(16, 4);
    put(1, 2);      // PCM
    put(1, 2);      // mono
    put(8000, 4);
    put(8000, 4);   // bytes a second
    put(1, 2);      // block
    put(8, 2);      // bits
    file += "data";
    put(data, 4);
    file.append(data, '\x80');
    return file;
}

// A 176 x 144 3GP of `seconds` at 15 frames a second, made by the ffmpeg
// program; with a sound track of a 440 Hz tone (AAC, 8 kHz mono) when asked.
inline std::string Video3gp(int seconds, bool withSound = false)
{
    const std::string length = std::to_string(seconds);
    const std::string path = std::filesystem::temp_directory_path() /
                             ("test-video-" + std::to_string(getpid()) + "-" + length + (withSound ? "-sound" : "") +
                              ".3gp");
    std::string command = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=176x144:rate=15:duration=" +
                          length;
    if (withSound)
        command += " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=" + length + " -c:a aac -b:a 24k";
    command += " -c:v mpeg4 " + path + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}
