// Sound, video and picture files for tests that play, measure or read media.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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

// A raw AMR-NB file of `ms` milliseconds (20 ms a frame) at 12.2 kbit/s:
// frames of zero bits, which decode to a low hum.
inline std::string AmrClip(int ms)
{
    std::string file = "#!AMR\n";
    for (int frame = 0; frame < ms / 20; ++frame) {
        file.push_back('\x3C');  // 12.2 kbit/s, quality bit set
        file.append(31, '\0');
    }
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

// The bytes of a file the host program writes at a temporary path it is
// given; empty when the program failed.
template <typename Make>
std::string MadeFile(const std::string &name, Make make)
{
    static std::atomic<int> made{0};
    const std::string path = std::filesystem::temp_directory_path() /
                             ("test-" + std::to_string(getpid()) + "-" + std::to_string(++made) + "-" + name);
    std::string bytes;
    if (make(path)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        bytes = out.str();
    }
    std::filesystem::remove(path);
    return bytes;
}

// The camera tags of an exiftool-made picture, as exiftool's arguments with
// values as numbers (-n).
constexpr char kCameraTags[] =
    "-Make=Abc -Model='Test Model 9' -Software='tessaly test' -ImageDescription='a red square' -Copyright=nobody "
    "-ModifyDate='2024:05:06 10:11:12' -DateTimeOriginal='2024:05:06 07:08:09' -CreateDate='2024:05:06 07:08:10' "
    "-XResolution=72 -YResolution=72 -ResolutionUnit=2 -Orientation=6 -ExposureTime=0.008 -FNumber=2.8 "
    "-ISO='100 200' -ExposureProgram=2 -ShutterSpeedValue=0.008 -ApertureValue=2.8 -BrightnessValue=-1.5 "
    "-ExposureCompensation=-0.6666667 -MaxApertureValue=2.8 -SubjectDistance=1.5 -MeteringMode=5 -LightSource=17 "
    "-EXIF:Flash=1 -FocalLength=4.5 -CompressedBitsPerPixel=2 -ExposureIndex=100 -ColorSpace=1 -ExifImageWidth=8 "
    "-ExifImageHeight=8 -UserComment='hello comment'";

// An 8 x 8 red JPEG made by ImageMagick, then given EXIF by exiftool in one
// byte order ("II" or "MM") with tags given as its arguments.
inline std::string ExifToolJpeg(const std::string &byteOrder, const std::string &tags = kCameraTags)
{
    const std::string bytes = MadeFile("exif.jpg", [&](const std::string &path) {
        return std::system(("/usr/bin/convert -size 8x8 xc:red '" + path + "' && exiftool -q -overwrite_original -n " +
                            "-ExifByteOrder=" + byteOrder + " " + tags + " '" + path + "' >/dev/null 2>&1")
                               .c_str()) == 0;
    });
    EXPECT_FALSE(bytes.empty()) << "exiftool " << byteOrder;
    return bytes;
}
