/*
 * Checks how the codec entry points bind to Glimra.dll at run time: the path the library is looked
 * up under, what callers get while it cannot be loaded, and when it is loaded again. No test loads
 * the library itself; an entry point or picture driver is called and the handle held by the
 * QVR_Global object then shows whether a load took place. Tests that need the library missing hide
 * it by name before the first codec call they check. The unload, rebuild and retry tests share one
 * small PNG decode as their probe.
 */
#include <functional>

#include "PictureFixtures.h"
#include "core/settings/Settings.h"
#include "media/GifAnim.h"
#include "media/ImageDispatch.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

constexpr int kImageDecPath = 12;

// Reads the handle field directly instead of calling a codec entry, so that looking at the state
// does not itself start a load. The tests expect null whenever no library is held.
HMODULE CodecHandle()
{
    return QVR_Global::GetGlobal()->m_hCodecLib;
}

// A small PNG written by ImageMagick, read through a memory stream.
int DecodeInitFromMemory(std::string bytes)
{
    // The string is a by-value parameter and outlives the stream, which is closed before the
    // return, so its buffer stays valid for as long as the stream may read from it.
    IO_STREAM *stream = Stream_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    GLIMRA_HANDLE handle = nullptr;
    const int result = Codec_PNG_DecodeInit(stream, &handle);
    // Only a successful init leaves a decoder to release. The init's own result is what the caller
    // gets, so CODEC_E_MISSING comes through unchanged.
    if (result == 0)
        Codec_PNG_DecodeUninit(handle);
    Stream_Close(stream);
    return result;
}

}  // namespace

using CodecBinding = CodecTest;

TEST_F(CodecBinding, PathIsImageDecPathPlusLibraryName)
{
    // Checked before this test writes ImageDecPath, so this is the folder used by default.
    EXPECT_EQ(std::u16string(Codec_Module()->Path()), u"\\windows\\Glimra.dll");

    // Drops the module whose path was just checked, so that the next Codec_Module() call has to
    // work its path out again with the registry value in place.
    Codec_DestroyBindings();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder", 0, nullptr, 0, 0,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string folder = u"\\Codecs";
    // REG_SZ data is counted in bytes and includes the terminating null: 7 characters plus 1,
    // times 2, gives 16. The value has no trailing backslash, so the expected path also shows that
    // a separator is put before the library name.
    ASSERT_EQ(RegSetValueExW(key, u"ImageDecPath", 0, REG_SZ, reinterpret_cast<const BYTE *>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(Codec_Module()->Path()), u"\\Codecs\\Glimra.dll");
    // A module without a library name still returns an empty string, not a null pointer, which
    // could not be turned into a u16string.
    EXPECT_EQ(std::u16string(CCodecModule(nullptr).Path()), u"");
}

TEST_F(CodecBinding, EveryEntryAnswersMinusOneWithoutTheLibrary)
{
    Test_HideModule(u"Glimra.dll");
    // The lambdas bring entries of many signatures to one int() shape so that a single loop can
    // call them. Null arguments are enough, because the missing library has to be reported before
    // any argument matters.
    const std::vector<std::function<int()>> entries = {
        [] { return Codec_JPEG_DecodeInit(nullptr, nullptr); },
        [] { return Codec_JPEG_DecodeUninit(nullptr); },
        [] { return Codec_JPEG_DecodeSetDimension(nullptr, nullptr, nullptr); },
        [] { return Codec_JPEG_DecodeGetInfoHeader(nullptr, nullptr); },
        [] { return Codec_JPEG_DecodeScanLines(nullptr, nullptr, 1, nullptr, nullptr); },
        [] { return Codec_JPEG_EncodeInit(nullptr, nullptr, nullptr); },
        [] { return Codec_JPEG_EncodeScanLines(nullptr, 0, 1, nullptr, nullptr); },
        [] { return Codec_JPEG_EncodeSetQuality(nullptr, 90); },
        [] { return Codec_JPEG_EncodeUninit(nullptr); },
        [] { return Codec_JPEG_GetInfoFromFile(nullptr, nullptr, nullptr, nullptr); },
        [] { return Codec_JPEG_EncodeSetExifData(nullptr, nullptr, 0); },
        [] { return Codec_BMP_DecodeInit(nullptr, nullptr); },
        [] { return Codec_BMP_DecodeUninit(nullptr); },
        [] { return Codec_BMP_DecodeGetInfoHeader(nullptr, nullptr); },
        [] { return Codec_BMP_DecodeGetColorTab(nullptr, nullptr, nullptr); },
        [] { return Codec_BMP_DecodeGetMask(nullptr, nullptr); },
        [] { return Codec_BMP_DecodeScanLines(nullptr, nullptr, 1, nullptr, nullptr); },
        [] { return Codec_BMP_EncodeInit(nullptr, nullptr, nullptr); },
        [] { return Codec_BMP_EncodeUninit(nullptr); },
        [] { return Codec_BMP_EncodeSetColorTab(nullptr, nullptr); },
        [] { return Codec_BMP_EncodeScanLines(nullptr, 0, 1, nullptr, nullptr); },
        [] { return Codec_BMP_GetInfoFromFile(nullptr, nullptr, nullptr, nullptr); },
        [] { return Codec_BMP_DecodeSetDimension(nullptr, nullptr, nullptr); },
        [] { return Codec_GIF_DecodeInit(nullptr, nullptr); },
        [] { return Codec_GIF_DecodeGetGlobInfo(nullptr, nullptr); },
        [] { return Codec_GIF_DecodeSetFrameIndex(nullptr, 0); },
        [] { return Codec_GIF_DecodeGetFrameInfo(nullptr, nullptr, 0); },
        [] { return Codec_GIF_DecodeGetColorTab(nullptr, nullptr, nullptr); },
        [] { return Codec_GIF_DecodeScanLines(nullptr, nullptr, 1, nullptr, nullptr); },
        [] { return Codec_GIF_DecodeUninit(nullptr); },
        [] { return Codec_GIF_EncodeInit(nullptr, nullptr, nullptr); },
        [] { return Codec_GIF_EncodeSetGlobalInfo(nullptr, nullptr); },
        [] { return Codec_GIF_EncodeSetFrameInfo(nullptr, nullptr); },
        [] { return Codec_GIF_EncodeSetColorTab(nullptr, nullptr, 0); },
        [] { return Codec_GIF_EncodeScanLines(nullptr, 0, 1, nullptr, nullptr); },
        [] { return Codec_GIF_EncodeUninit(nullptr); },
        [] { return Codec_GIF_GetDuration(nullptr, nullptr); },
        [] { return Codec_GIF_GetGifInfo(nullptr, nullptr); },
        [] { return Codec_GIF_EncodeSetLoop(nullptr, 1, 0); },
        [] { return Codec_WBMP_DecodeInit(nullptr, nullptr); },
        [] { return Codec_WBMP_DecodeGetInfoHeader(nullptr, nullptr); },
        [] { return Codec_WBMP_DecodeGetColorTab(nullptr, nullptr, nullptr); },
        [] { return Codec_WBMP_DecodeScanLines(nullptr, nullptr, 1, nullptr, nullptr); },
        [] { return Codec_WBMP_DecodeUninit(nullptr); },
        [] { return Codec_WBMP_EncodeInit(nullptr, nullptr, nullptr); },
        [] { return Codec_WBMP_EncodeUninit(nullptr); },
        [] { return Codec_WBMP_EncodeScanLines(nullptr, 0, 1, nullptr, nullptr); },
        [] { return Codec_WBMP_GetInfoFromFile(nullptr, nullptr, nullptr, nullptr); },
        [] { return Codec_WBMP_DecodeSetDimension(nullptr, nullptr, nullptr); },
        [] { return Codec_PNG_DecodeInit(nullptr, nullptr); },
        [] { return Codec_PNG_DecodeGetInfoHeader(nullptr, nullptr); },
        [] { return Codec_PNG_DecodeGetColorTab(nullptr, nullptr, nullptr); },
        [] { return Codec_PNG_DecodeGetPngInfo(nullptr, nullptr); },
        [] { return Codec_PNG_DecodeScanLines(nullptr, nullptr, 1, nullptr, nullptr); },
        [] { return Codec_PNG_DecodeUninit(nullptr); },
        [] { return Codec_PNG_EncodeInit(nullptr, nullptr, nullptr); },
        [] { return Codec_PNG_EncodeScanLines(nullptr, 0, 1, nullptr, nullptr); },
        [] { return Codec_PNG_EncodeUninit(nullptr); },
        [] { return Codec_PNG_DecodeSetDimension(nullptr, nullptr, nullptr); },
        [] { return Codec_PNG_GetInfoFromFile(nullptr, nullptr, nullptr, nullptr); },
        [] { return Codec_PNG_EncodeSetColorTab(nullptr, nullptr); },
    };
    // 11 JPEG, 12 BMP, 16 GIF, 10 WBMP and 12 PNG entries make 61. A line added to or dropped from
    // the list must change this number too.
    ASSERT_EQ(entries.size(), 61u);
    // The index in the message is zero-based and follows the list order: entry 23, for example, is
    // Codec_GIF_DecodeInit, the first after the JPEG and BMP groups.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i](), CODEC_E_MISSING) << "entry " << i;
    EXPECT_EQ(CodecHandle(), nullptr);
}

TEST_F(CodecBinding, DriversGiveNothingWithoutTheLibrary)
{
    // Real pictures are written first, so that the failures below come from the hidden library and
    // not from absent or broken input.
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:red", "pics/a.jpg"));
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:red", "pics/a.png"));
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:red", "pics/a.bmp"));
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:red", "pics/a.gif"));
    ASSERT_TRUE(Convert(device, "-size 40x30 xc:black", "pics/a.wbmp"));
    Test_HideModule(u"Glimra.dll");
    // Built in memory, so the encoding check does not depend on a decode that is bound to fail
    // here.
    DibPtr picture = MakePattern(8, 8, {0xFF0000, 0x00FF00});
    for (const char *name : {"a.jpg", "a.png", "a.bmp", "a.gif", "a.wbmp"}) {
        SCOPED_TRACE(name);
        const std::u16string path = u"\\pics\\" + Widen(name);
        // The copy keeps the extension, since the type is passed as unknown and the name is all
        // that tells the encoder which format is wanted.
        const std::u16string copy = u"\\pics\\copy-" + Widen(name);
        SIZE size{100, 100};
        EXPECT_EQ(Image_DecodeFile(path.c_str(), &size, MEDIA_TYPE_UNKNOWN, IMAGE_BACKGROUND_WHITE), nullptr);
        // The size is passed by pointer and a call may write to it, so it is set afresh before
        // each use.
        size = {100, 100};
        int bpp = 0;
        EXPECT_FALSE(Image_GetFileInfo(path.c_str(), &size, &bpp, MEDIA_TYPE_UNKNOWN));
        size = {20, 20};
        EXPECT_FALSE(Image_ResizeFile(copy.c_str(), path.c_str(), &size, MEDIA_TYPE_UNKNOWN, 90));
        EXPECT_FALSE(Image_EncodeFile(picture.get(), copy.c_str(), MEDIA_TYPE_UNKNOWN, 90, nullptr, 0));
    }
    EXPECT_EQ(CodecHandle(), nullptr);
}

TEST_F(CodecBinding, UnloadThenTheNextCallLoadsAgain)
{
    ASSERT_TRUE(Convert(device, "-size 4x4 xc:blue", "pics/small.png"));
    const std::string bytes = device.ReadFile("pics/small.png");
    ASSERT_EQ(DecodeInitFromMemory(bytes), 0);
    // Without this check, the null handle after the unload would prove nothing.
    EXPECT_NE(CodecHandle(), nullptr);

    Codec_UnloadLibrary();
    EXPECT_EQ(CodecHandle(), nullptr);
    // Nothing reloads the library explicitly; the decode has to do it, and with entry addresses
    // looked up after the unload.
    EXPECT_EQ(DecodeInitFromMemory(bytes), 0);
    EXPECT_NE(CodecHandle(), nullptr);
}

// The global object that holds the module can go and come back; addresses
// found in the old load must not be called, even when another format's
// table loaded the library again (another library took the old place).
TEST_F(CodecBinding, AGlobalMadeAgainLoadsAgain)
{
    ASSERT_TRUE(Convert(device, "-size 4x4 xc:blue", "pics/small.png"));
    const std::string bytes = device.ReadFile("pics/small.png");
    ASSERT_EQ(DecodeInitFromMemory(bytes), 0);

    QVR_Global::DestroyGlobal();
    // Loaded after the global is destroyed and before the next codec call, the only moment when it
    // can take the place the codec library has left.
    HMODULE other = LoadLibraryW(u"Vextor.dll");
    ASSERT_NE(other, nullptr);
    IO_STREAM *empty = Stream_OpenMemory(nullptr, 0);
    GLIMRA_HANDLE handle = nullptr;
    // This call is here to bring the library back through the JPEG table while the PNG table still
    // dates from the first load. An empty stream cannot hold a JPEG, so any answer other than
    // CODEC_E_MISSING will do.
    EXPECT_NE(Codec_JPEG_DecodeInit(empty, &handle), CODEC_E_MISSING);
    Stream_Close(empty);
    EXPECT_EQ(DecodeInitFromMemory(bytes), 0);
    // Held until the PNG decode is done, so that the address range it occupies is not free during
    // the calls under test.
    FreeLibrary(other);
}

TEST_F(CodecBinding, AFailedLookupIsTriedAgain)
{
    ASSERT_TRUE(Convert(device, "-size 4x4 xc:blue", "pics/small.png"));
    const std::string bytes = device.ReadFile("pics/small.png");
    Test_HideModule(u"Glimra.dll");
    EXPECT_EQ(DecodeInitFromMemory(bytes), CODEC_E_MISSING);
    // Null lifts the hiding. Neither the bindings nor the global are reset in between, so the
    // second decode succeeds only if the failed lookup was not remembered as final.
    Test_HideModule(nullptr);
    EXPECT_EQ(DecodeInitFromMemory(bytes), 0);
}
