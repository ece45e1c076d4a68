#include "store/SmilWriter.h"

#include <memory>
#include <string>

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

// Collects the first failed write so one check at the end covers them all.
class SmilOut {
public:
    explicit SmilOut(CRT_FILE *file) : m_file(file) {}
    template <typename... T> void Print(const char *format, T... values)
    {
        if (Crt_fprintf(m_file, format, values...) < 0)
            m_ok = false;
    }
    void Media(const MMS_SLIDE_MEDIA *media, int kind)
    {
        // A record without a part or a file name is left out; a failed write
        // spoils the file.
        if (!media || !media->part || !MmsPart_GetFileName(media->part)[0])
            return;
        if (!Smil_WriteMediaElement(m_file, media, kind))
            m_ok = false;
    }
    bool Ok() const { return m_ok; }

private:
    CRT_FILE *m_file;
    bool m_ok = true;
};

void WriteLayout(SmilOut *out, const CMsgContent *content)
{
    out->Print("<smil>\n<head>\n<meta name=\"title\" content=\"mms\"/>\n<layout>\n");
    if (Config_GetDword(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT) != 0) {
        COLORREF bg = content->background;
        out->Print("<root-layout background-color=\"#%02x%02x%02x\" width=\"%d\" height=\"%d\" />\n", Red(bg),
                   Green(bg), Blue(bg), content->rootWidth, content->rootHeight);
    }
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
    if (!file || !media || !media->part)
        return FALSE;
    std::string source = AttributeText(CString(MmsPart_GetFileName(media->part)));
    if (source.empty())
        return FALSE;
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
        return FALSE;
    }
    return Crt_fprintf(file, "<%s src=\"%s\"%s/>\n", element, source.c_str(), attributes.c_str()) >= 0;
}

BOOL Smil_WriteFile(LPCWSTR path, const CMsgContent *content, const CPointerList *slides)
{
    if (!path || !content || !slides)
        return FALSE;
    if (content->regionCount < 1 || content->regionCount > 2 || !content->regions)
        return FALSE;
    CrtFilePtr file(Crt_wfopen(path, u"w"));
    if (!file)
        return FALSE;
    SmilOut out(file.get());
    WriteLayout(&out, content);
    for (LIST_NODE *node = slides->m_pHead; node; node = node->pNext) {
        if (node->data)
            WriteSlide(&out, static_cast<const MMS_SLIDE *>(node->data));
    }
    out.Print("</body>\n</smil>\n");
    return out.Ok() && Crt_fclose(file.release()) == 0;
}
