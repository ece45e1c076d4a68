#include "store/SmilWriter.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

constexpr size_t kAttrBytes = 260;

struct CrtFileCloser {
    void operator()(CRT_FILE *file) const { Crt_fclose(file); }
};
using CrtFilePtr = std::unique_ptr<CRT_FILE, CrtFileCloser>;

int Red(COLORREF color) { return int(color & 0xFF); }
int Green(COLORREF color) { return int((color >> 8) & 0xFF); }
int Blue(COLORREF color) { return int((color >> 16) & 0xFF); }

// The file name as it goes into an attribute: UTF-8, because the reader
// decodes src as UTF-8, with the characters that would end the attribute or
// open markup escaped, so that any name keeps the file well-formed.
std::string AttributeText(const CString &name)
{
    int length = name.GetLength();
    if (length == 0)
        return {};
    int bytes = WideCharToMultiByte(CP_UTF8, 0, name, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, length, utf8.data(), bytes, nullptr, nullptr);
    std::string escaped;
    escaped.reserve(utf8.size());
    for (char ch : utf8) {
        switch (ch) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += ch; break;
        }
    }
    return escaped;
}

// The style attributes of a text element, in the one order peers expect.
void TextAttributes(const MMS_PART *part, std::string *out)
{
    char buffer[96];
    *out = " region=\"Text\"";
    if (part->hasFontColor) {
        _snprintf(buffer, sizeof buffer, " fontcolor=\"#%02x%02x%02x\"", Red(part->fontColor),
                  Green(part->fontColor), Blue(part->fontColor));
        *out += buffer;
    }
    if (part->hasBgColor) {
        _snprintf(buffer, sizeof buffer, " background-color=\"#%02x%02x%02x\"", Red(part->bgColor),
                  Green(part->bgColor), Blue(part->bgColor));
        *out += buffer;
    }
    if (part->hasFontSize) {
        _snprintf(buffer, sizeof buffer, " fontsize=\"%d\"", part->fontSize);
        *out += buffer;
    }
}

const char *RegionName(int flag) { return flag ? "Text" : "Image"; }

// Bytes a text takes in a file opened in text mode, where every line feed
// goes out as CR LF.
size_t TextModeBytes(std::string_view text)
{
    return text.size() + size_t(std::count(text.begin(), text.end(), '\n'));
}

// The element line of one medium, line feed included; false when the medium
// has no part or file name, or the kind is unknown.
bool FormatMediaLine(const MMS_SLIDE_MEDIA *media, int kind, std::string *line)
{
    if (!media || !media->part)
        return false;
    std::string source = AttributeText(CString(MmsPart_GetFileName(media->part)));
    if (source.empty())
        return false;
    const char *element = nullptr;
    std::string attributes;
    switch (kind) {
    case SMIL_WRITE_IMAGE:
    case SMIL_WRITE_VIDEO:
        element = kind == SMIL_WRITE_IMAGE ? "img" : "video";
        attributes = std::string(" region=\"") + RegionName(media->region) + "\"";
        break;
    case SMIL_WRITE_AUDIO:
        element = "audio";
        break;
    case SMIL_WRITE_TEXT:
        element = "text";
        TextAttributes(media->part, &attributes);
        break;
    default:
        return false;
    }
    *line = std::string("<") + element + " src=\"" + source + "\"" + attributes + "/>\n";
    return true;
}

// Where the presentation goes: into a file, or nowhere, only counted, so that
// the size estimate is the byte count of exactly what the writer writes.
// Collects the first failure so one check at the end covers them all.
class SmilOut {
public:
    // Without a file the text is only counted.
    explicit SmilOut(CRT_FILE *file) : m_file(file) {}
    void Text(std::string_view text)
    {
        m_bytes += TextModeBytes(text);
        if (m_file && Crt_fwrite(text.data(), 1, text.size(), m_file) != text.size())
            m_ok = false;
    }
    template <typename... T> void Print(const char *format, T... values)
    {
        char line[kAttrBytes];
        const int n = _snprintf(line, sizeof line, format, values...);
        if (n < 0 || size_t(n) >= sizeof line) {
            m_ok = false;
            return;
        }
        Text(std::string_view(line, size_t(n)));
    }
    void Media(const MMS_SLIDE_MEDIA *media, int kind)
    {
        // A record without a part or a file name is left out; a line that
        // cannot be formatted spoils the file.
        if (!media || !media->part || !MmsPart_GetFileName(media->part)[0])
            return;
        std::string line;
        if (!FormatMediaLine(media, kind, &line)) {
            m_ok = false;
            return;
        }
        Text(line);
    }
    bool Ok() const { return m_ok; }
    size_t Bytes() const { return m_bytes; }

private:
    CRT_FILE *m_file;
    size_t m_bytes = 0;
    bool m_ok = true;
};

void WriteLayout(SmilOut *out, const CMsgContent *content, bool rootLayout)
{
    out->Print("<smil>\n<head>\n<meta name=\"title\" content=\"mms\"/>\n<layout>\n");
    if (rootLayout) {
        COLORREF bg = content->background;
        out->Print("<root-layout background-color=\"#%02x%02x%02x\" width=\"%d\" height=\"%d\" />\n", Red(bg),
                   Green(bg), Blue(bg), content->rootWidth, content->rootHeight);
    }
    // Region edges are already percent of the root layout.
    for (int i = 0; i < content->regionCount; i++) {
        const MMS_REGION &region = content->regions[i];
        out->Print("<region id=\"%s\" left=\"%d%%\" top=\"%d%%\" width=\"%d%%\" height=\"%d%%\" fit=\"%s\" />\n",
                   region.kind ? "Text" : "Image", region.left, region.top, region.right - region.left,
                   region.bottom - region.top, Smil_FitName(region.fit));
    }
    out->Print("</layout>\n</head>\n<body>\n");
}

void WriteSlide(SmilOut *out, const MMS_SLIDE *slide)
{
    char attr[kAttrBytes];
    out->Print("<par%s >\n", Smil_AppendTimeAttr(attr, sizeof attr, "dur", slide->duration));
    // A video takes the picture's place and plays its own sound.
    bool video = slide->media[SLIDE_SLOT_VIDEO] != nullptr;
    if (!video)
        out->Media(slide->media[SLIDE_SLOT_IMAGE], SMIL_WRITE_IMAGE);
    out->Media(slide->media[SLIDE_SLOT_TEXT], SMIL_WRITE_TEXT);
    if (!video)
        out->Media(slide->media[SLIDE_SLOT_AUDIO], SMIL_WRITE_AUDIO);
    out->Media(slide->media[SLIDE_SLOT_VIDEO], SMIL_WRITE_VIDEO);
    out->Print("</par>\n");
}

// The dialect has one layout of one or two regions; nothing else is written.
bool HasWritableLayout(const CMsgContent *content)
{
    return content->regionCount >= 1 && content->regionCount <= 2 && content->regions;
}

void WritePresentation(SmilOut *out, const CMsgContent *content, const CPointerList *slides, bool rootLayout)
{
    WriteLayout(out, content, rootLayout);
    for (LIST_NODE *node = slides->m_pHead; node; node = node->pNext) {
        if (node->data)
            WriteSlide(out, static_cast<const MMS_SLIDE *>(node->data));
    }
    out->Print("</body>\n</smil>\n");
}

}  // namespace

const char *Smil_FitName(int fit)
{
    switch (fit) {
    case MMS_FIT_HIDDEN: return "hidden";
    case MMS_FIT_FILL: return "fill";
    case MMS_FIT_SLICE: return "slice";
    case MMS_FIT_SCROLL: return "scroll";
    default: return "meet";
    }
}

const char *Smil_AppendTimeAttr(char *buffer, size_t capacity, const char *name, int ms)
{
    if (!buffer || capacity == 0)
        return "";
    buffer[0] = '\0';
    if (!name)
        return buffer;
    int n = _snprintf(buffer, capacity, " %s=\"%dms\"", name, ms);
    if (n < 0 || size_t(n) >= capacity)
        buffer[0] = '\0';
    return buffer;
}

BOOL Smil_WriteMediaElement(CRT_FILE *file, const MMS_SLIDE_MEDIA *media, int kind)
{
    std::string line;
    if (!file || !FormatMediaLine(media, kind, &line))
        return FALSE;
    return Crt_fwrite(line.data(), 1, line.size(), file) == line.size();
}

BOOL Smil_WriteFile(LPCWSTR path, const CMsgContent *content, const CPointerList *slides)
{
    if (!path || !content || !slides || !HasWritableLayout(content))
        return FALSE;
    CrtFilePtr file(Crt_wfopen(path, u"w"));
    if (!file)
        return FALSE;
    SmilOut out(file.get());
    const bool rootLayout = Config_GetDword(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT) != 0;
    WritePresentation(&out, content, slides, rootLayout);
    return out.Ok() && Crt_fclose(file.release()) == 0;
}

int Smil_EstimateSize(const CMsgContent *content)
{
    if (!content || !HasWritableLayout(content))
        return 0;
    try {
        SmilOut counter(nullptr);
        // Counted whatever the writer's setting, so that the estimate never
        // falls short of a message the writer will make.
        WritePresentation(&counter, content, &content->m_slides, true);
        return counter.Bytes() > size_t(INT_MAX) ? INT_MAX : int(counter.Bytes());
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int Smil_MediaLineLength(const MMS_SLIDE_MEDIA *media, int kind)
{
    int writeKind = 0;
    switch (kind) {
    case SMIL_LINE_IMAGE: writeKind = SMIL_WRITE_IMAGE; break;
    case SMIL_LINE_TEXT: writeKind = SMIL_WRITE_TEXT; break;
    case SMIL_LINE_AUDIO: writeKind = SMIL_WRITE_AUDIO; break;
    case SMIL_LINE_VIDEO: writeKind = SMIL_WRITE_VIDEO; break;
    default: return 0;
    }
    try {
        std::string line;
        if (!FormatMediaLine(media, writeKind, &line))
            return 0;
        return int(TextModeBytes(line));
    } catch (const std::bad_alloc &) {
        return 0;
    }
}
