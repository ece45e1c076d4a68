// tessaly image: facts of picture files, conversion between the formats and
// scaled copies, checked against ImageMagick's reading of the files written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/DecodeBombs.h"
#include "support/TestDevice.h"

namespace {

class ImageCommand : public DeviceTest {
protected:
    void SetUp() override
    {
        device.WriteFile("My Documents/keep", "");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 gradient:red-blue " + Host("photo.jpg")).c_str()), 0);
        ASSERT_EQ(std::system(("/usr/bin/convert -delay 25 -size 8x8 xc:red xc:blue -loop 0 " + Host("anim.gif"))
                                  .c_str()),
                  0);
    }

    // The quoted host path of a file of "\My Documents".
    std::string Host(const std::string &name) const { return "'" + device.Host("My Documents/" + name) + "'"; }

    int Run(const std::string &args)
    {
        out.clear();
        err.clear();
        return RunTool(device.Root(), "tessaly image " + args, &out, &err);
    }

    // "<format> <w>x<h>" as ImageMagick reads the file.
    std::string Identify(const std::string &name)
    {
        return HostOutput("/usr/bin/identify -format '%m %wx%h\\n' " + Host(name) + " 2>&1");
    }

    std::string out, err;
};

TEST_F(ImageCommand, InfoPrintsTypeSizeDepthAndAnimation)
{
    ASSERT_EQ(Run("info '\\My Documents\\photo.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 64x48 24bpp\n");
    ASSERT_EQ(Run("info '/My Documents/anim.gif'"), 0) << err;
    EXPECT_EQ(out, "GIF 8x8 1bpp frames=2 duration=500ms\n");

    device.WriteFile("My Documents/broken.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_EQ(Run("info '/My Documents/broken.png'"), 1);
    EXPECT_EQ(err, "image: cannot read /My Documents/broken.png\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(Run("info '/My Documents/missing.jpg'"), 1);
    EXPECT_EQ(Run("info '/My Documents/keep'"), 1);
}

TEST_F(ImageCommand, ConvertWritesTheFormatOfTheTargetName)
{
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
    ASSERT_EQ(Run("convert '/My Documents/out.png' '/My Documents/high.jpg' 100"), 0) << err;
    EXPECT_LT(device.ReadFile("My Documents/low.jpg").size(), device.ReadFile("My Documents/high.jpg").size());
}

TEST_F(ImageCommand, ScaleWritesAFittedCopy)
{
    ASSERT_EQ(Run("scale '/My Documents/photo.jpg' '/My Documents/small.jpg' 32x32"), 0) << err;
    EXPECT_EQ(out, "JPEG 32x24 24bpp\n");
    EXPECT_EQ(Identify("small.jpg"), "JPEG 32x24\n");
    ASSERT_EQ(Run("scale '/My Documents/anim.gif' '/My Documents/small.gif' 4x4 70"), 0) << err;
    EXPECT_EQ(out, "GIF 4x4 1bpp frames=2 duration=500ms\n");
    EXPECT_EQ(Identify("small.gif"), "GIF 4x4\nGIF 4x4\n");
}

TEST_F(ImageCommand, FailuresExitWithTheirCodes)
{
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
    EXPECT_EQ(device.ReadFile("My Documents/x.png"), "");
    EXPECT_EQ(device.ReadFile("My Documents/x.jpg"), "");
}

// The program ends at any single allocation the size of a whole bomb, and
// the sanitizer's options are restored afterwards.
class AllocationCap {
public:
    AllocationCap()
    {
        const char *options = std::getenv("ASAN_OPTIONS");
        m_had = options != nullptr;
        m_before = options ? options : "";
        setenv("ASAN_OPTIONS", (m_before + ":max_allocation_size_mb=128").c_str(), 1);
    }
    ~AllocationCap()
    {
        if (m_had)
            setenv("ASAN_OPTIONS", m_before.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }

private:
    bool m_had;
    std::string m_before;
};

TEST_F(ImageCommand, PicturesOverTheDecodeBudgetAreRefusedOrReduced)
{
    ASSERT_TRUE(WriteDecodeBombs(device, "My Documents"));
    const AllocationCap cap;
    const auto start = std::chrono::steady_clock::now();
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
        EXPECT_EQ(Run("scale '" + source + "' '/My Documents/out.bmp' 100x100"), 1);
        EXPECT_EQ(err, error);
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(device.ReadFile("My Documents/out.bmp"), "");
    // A GIF's size comes from its decoder, which refuses the file.
    EXPECT_EQ(Run("convert '/My Documents/bomb.gif' '/My Documents/out.bmp'"), 1);
    EXPECT_EQ(err, "image: cannot read /My Documents/bomb.gif\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);

    ASSERT_EQ(Run("info '/My Documents/bomb.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 16000x16000 24bpp\n");
    ASSERT_EQ(Run("convert '/My Documents/bomb.jpg' '/My Documents/out.jpg'"), 0) << err;
    EXPECT_EQ(out, "JPEG 4000x4000 24bpp\n");
    EXPECT_EQ(Identify("out.jpg"), "JPEG 4000x4000\n");
}

}  // namespace
