/*
 * Turns a LOGFONTW into a FreeType face at a pixel size and renders its glyphs on demand.
 * RealizeFont picks a file from face name and weight, converts the height to an em size and keeps
 * the result in FontCache; RealizedFont::Glyph later renders a character on first use through
 * FontFace, which turns to a fallback face for missing ones. One mutex in FreeType covers the
 * library and the caches: RealizeFont and Glyph take it, and the helpers they call expect it held.
 */
#include "gdi/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <unistd.h>

namespace plat::gdi {

namespace {

// Larger requests are drawn at this em size.
constexpr int kMaxEm = 1024;
// The slant of synthetic italics (about 12 degrees), in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

enum class Family { Sans, Mono, Serif };

struct FontFile {
    const char *built;
    const char *name;
};

// Rows follow the order of Family, columns are regular then bold. There are no italic files:
// Render slants the upright ones.
constexpr FontFile kFiles[3][2] = {
    {{TESSALY_FONT_SANS, "DejaVuSans.ttf"}, {TESSALY_FONT_SANS_BOLD, "DejaVuSans-Bold.ttf"}},
    {{TESSALY_FONT_MONO, "DejaVuSansMono.ttf"}, {TESSALY_FONT_MONO_BOLD, "DejaVuSansMono-Bold.ttf"}},
    {{TESSALY_FONT_SERIF, "DejaVuSerif.ttf"}, {TESSALY_FONT_SERIF_BOLD, "DejaVuSerif-Bold.ttf"}},
};
constexpr FontFile kFallback = {TESSALY_FONT_FALLBACK, "DroidSansFallbackFull.ttf"};

// The build's path, unless TESSALY_FONT_DIR holds a file of that name.
std::string PathOf(const FontFile &file)
{
    const char *dir = getenv("TESSALY_FONT_DIR");
    if (dir && *dir) {
        std::string candidate = std::string(dir) + "/" + file.name;
        if (access(candidate.c_str(), R_OK) == 0)
            return candidate;
    }
    return file.built;
}

std::string LowerAscii(const WCHAR *face)
{
    std::string out;
    // Stops at LF_FACESIZE, so a name filling the whole array needs no terminator. Characters
    // beyond ASCII become '?', which keeps such a name from counting as empty.
    for (int i = 0; i < LF_FACESIZE && face[i]; ++i)
        out += face[i] < 0x80 ? char(std::tolower(int(face[i]))) : '?';
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

Family FamilyOf(const LOGFONTW &lf)
{
    std::string face = LowerAscii(lf.lfFaceName);
    if (face.empty()) {
        // Only the pitch and family tell.
        if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
            return Family::Mono;
        return (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN ? Family::Serif : Family::Sans;
    }
    for (std::string_view mono : {"courier", "lucida console", "consolas", "fixedsys", "terminal", "monospace"})
        if (StartsWith(face, mono))
            return Family::Mono;
    // The order decides mixed names: "DejaVu Sans Mono" is Mono because this test precedes "sans",
    // and "MS Sans Serif" is Sans because "sans" is tried before "serif".
    if (face.find("mono") != std::string::npos)
        return Family::Mono;
    if (face.find("sans") != std::string::npos)
        return Family::Sans;
    for (std::string_view serif : {"times", "georgia", "bookman", "garamond", "palatino", "century", "cambria",
                                   "book antiqua", "serif"})
        if (StartsWith(face, serif))
            return Family::Serif;
    return face.find("serif") != std::string::npos ? Family::Serif : Family::Sans;
}

BYTE FamilyBits(Family family)
{
    switch (family) {
    case Family::Mono:
        return FF_MODERN;
    case Family::Serif:
        return FF_ROMAN;
    default:
        return FF_SWISS;
    }
}

int Pixels(FT_Pos value)
{
    // FreeType's 26.6 values hold 64 units to a pixel; adding 32 rounds to the nearest: 100 gives
    // 132 >> 6 = 2.
    return int((value + 32) >> 6);
}

class FreeType {
public:
    static FreeType &Get()
    {
        // Never destroyed: glyphs may be drawn while the process exits.
        static FreeType &ft = *new FreeType;
        return ft;
    }

    std::mutex mutex;
    FT_Library library = nullptr;

private:
    FreeType()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
};

// With the FreeType lock held.
FT_Face OpenFace(const std::string &path, int em)
{
    FT_Library library = FreeType::Get().library;
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return nullptr;
    // A width of 0 takes the height's value. On success the caller owns the face and must free it
    // with FT_Done_Face.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

int CellHeight(FT_Face face)
{
    return Pixels(face->size->metrics.ascender) + Pixels(-face->size->metrics.descender);
}

// The largest em size whose cell is no taller than `cell` pixels (at least
// 1): a positive lfHeight asks for the cell height.
int EmForCell(const std::string &path, int cell)
{
    FT_Face face = OpenFace(path, 16);
    if (!face)
        return 0;
    int units = std::max(1, int(face->ascender) - int(face->descender));
    // Scales the cell by em units over the face's unrounded height: cell 20, 2048 units per em and
    // a height of 2400 give 17, so the loop tries 14 to 20. Pixel rounding can shift the answer a
    // little, hence the neighbours; the last size that fits wins, and 1 stays if none does.
    int estimate = std::clamp(int(int64_t(cell) * face->units_per_EM / units), 1, kMaxEm);
    int best = 1;
    for (int em = std::max(1, estimate - 3); em <= std::min(kMaxEm, estimate + 3); ++em) {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) == 0 && CellHeight(face) <= cell)
            best = em;
    }
    FT_Done_Face(face);
    return best;
}

GlyphImage Render(FT_Face face, FT_UInt index, bool oblique)
{
    GlyphImage image;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return image;
    FT_GlyphSlot slot = face->glyph;
    image.advance = Pixels(slot->advance.x);
    if (oblique && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // x moves by about 0.21 of y, so a point 100 units above the baseline shifts 21 right. The
        // advance stays that of the upright glyph.
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    // A glyph that fails here still keeps its advance.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return image;
    const FT_Bitmap &bitmap = slot->bitmap;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = int(bitmap.width);
    image.rows = int(bitmap.rows);
    image.coverage.resize(size_t(image.width) * size_t(image.rows));
    for (int y = 0; y < image.rows; ++y) {
        // The pitch is the byte distance between rows and may differ from the width; coverage is
        // packed without padding.
        const unsigned char *row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < image.width; ++x) {
            // One-bit rows keep the leftmost pixel in the top bit: x = 10 is bit 5 of byte 1. It
            // becomes 0 or 255 to match grey coverage.
            BYTE value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                                                 : row[x];
            image.coverage[size_t(y) * size_t(image.width) + size_t(x)] = value;
        }
    }
    return image;
}

}  // namespace

// One face file at one size, with the fallback face opened at the same
// size when a glyph is missing.
class FontFace {
public:
    // Takes over `primary`; the destructor frees it and the fallback, which is why copying is
    // deleted.
    FontFace(FT_Face primary, int em, bool oblique) : m_primary(primary), m_em(em), m_oblique(oblique) {}
    ~FontFace()
    {
        FT_Done_Face(m_primary);
        if (m_fallback)
            FT_Done_Face(m_fallback);
    }
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    FT_Face Primary() const { return m_primary; }

    // With the FreeType lock held.
    GlyphImage RenderChar(char32_t ch)
    {
        // Index 0 is FreeType's answer for a missing character. When the fallback lacks it too,
        // the primary's index 0 glyph is drawn.
        FT_UInt index = FT_Get_Char_Index(m_primary, FT_ULong(ch));
        if (index == 0 && Fallback()) {
            FT_UInt other = FT_Get_Char_Index(m_fallback, FT_ULong(ch));
            if (other != 0)
                return Render(m_fallback, other, m_oblique);
        }
        return Render(m_primary, index, m_oblique);
    }

private:
    bool Fallback()
    {
        if (!m_fallbackTried) {
            // Set before opening, so a fallback that fails to open is not tried again for each
            // missing glyph.
            m_fallbackTried = true;
            m_fallback = OpenFace(PathOf(kFallback), m_em);
        }
        return m_fallback != nullptr;
    }

    FT_Face m_primary;
    int m_em;
    bool m_oblique;
    FT_Face m_fallback = nullptr;
    bool m_fallbackTried = false;
};

RealizedFont::RealizedFont(std::shared_ptr<FontFace> face, FontMetrics metrics)
    : m_face(std::move(face)), m_metrics(metrics)
{
}

const GlyphImage &RealizedFont::Glyph(char32_t ch) const
{
    std::lock_guard lock(FreeType::Get().mutex);
    auto it = m_glyphs.find(ch);
    if (it == m_glyphs.end())
        it = m_glyphs.emplace(ch, m_face->RenderChar(ch)).first;
    return it->second;
}

namespace {

FontMetrics Measure(FT_Face face, int em, bool bold, const LOGFONTW &lf, Family family)
{
    const FT_Size_Metrics &size = face->size->metrics;
    FontMetrics m;
    m.em = em;
    m.ascent = Pixels(size.ascender);
    m.descent = Pixels(-size.descender);
    m.externalLeading = std::max(0, Pixels(size.height) - m.Height());
    m.maxCharWidth = Pixels(size.max_advance);
    m.weight = bold ? FW_BOLD : FW_NORMAL;
    m.italic = lf.lfItalic != 0;
    m.underline = lf.lfUnderline != 0;
    m.strikeOut = lf.lfStrikeOut != 0;
    // The bit reads backwards in Windows: TMPF_FIXED_PITCH set means variable pitch.
    BYTE pitch = family == Family::Mono ? 0 : TMPF_FIXED_PITCH;
    m.pitchAndFamily = BYTE(pitch | TMPF_VECTOR | TMPF_TRUETYPE | FamilyBits(family));
    int units = std::max(1, int(face->units_per_EM));
    // The position is negative below the baseline, so it is negated to a downward offset and
    // scaled from font units: -200 at em 16 and 2048 units gives 4224 / 2048 = 2.
    m.underlineOffset = std::max(1, int((-int64_t(face->underline_position) * em + units / 2) / units));
    m.underlineThickness = std::max(1, int((int64_t(face->underline_thickness) * em + units / 2) / units));
    m.strikeOffset = std::max(1, (em * 3 + 5) / 10);
    return m;
}

using FontKey = std::tuple<std::string, int, bool, bool, bool>;

class FontCache {
public:
    static FontCache &Get()
    {
        static FontCache &cache = *new FontCache;
        return cache;
    }

    // With the FreeType lock held.
    std::shared_ptr<const RealizedFont> Realize(const LOGFONTW &lf, int dpi)
    {
        Family family = FamilyOf(lf);
        bool bold = lf.lfWeight >= FW_SEMIBOLD;
        std::string path = PathOf(kFiles[int(family)][bold ? 1 : 0]);
        int em = EmSize(path, lf.lfHeight, dpi);
        if (em <= 0)
            return nullptr;
        // The face name is not part of the key: "Courier New" and "Consolas" lead to the same file
        // and can share an entry. Boldness shows in the path.
        FontKey key{path, em, lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
        auto found = m_fonts.find(key);
        if (found != m_fonts.end())
            return found->second;
        FT_Face face = OpenFace(path, em);
        if (!face)
            return nullptr;
        auto fontFace = std::make_shared<FontFace>(face, em, lf.lfItalic != 0);
        FontMetrics metrics = Measure(face, em, bold, lf, family);
        // Calls RenderChar, not Glyph: the caller already holds the mutex, and Glyph would lock it
        // a second time.
        metrics.aveCharWidth = fontFace->RenderChar(U'x').advance;
        auto font = std::make_shared<RealizedFont>(fontFace, metrics);
        m_fonts.emplace(key, font);
        return font;
    }

private:
    int EmSize(const std::string &path, LONG height, int dpi)
    {
        // A negative height is the em size itself: -16 gives 16. The wider type keeps the negation
        // from overflowing.
        if (height < 0)
            return int(std::min<int64_t>(-int64_t(height), kMaxEm));
        // A height of 0 means 12 pixels at 96 dpi, scaled with rounding: 144 dpi gives 1776 / 96 =
        // 18.
        if (height == 0)
            return std::clamp((12 * dpi + 48) / 96, 1, kMaxEm);
        // Heights beyond 2 * kMaxEm share one entry. The result is cached because EmForCell opens
        // the file and tries several sizes.
        auto key = std::make_pair(path, int(std::min<LONG>(height, 2 * kMaxEm)));
        auto found = m_cellEms.find(key);
        if (found == m_cellEms.end())
            found = m_cellEms.emplace(key, EmForCell(path, key.second)).first;
        return found->second;
    }

    std::map<FontKey, std::shared_ptr<const RealizedFont>> m_fonts;
    std::map<std::pair<std::string, int>, int> m_cellEms;
};

}  // namespace

std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONTW &logFont, int dpi)
{
    // Held across the whole of Realize, which opens faces and changes both cache maps.
    std::lock_guard lock(FreeType::Get().mutex);
    return FontCache::Get().Realize(logFont, dpi);
}

}  // namespace plat::gdi
