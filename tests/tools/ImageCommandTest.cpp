// tessaly image: facts of picture files, conversion between the formats and
// scaled copies, checked against ImageMagick's reading of the files written.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/settings/Settings.h"
#include "support/DecodeBombs.h"
#include "support/MediaFixtures.h"
#include "support/TestDevice.h"

namespace {

// Drives the image command on real files and checks each result twice: by the line the tool prints
// and by what ImageMagick reads back from the written file. SetUp creates a 64x48 JPEG and a
// two-frame GIF in the device's folder, Run executes one command and leaves its output in out and
// err, and the tests build further files from those. Exit code 1 marks a file or decoding failure
// and 2 a wrong command line. The decode budget test also limits the memory and measures the
// processor time of the child processes.
class ImageCommand : public DeviceTest {
protected:
    void SetUp() override
    {
        // ImageMagick does not create directories, so a file is written first to put the folder in
        // place. The empty file also serves as one that is no picture.
        device.WriteFile("My Documents/keep", "");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 gradient:red-blue " + Host("photo.jpg")).c_str()), 0);
        // The delay counts hundredths of a second, so two frames of 25 play for 500 ms. Two plain
        // colours fit a palette of one bit per pixel, hence the "1bpp" expected later.
        ASSERT_EQ(std::system(("/usr/bin/convert -delay 25 -size 8x8 xc:red xc:blue -loop 0 " + Host("anim.gif"))
                                  .c_str()),
                  0);
    }

    // The quoted host path of a file of "\My Documents".
    std::string Host(const std::string &name) const { return "'" + device.Host("My Documents/" + name) + "'"; }

    // Returns the exit code. Both strings are cleared first so that they hold only this run's
    // output. Paths contain a space, so callers quote them inside args.
    int Run(const std::string &args)
    {
        out.clear();
        err.clear();
        return RunTool(device.Root(), "tessaly image " + args, &out, &err);
    }

    // "<format> <w>x<h>" as ImageMagick reads the file.
    std::string Identify(const std::string &name)
    {
        // Prints one line per frame, so a two-frame GIF gives two lines. The error stream is
        // merged in, which makes a warning about a damaged file break the comparison.
        return HostOutput("/usr/bin/identify -format '%m %wx%h\\n' " + Host(name) + " 2>&1");
    }

    std::string out, err;
};

TEST_F(ImageCommand, InfoPrintsTypeSizeDepthAndAnimation)
{
    // Backslash and forward slash paths name the same folder here; the error below repeats the
    // path as it was typed.
    ASSERT_EQ(Run("info '\\My Documents\\photo.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 64x48 24bpp\n");
    ASSERT_EQ(Run("info '/My Documents/anim.gif'"), 0) << err;
    EXPECT_EQ(out, "GIF 8x8 1bpp frames=2 duration=500ms\n");

    // The PNG signature is complete but no valid chunk follows it, so the file looks like a PNG
    // and still cannot be read.
    device.WriteFile("My Documents/broken.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_EQ(Run("info '/My Documents/broken.png'"), 1);
    EXPECT_EQ(err, "image: cannot read /My Documents/broken.png\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(Run("info '/My Documents/missing.jpg'"), 1);
    EXPECT_EQ(Run("info '/My Documents/keep'"), 1);
}

TEST_F(ImageCommand, APlainPictureOfAnySizeOpens)
{
    // Far larger than any protected part; padding after the picture's end.
    device.WriteFile("My Documents/huge.jpg", device.ReadFile("My Documents/photo.jpg"));
    // Grows the copy to 104857600 bytes by filling with zeros after the JPEG's end. The picture is
    // still 64x48, so the size of the file must not count against it.
    std::filesystem::resize_file(device.Host("My Documents/huge.jpg"), 100u << 20);
    ASSERT_EQ(Run("info '/My Documents/huge.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 64x48 24bpp\n");
    ASSERT_EQ(Run("convert '/My Documents/huge.jpg' '/My Documents/huge.png'"), 0) << err;
    EXPECT_EQ(out, "PNG 64x48 24bpp\n");
}

TEST_F(ImageCommand, ConvertWritesTheFormatOfTheTargetName)
{
    // The extension of the target alone selects the writer, as the source is the same JPEG in each
    // row. BMP3 is ImageMagick's name for the Windows version 3 bitmap. A GIF line carries its
    // animation facts even for a still: one frame of 0 ms.
    const struct {
        const char *target;
        const char *line;
        const char *identified;
    } cases[] = {
        {"out.png", "PNG 64x48 24bpp\n", "PNG 64x48\n"},
        {"out.bmp", "BMP 64x48 24bpp\n", "BMP3 64x48\n"},
        {"out.wbmp", "WBMP 64x48 1bpp\n", "WBMP 64x48\n"},
        {"out.gif", "GIF 64x48 6bpp frames=1 duration=0ms\n", "GIF 64x48\n"},
        {"out.jpg", "JPEG 64x48 24bpp\n", "JPEG 64x48\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(Run(std::string("convert '/My Documents/photo.jpg' '/My Documents/") + c.target + "'"), 0) << err;
        EXPECT_EQ(out, c.line);
        EXPECT_EQ(Identify(c.target), c.identified);
    }
    // The quality reaches the JPEG writer.
    ASSERT_EQ(Run("convert '/My Documents/out.png' '/My Documents/low.jpg' 5"), 0) << err;
    // Both copies come from the out.png written by the loop above, so their pixels are equal
    // before encoding and only the quality can make the sizes differ.
    ASSERT_EQ(Run("convert '/My Documents/out.png' '/My Documents/high.jpg' 100"), 0) << err;
    EXPECT_LT(device.ReadFile("My Documents/low.jpg").size(), device.ReadFile("My Documents/high.jpg").size());
}

TEST_F(ImageCommand, ScaleWritesAFittedCopy)
{
    // The box is a limit, not the result: 64x48 into 32x32 takes the smaller ratio, 32/64 = 0.5,
    // and gives 32x24.
    ASSERT_EQ(Run("scale '/My Documents/photo.jpg' '/My Documents/small.jpg' 32x32"), 0) << err;
    EXPECT_EQ(out, "JPEG 32x24 24bpp\n");
    EXPECT_EQ(Identify("small.jpg"), "JPEG 32x24\n");
    // Scaling keeps both frames and their total time, and a quality argument is accepted for a GIF
    // target too. ImageMagick then reports the size once per frame.
    ASSERT_EQ(Run("scale '/My Documents/anim.gif' '/My Documents/small.gif' 4x4 70"), 0) << err;
    EXPECT_EQ(out, "GIF 4x4 1bpp frames=2 duration=500ms\n");
    EXPECT_EQ(Identify("small.gif"), "GIF 4x4\nGIF 4x4\n");
}

TEST_F(ImageCommand, FailuresExitWithTheirCodes)
{
    // Code 1 stands for a source that is missing. Code 2 covers what the arguments alone decide:
    // an unknown target extension, a quality of 0 or not a number, a zero width, text after the
    // size, a missing operand and an unknown verb.
    const struct {
        const char *args;
        int code;
    } cases[] = {
        {"scale '/My Documents/missing.jpg' '/My Documents/x.jpg' 10x10", 1},
        {"convert '/My Documents/missing.jpg' '/My Documents/x.png'", 1},
        {"convert '/My Documents/photo.jpg' '/My Documents/x.txt'", 2},
        {"convert '/My Documents/photo.jpg' '/My Documents/x.png' 0", 2},
        {"convert '/My Documents/photo.jpg' '/My Documents/x.png' high", 2},
        {"scale '/My Documents/photo.jpg' '/My Documents/x.jpg' 0x10", 2},
        {"scale '/My Documents/photo.jpg' '/My Documents/x.jpg' 10x10x", 2},
        {"info", 2},
        {"rotate '/My Documents/photo.jpg'", 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.args;
        EXPECT_NE(err, "") << c.args;
    }
    // None of the runs above may leave bytes in a target, including those whose source was fine
    // but whose arguments were refused.
    EXPECT_EQ(device.ReadFile("My Documents/x.png"), "");
    EXPECT_EQ(device.ReadFile("My Documents/x.jpg"), "");
}

// The program ends at any single allocation the size of a whole bomb, and
// the sanitizer's options are restored afterwards.
class AllocationCap {
public:
    // Changes the environment of this process, which the commands started afterwards inherit; the
    // sanitizer of the test program itself read its options at start-up. The limit is appended to
    // options already set, so those stay in force. It takes effect only in a tool built with
    // AddressSanitizer.
    AllocationCap()
    {
        const char *options = std::getenv("ASAN_OPTIONS");
        m_had = options != nullptr;
        m_before = options ? options : "";
        setenv("ASAN_OPTIONS", (m_before + ":max_allocation_size_mb=128").c_str(), 1);
    }
    ~AllocationCap()
    {
        // An unset variable and an empty one are told apart, so the environment ends exactly as it
        // was found.
        if (m_had)
            setenv("ASAN_OPTIONS", m_before.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }

private:
    bool m_had;
    std::string m_before;
};

// User and system time of the child processes waited for so far.
static double ChildrenCpuSeconds()
{
    // Children are counted only once they have ended and been waited for. A caller therefore takes
    // the value before and after complete runs and uses the difference.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(ImageCommand, PicturesOverTheDecodeBudgetAreRefusedOrReduced)
{
    ASSERT_TRUE(WriteDecodeBombs(device, "My Documents"));
    // Set after the bombs are written, so the programs that make them run without the limit, and
    // kept until the test ends.
    const AllocationCap cap;
    // The refusals are judged by the processor time the commands spent, not
    // by the clock, which a busy machine stretches without any decoding.
    const double cpuBefore = ChildrenCpuSeconds();
    // The budget is 16777216 pixels, the area of 4096x4096. A 16384x16384 picture has 268435456
    // pixels, sixteen times as many, and 10000x10000 has 100000000, about six times.
    const struct {
        const char *file;
        const char *size;
    } refused[] = {{"bomb.wbmp", "16384x16384"}, {"bomb.png", "10000x10000"}, {"bomb.bmp", "16384x16384"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.file);
        const std::string source = std::string("/My Documents/") + c.file;
        const std::string error = "image: " + source + " is too large to decode: " + c.size + " is more than " +
                                  std::to_string(16 * 1024 * 1024) + " pixels\n";
        EXPECT_EQ(Run("convert '" + source + "' '/My Documents/out.bmp'"), 1);
        EXPECT_EQ(err, error);
        // A small target does not help, because the source would have to be decoded in full before
        // it could be scaled.
        EXPECT_EQ(Run("scale '" + source + "' '/My Documents/out.bmp' 100x100"), 1);
        EXPECT_EQ(err, error);
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(device.ReadFile("My Documents/out.bmp"), "");
    // A GIF's size comes from its decoder, which refuses the file.
    EXPECT_EQ(Run("convert '/My Documents/bomb.gif' '/My Documents/out.bmp'"), 1);
    EXPECT_EQ(err, "image: cannot read /My Documents/bomb.gif\n");
    // The limit covers the seven refused runs together, two for each of the three files and one
    // for the GIF.
    EXPECT_LT(ChildrenCpuSeconds() - cpuBefore, 30.0);

    // Reading the facts needs no pixels, so the full size is printed. Converting reduces each side
    // to a quarter: 4000x4000 is 16000000 pixels and fits the budget, while half size would be
    // 64000000.
    ASSERT_EQ(Run("info '/My Documents/bomb.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 16000x16000 24bpp\n");
    ASSERT_EQ(Run("convert '/My Documents/bomb.jpg' '/My Documents/out.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 4000x4000 24bpp\n");
    EXPECT_EQ(Identify("out.jpg"), "JPEG 4000x4000\n");
}

TEST_F(ImageCommand, ExifPrintsTheRecordAndTheDetailsValues)
{
    device.WriteFile("My Documents/camera.jpg",
                     ExifToolJpeg("MM", "-Make=Abc -Model='Test Model 9' -Software='tessaly test' "
                                        "-DateTimeOriginal='2024:05:06 07:08:09' -ExposureTime=2 -FNumber=2.8 -ISO=100 "
                                        "-EXIF:Flash=16 -ColorSpace=65535 -MeteringMode=2 -LightSource=21 "
                                        "-ExposureCompensation=0 -ShutterSpeedValue=2 -UserComment='h\xC3\xA9llo'"));
    // With the setting still at its default the command stops before it prints or shows anything,
    // so this run has to come before the setting is switched on.
    EXPECT_EQ(Run("exif '/My Documents/camera.jpg' --show"), 1);
    EXPECT_EQ(err, "image: EXIF reading is switched off (setting 171 SupportEXIF is 0)\n");
    EXPECT_EQ(out, "");

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, 1, TRUE));
    ASSERT_EQ(Run("exif '/My Documents/camera.jpg'"), 0) << err;
    // The record comes first with raw values, then an empty line, then the worded details. An
    // exposure of 2 s is stored as shutter speed -log2(2) = -1, and f/2.8 as the fraction 14/5.
    // The comment's 18 bytes are an 8-byte character code and five UTF-16 characters of two bytes.
    EXPECT_EQ(out,
              "Make Abc\n"
              "Model Test Model 9\n"
              "DateTimeOriginal 2024:05:06 07:08:09\n"
              "ExifVersion 0232\n"
              "XResolution 1/1\n"
              "YResolution 1/1\n"
              "ResolutionUnit 1\n"
              "UserComment (unicode, 18 bytes)\n"
              "Flash 16\n"
              "ISOSpeedRatings 100\n"
              "LightSource 21\n"
              "ColorSpace 65535\n"
              "ShutterSpeedValue -1/1\n"
              "FNumber 14/5\n"
              "ExposureTime 2/1\n"
              "ExposureBiasValue 0/1\n"
              "MeteringMode 2\n"
              "Software tessaly test\n"
              "YCbCrPositioning 1\n"
              "ComponentsConfiguration 1 2 3 0\n"
              "FlashpixVersion 0100\n"
              "\n"
              "make: Abc\n"
              "model: Test Model 9\n"
              "software: tessaly test\n"
              "color-space: Uncalibrated\n"
              "shutter-speed: -1.00 Tv\n"
              "flash: Did not fire\n"
              "f-number: 2.80\n"
              "exposure-time: 2 s\n"
              "iso: ISO 100\n"
              "metering-mode: Centre-weighted average\n"
              "light-source: D65\n"
              "exposure-bias: 0 EV\n"
              "date-taken: 2024:05:06 07:08:09\n");

    // The dialog shows each value as the printout gives it, from its top
    // and, after the keys went down the values, at its end.
    const std::string values = out.substr(out.find("\n\nmake:") + 2);
    const std::string shots = device.Host("shots");
    ASSERT_EQ(Run("exif '/My Documents/camera.jpg' --show --screen 320x240 --screenshots '" + shots + "'"), 0) << err;
    std::string shown;
    // Turns each line of the details into the line the dialog run prints for it; "make: Abc"
    // becomes "shown make: Abc". Only text that ends in a newline is taken.
    for (size_t from = 0, end; (end = values.find('\n', from)) != std::string::npos; from = end + 1)
        shown += "shown " + values.substr(from, end + 1 - from);
    EXPECT_EQ(out.substr(out.find("shown ")), shown + "screenshot " + shots + "/exif.png 320x240\nscreenshot " + shots +
                                                  "/exif-end.png 320x240\nclosed\n");
    for (const char *name : {"exif.png", "exif-end.png"})
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + shots + "/" + name + "'"), "PNG 320x240");
    // The metric counts the pixels that differ and is written to the error stream, hence the
    // redirection. A count of 0 would mean both screenshots show the same part of the page.
    EXPECT_NE(HostOutput("/usr/bin/compare -metric AE '" + shots + "/exif.png' '" + shots + "/exif-end.png' null: 2>&1"),
              "0")
        << "the page scrolled";

    // A readable picture without a record is reported on standard output, not as an error, though
    // the exit code is still 1.
    EXPECT_EQ(Run("exif '/My Documents/photo.jpg' --show"), 1);
    EXPECT_EQ(out, "no EXIF\n");
    EXPECT_EQ(Run("exif '/My Documents/camera.jpg' --screen 320x240"), 2) << "the screen is the dialog's";
    EXPECT_EQ(Run("exif '/My Documents/missing.jpg'"), 1);
    EXPECT_EQ(err, "image: no file /My Documents/missing.jpg\n");
    EXPECT_EQ(out, "");
}

}  // namespace
