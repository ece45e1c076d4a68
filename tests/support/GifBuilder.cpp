/*
 * Turns a description of an animation into the bytes of a GIF89a file, appended front to back to
 * one string: screen header, global colour table, optional loop block, frames, trailer. Each frame
 * writes its control block, position, own table and then its pixels, which are LZW-coded and cut
 * into sub-blocks. Values go out as given: nothing checks ranges or that a frame has enough
 * pixels. Small helpers prepare screens, one-colour frames and device paths.
 */
#include "support/GifBuilder.h"

#include <utility>

namespace {

// Low byte first, as GIF stores its words; bits above the 16th are dropped, so 300 becomes 2C 01.
void PutWord(std::string &out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// Bits of a table of n entries as the size field stores them, n padded up to
// a power of two of at least 2.
int TableBits(size_t n)
{
    // Five entries give 3 bits, a table of 8. Callers store bits - 1 in a three-bit field, so a
    // table may have at most 256 entries.
    int bits = 1;
    while ((size_t(1) << bits) < n)
        bits++;
    return bits;
}

void PutTable(std::string &out, const std::vector<uint32_t> &table)
{
    const size_t padded = size_t(1) << TableBits(table.size());
    for (size_t i = 0; i < padded; i++) {
        // The reader takes as many entries as the size field promises, so the gap is filled with
        // black.
        const uint32_t rgb = i < table.size() ? table[i] : 0;
        out += char((rgb >> 16) & 0xFF);
        out += char((rgb >> 8) & 0xFF);
        out += char(rgb & 0xFF);
    }
}

// LZW with 8-bit literals only: a clear code every 250 literals keeps the
// code width at 9 bits, which every decoder must accept.
class LzwWriter {
public:
    void Code(int code)
    {
        // Codes are packed from the lowest bit up. At most 7 bits are left over from the last
        // call, so the accumulator never holds more than 16.
        m_acc |= uint32_t(code) << m_bits;
        m_bits += 9;
        while (m_bits >= 8) {
            m_bytes += char(m_acc & 0xFF);
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    std::string Finish()
    {
        // The last partial byte goes out with zero high bits. Call this once, after the end code.
        if (m_bits > 0)
            m_bytes += char(m_acc & 0xFF);
        return m_bytes;
    }

private:
    std::string m_bytes;
    uint32_t m_acc = 0;
    int m_bits = 0;
};

std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; y++)
            rows.push_back(y);
        return rows;
    }
    // Height 8 gives rows 0, 4, 2, 6, 1, 3, 5, 7.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

void PutImageData(std::string &out, const GifFrameDesc &frame)
{
    const int clear = 256, end = 257;
    LzwWriter lzw;
    int run = 0;
    lzw.Code(clear);
    for (int y : RowOrder(frame.height, frame.interlaced)) {
        for (int x = 0; x < frame.width; x++) {
            // A decoder adds an entry for each literal but the first after a clear: 250 literals
            // fill 258 to 506, short of the 512 that would widen the codes.
            if (run == 250) {
                lzw.Code(clear);
                run = 0;
            }
            lzw.Code(frame.pixels[size_t(y) * frame.width + x]);
            run++;
        }
    }
    lzw.Code(end);
    const std::string data = lzw.Finish();
    out += char(8);
    // 600 bytes become blocks of 255, 255 and 90; the zero length after them ends the data.
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
}

void PutFrame(std::string &out, const GifFrameDesc &frame)
{
    out += "\x21\xF9\x04";
    // Index 0 can be transparent too, hence the test for >= 0.
    out += char((frame.disposal << 2) | (frame.transparent >= 0 ? 1 : 0));
    PutWord(out, frame.delay);
    out += char(frame.transparent >= 0 ? frame.transparent : 0);
    out += char(0);

    out += char(0x2C);
    PutWord(out, frame.left);
    PutWord(out, frame.top);
    PutWord(out, frame.width);
    PutWord(out, frame.height);
    int packed = frame.interlaced ? 0x40 : 0;
    if (!frame.localTable.empty())
        packed |= 0x80 | (TableBits(frame.localTable.size()) - 1);
    out += char(packed);
    if (!frame.localTable.empty())
        PutTable(out, frame.localTable);
    PutImageData(out, frame);
}

}  // namespace

std::string BuildGif(const GifDesc &desc)
{
    std::string out = "GIF89a";
    PutWord(out, desc.width);
    PutWord(out, desc.height);
    int packed = 0x70;   // 8 bits of colour resolution
    if (!desc.globalTable.empty())
        packed |= 0x80 | (TableBits(desc.globalTable.size()) - 1);
    out += char(packed);
    out += char(desc.background);
    out += char(0);
    if (!desc.globalTable.empty())
        PutTable(out, desc.globalTable);
    // A count of 0 still writes the block; only a negative one leaves it out.
    if (desc.loop >= 0) {
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        PutWord(out, desc.loop);
        out += char(0);
    }
    for (const GifFrameDesc &frame : desc.frames)
        PutFrame(out, frame);
    out += char(0x3B);
    return out;
}

GifFrameDesc SolidFrame(int left, int top, int width, int height, uint8_t index)
{
    GifFrameDesc frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(size_t(width) * height, index);
    return frame;
}

GifDesc Screen(int width, int height, std::vector<uint32_t> globalTable)
{
    GifDesc desc;
    desc.width = width;
    desc.height = height;
    desc.globalTable = std::move(globalTable);
    return desc;
}

std::u16string DocumentPath(const std::string &name)
{
    std::u16string path = u"\\My Documents\\";
    // Widens byte by byte, so names should be plain ASCII.
    for (char c : name)
        path += char16_t(c == '/' ? '\\' : c);
    return path;
}
