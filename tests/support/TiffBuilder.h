// TIFF blocks as a JPEG's EXIF segment carries them, made byte by byte so a
// test can give any entry any type, count and offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A block in either byte order: the header, the values longer than four
// bytes, IFD0, then the EXIF IFD when it has entries (IFD0 then ends with
// its pointer). With no values the directories start at 8, the EXIF IFD of
// a one-entry IFD0 at 26.
class CTiffBuilder {
public:
    explicit CTiffBuilder(bool little) : m_little(little) {}

    static constexpr uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7,
                              kSRational = 10;

    // An entry with its value's bytes (numbers made with Short, Long,
    // Rational): in the field when they fit, else placed before the
    // directories with the field pointing at them.
    CTiffBuilder &Ifd0(uint16_t tag, uint16_t type, uint32_t count, const std::string &value)
    {
        m_ifd0.push_back({tag, type, count, value, false, 0});
        return *this;
    }
    CTiffBuilder &Exif(uint16_t tag, uint16_t type, uint32_t count, const std::string &value)
    {
        m_exif.push_back({tag, type, count, value, false, 0});
        return *this;
    }
    // An EXIF IFD entry whose field holds `field` as it is, whatever the
    // count says.
    CTiffBuilder &ExifField(uint16_t tag, uint16_t type, uint32_t count, uint32_t field)
    {
        m_exif.push_back({tag, type, count, {}, true, field});
        return *this;
    }
    CTiffBuilder &Ifd0Field(uint16_t tag, uint16_t type, uint32_t count, uint32_t field)
    {
        m_ifd0.push_back({tag, type, count, {}, true, field});
        return *this;
    }

    // A text with its zero, as an ASCII value.
    CTiffBuilder &Ifd0Text(uint16_t tag, const std::string &text)
    {
        return Ifd0(tag, kAscii, uint32_t(text.size() + 1), text + std::string(1, '\0'));
    }

    std::string Short(uint16_t v) const
    {
        const char b[2] = {char(v), char(v >> 8)};
        return m_little ? std::string{b[0], b[1]} : std::string{b[1], b[0]};
    }
    std::string Long(uint32_t v) const
    {
        return m_little ? Short(uint16_t(v)) + Short(uint16_t(v >> 16)) : Short(uint16_t(v >> 16)) + Short(uint16_t(v));
    }
    std::string Rational(uint32_t numerator, uint32_t denominator) const
    {
        return Long(numerator) + Long(denominator);
    }

    std::string Build() const
    {
        std::vector<Entry> ifd0 = m_ifd0;
        if (!m_exif.empty())
            ifd0.push_back({0x8769, kLong, 1, {}, true, 0});
        std::string values;
        std::vector<uint32_t> ifd0Offsets, exifOffsets;
        Place(ifd0, &values, &ifd0Offsets);
        Place(m_exif, &values, &exifOffsets);
        const uint32_t ifd0At = uint32_t(8 + values.size());
        const uint32_t exifAt = uint32_t(ifd0At + 2 + 12 * ifd0.size() + 4);
        if (!m_exif.empty())
            ifd0.back().field = exifAt;
        std::string out = (m_little ? "II" : "MM") + Short(42) + Long(ifd0At) + values;
        Directory(ifd0, ifd0Offsets, &out);
        if (!m_exif.empty())
            Directory(m_exif, exifOffsets, &out);
        return out;
    }

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::string value;
        bool raw;
        uint32_t field;
    };

    static void Place(const std::vector<Entry> &entries, std::string *values, std::vector<uint32_t> *offsets)
    {
        for (const Entry &e : entries) {
            offsets->push_back(uint32_t(8 + values->size()));
            if (!e.raw && e.value.size() > 4)
                *values += e.value;
        }
    }

    void Directory(const std::vector<Entry> &entries, const std::vector<uint32_t> &offsets, std::string *out) const
    {
        *out += Short(uint16_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry &e = entries[i];
            *out += Short(e.tag) + Short(e.type) + Long(e.count);
            if (e.raw)
                *out += Long(e.field);
            else if (e.value.size() > 4)
                *out += Long(offsets[i]);
            else
                *out += e.value + std::string(4 - e.value.size(), '\0');
        }
        *out += Long(0);
    }

    bool m_little;
    std::vector<Entry> m_ifd0, m_exif;
};

// The APP1 segment of a block: marker, length, "Exif" and two zero bytes.
inline std::string ExifApp1(const std::string &tiff)
{
    const size_t length = tiff.size() + 8;
    return std::string{'\xFF', '\xE1', char(length >> 8), char(length)} + std::string("Exif\0\0", 6) + tiff;
}
