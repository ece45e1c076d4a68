/*
 * Binds the codec library, opens device files as streams, decodes whole pictures and turns them
 * into plain RGB bytes that can be compared with ImageMagick's reading of the same file. Decode
 * takes one handle from init to uninit and leaves its results, table, masks and rows in a Picture,
 * which is all that ToRgb needs afterwards. Library and DeviceStream close what they opened in
 * their destructors, so both must outlive the calls that use them. Place supplies the input by
 * copying a fixture, whole or cut short, from the host to the device.
 */
#include "GlimraTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gt {

const std::string &FixtureDir()
{
    static const std::string folder = GLIMRA_FIXTURE_DIR;
    return folder;
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes
// unchanged.
std::string ReadHostFile(const std::string &hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A failed load leaves the module null, which Loaded reports and the destructor skips.
Library::Library() : m_module(LoadLibraryW(u"\\windows\\Glimra.dll")) {}

Library::~Library()
{
    if (m_module)
        FreeLibrary(m_module);
}

// A writer shares the file with nobody and empties an existing one, so it has to be destroyed
// before the file is opened again. A failed open is kept as the invalid handle, which Opened
// reports and the destructor does not close.
DeviceStream::DeviceStream(const std::string &devicePath, bool write) : m_stream{}
{
    std::u16string path = Widen(devicePath);
    m_stream.handle = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, write ? 0 : FILE_SHARE_READ,
                                  nullptr, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_stream.kind = GLIMRA_STREAM_FILE;
}

DeviceStream::~DeviceStream()
{
    if (Opened())
        CloseHandle(m_stream.handle);
}

namespace {

void ReadRows(const Library &library, const std::string &format, GLIMRA_HANDLE handle, Picture *picture)
{
    // The JPEG function types stand in for those of the other formats here and in Decode, which
    // works only while the entries share one signature.
    auto scan = library.Entry<JPEG_DecodeScanLines_Fn>(format + "_DecodeScanLines");
    uint32_t height = static_cast<uint32_t>(picture->header.biHeight);
    // Rows are padded to whole 32-bit units. Three pixels of 24 bits are 72 bits, and (72 + 31) /
    // 32 * 4 gives 12 bytes.
    uint32_t stride = (static_cast<uint32_t>(picture->header.biWidth) * picture->header.biBitCount + 31) / 32 * 4;
    picture->rows.assign(height, std::vector<BYTE>(stride));
    uint32_t passes = 1;
    if (format == "PNG") {
        PNG_DECODE_INFO info{};
        library.Entry<PNG_DecodeGetPngInfo_Fn>("PNG_DecodeGetPngInfo")(handle, &info);
        passes = info.passes;
    }
    // Every pass of an interlaced PNG goes into the same row buffers.
    for (uint32_t i = 0; i < passes * height; ++i) {
        int index = -1;
        int lines = 0;
        int result = scan(handle, picture->rows[i % height].data(), 1, &index, &lines);
        // The first failure ends the reading but keeps the rows and the count so far. Decode still
        // releases the handle afterwards.
        if (result != GLIMRA_OK) {
            picture->scanResult = result;
            return;
        }
        EXPECT_EQ(static_cast<uint32_t>(index), i % height);
        EXPECT_EQ(lines, 1);
        ++picture->rowsDelivered;
    }
}

}  // namespace

Picture Decode(const Library &library, const std::string &format, GLIMRA_STREAM *stream, int requestWidth,
               int requestHeight)
{
    Picture picture;
    GLIMRA_HANDLE handle = nullptr;
    picture.initResult = library.Entry<JPEG_DecodeInit_Fn>(format + "_DecodeInit")(stream, &handle);
    // Only initResult tells of this failure: scanResult is still 0, so callers have to look at
    // both.
    if (picture.initResult != GLIMRA_OK)
        return picture;
    // The request must go in before the header is read, because ReadRows sizes its buffers from
    // that header. Copies are passed since the entry takes pointers.
    if (requestWidth || requestHeight) {
        int width = requestWidth;
        int height = requestHeight;
        EXPECT_EQ(library.Entry<JPEG_DecodeSetDimension_Fn>(format + "_DecodeSetDimension")(handle, &width, &height),
                  GLIMRA_OK);
    }
    EXPECT_EQ(library.Entry<JPEG_DecodeGetInfoHeader_Fn>(format + "_DecodeGetInfoHeader")(handle, &picture.header),
              GLIMRA_OK);
    if (picture.header.biClrUsed) {
        auto getTable = library.Entry<BMP_DecodeGetColorTab_Fn>(format + "_DecodeGetColorTab");
        // The first call, without a buffer, only asks for the size in bytes. The second fills a
        // table of that size.
        int size = 0;
        EXPECT_EQ(getTable(handle, nullptr, &size), GLIMRA_OK);
        picture.table.resize(static_cast<size_t>(size) / 4);
        EXPECT_EQ(getTable(handle, picture.table.data(), &size), GLIMRA_OK);
    }
    if (format == "BMP" && (picture.header.biBitCount == 16 || picture.header.biBitCount == 32)) {
        EXPECT_EQ(library.Entry<BMP_DecodeGetMask_Fn>("BMP_DecodeGetMask")(handle, picture.masks), GLIMRA_OK);
    }
    ReadRows(library, format, handle, &picture);
    EXPECT_EQ(library.Entry<JPEG_DecodeUninit_Fn>(format + "_DecodeUninit")(handle), GLIMRA_OK);
    return picture;
}

namespace {

// Scales the masked bits to 0..255. Mask 0xF800 has shift 11 and top 31, so a field of 16 becomes
// 16 * 255 / 31 = 131 and a full field becomes 255. The zero mask leaves early because
// __builtin_ctz is undefined for 0.
BYTE FromMask(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = __builtin_ctz(mask);
    uint32_t top = mask >> shift;
    uint32_t value = (pixel & mask) >> shift;
    return static_cast<BYTE>(value * 255 / top);
}

void AppendPixel(const Picture &picture, const BYTE *row, int x, std::vector<BYTE> *out)
{
    int bpp = picture.header.biBitCount;
    if (bpp <= 8) {
        int per = 8 / bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 is in byte 1 with shift
        // 8 - 4 * 2 = 0, the low half.
        int value = row[x / per] >> (8 - bpp * (x % per + 1)) & ((1 << bpp) - 1);
        // Without a table the value itself serves as grey and is repeated for the three channels,
        // unscaled.
        if (picture.table.empty()) {
            out->insert(out->end(), 3, static_cast<BYTE>(value));
            return;
        }
        const RGBQUAD &entry = picture.table.at(static_cast<size_t>(value));
        out->insert(out->end(), {entry.rgbRed, entry.rgbGreen, entry.rgbBlue});
        return;
    }
    if (bpp == 16) {
        uint32_t word = row[2 * x] | row[2 * x + 1] << 8;
        out->insert(out->end(), {FromMask(word, picture.masks[0]), FromMask(word, picture.masks[1]),
                                 FromMask(word, picture.masks[2])});
        return;
    }
    // At 24 and 32 bits the bytes lie as blue, green, red. A fourth byte is stepped over.
    const BYTE *pixel = row + x * (bpp / 8);
    out->insert(out->end(), {pixel[2], pixel[1], pixel[0]});
}

}  // namespace

std::vector<BYTE> ToRgb(const Picture &picture, bool bottomUp)
{
    std::vector<BYTE> out;
    size_t height = picture.rows.size();
    for (size_t r = 0; r < height; ++r) {
        // For three rows delivered bottom first, r = 0 takes row 2, so the output starts at the
        // top. Row padding is left out because only biWidth pixels are read.
        const std::vector<BYTE> &row = picture.rows[bottomUp ? height - 1 - r : r];
        for (int x = 0; x < picture.header.biWidth; ++x)
            AppendPixel(picture, row.data(), x, &out);
    }
    return out;
}

std::vector<BYTE> OracleRgb(const std::string &hostPath)
{
    std::string raw = HostOutput("/usr/bin/convert '" + hostPath + "' -alpha off -depth 8 rgb:- 2>/dev/null");
    return std::vector<BYTE>(raw.begin(), raw.end());
}

int MaxDifference(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    // 256 is more than two bytes can differ by, so unequal lengths exceed every tolerance a caller
    // may set up to 255.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

std::string GlimraTest::Place(const std::string &name, size_t keepBytes)
{
    std::string bytes = ReadHostFile(FixtureDir() + "/" + name);
    // The default keepBytes copies the whole file, and 0 makes an empty one. A second call with
    // the same name replaces the first copy.
    device.WriteFile("pictures/" + name, bytes.substr(0, keepBytes));
    return "\\pictures\\" + name;
}

}  // namespace gt
