// What the toolkit's tests share: a resource image of UI strings written at
// run time, emoticon sets with their ini file and GIF pictures, and the
// screen put back after each test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/files/RegUtils.h"
#include "platform/automation.h"
#include "support/GifBuilder.h"
#include "support/TestDevice.h"

namespace toolkit_fixtures {

inline void PutLittleEndian(std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// One resource entry of a compiled resource file: type and name ordinals.
inline void PutResource(std::string &out, WORD type, WORD name, const std::string &data)
{
    PutLittleEndian(out, uint32_t(data.size()), 4);
    PutLittleEndian(out, 32, 4);
    PutLittleEndian(out, 0xFFFF, 2);
    PutLittleEndian(out, type, 2);
    PutLittleEndian(out, 0xFFFF, 2);
    PutLittleEndian(out, name, 2);
    out += std::string(16, '\0');
    out += data;
    out.append((4 - data.size() % 4) % 4, '\0');
}

// A resource file holding the strings as string tables, as windres makes
// them: blocks of sixteen counted strings.
inline std::string StringImage(const std::map<UINT, std::u16string> &strings)
{
    std::string image;
    PutResource(image, 0, 0, "");
    std::map<WORD, std::vector<std::u16string>> blocks;
    for (const auto &[id, text] : strings) {
        auto &block = blocks[WORD(id / 16 + 1)];
        block.resize(16);
        block[id % 16] = text;
    }
    for (const auto &[name, block] : blocks) {
        std::string data;
        for (const std::u16string &text : block) {
            PutLittleEndian(data, uint32_t(text.size()), 2);
            for (char16_t c : text)
                PutLittleEndian(data, c, 2);
        }
        PutResource(image, 6, name, data);
    }
    return image;
}

// A GIF of one colour, w x h.
inline std::string SolidGif(int width, int height, uint32_t rgb)
{
    GifDesc desc = Screen(width, height, {rgb, 0x000000});
    desc.frames.push_back(SolidFrame(0, 0, width, height, 0));
    return BuildGif(desc);
}

// A GIF whose frames are the colours in order, each shown 500 ms.
inline std::string FramesGif(int width, int height, const std::vector<uint32_t> &colours)
{
    GifDesc desc = Screen(width, height, colours);
    desc.loop = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        desc.frames.push_back(SolidFrame(0, 0, width, height, uint8_t(i)));
        desc.frames.back().delay = 50;
    }
    return BuildGif(desc);
}

struct EmoticonEntry {
    std::string code;
    std::string picture;  // DYNICON; empty: the key is left out
};

// The ini text of a set.
inline std::string EmoticonIni(const std::vector<EmoticonEntry> &entries)
{
    std::string ini = "[GENERAL]\r\nCOUNT=" + std::to_string(entries.size()) + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        ini += "[EMOTICON" + std::to_string(i + 1) + "]\r\nEMOTION=" + entries[i].code + "\r\n";
        if (!entries[i].picture.empty())
            ini += "DYNICON=" + entries[i].picture + "\r\n";
    }
    return ini;
}

// A DWORD of the UI settings (SupportEmoticon, TextVScrollDelayTime, ...).
inline void SetUiSetting(LPCWSTR name, DWORD value)
{
    ASSERT_TRUE(Reg_WriteDword(u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", name, value, FALSE,
                               HKEY_LOCAL_MACHINE));
}

// The device's emoticon folder (folder setting 18 by default), UTF-8.
constexpr char kEmoticonFolder[] = "My Documents/UAContents/Emoticon/";
constexpr char16_t kEmoticonFolderPath[] = u"\\My Documents\\UAContents\\Emoticon\\";

// Writes the ini of the 240 x 320 screen and a GIF per entry into the
// folder (UTF-8, relative to the device's file system).
inline void WriteEmoticonSet(const TestDevice &device, const std::string &folder,
                             const std::vector<EmoticonEntry> &entries, const std::string &gif,
                             const std::string &iniName = "Emoticon_240x320.ini")
{
    device.WriteFile(folder + iniName, EmoticonIni(entries));
    for (const EmoticonEntry &e : entries)
        if (!e.picture.empty())
            device.WriteFile(folder + e.picture, gif);
}

// A memory DC over pixels a test reads: bottom-up rows of 32 bits.
class DrawTarget {
public:
    DrawTarget(int width, int height) : m_width(width), m_height(height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~DrawTarget()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC Dc() const { return m_dc; }
    // 0xRRGGBB at (x, y) from the top.
    uint32_t At(int x, int y) const { return m_bits[(m_height - 1 - y) * m_width + x] & 0xFFFFFF; }

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    uint32_t *m_bits = nullptr;
};

}  // namespace toolkit_fixtures

// A device with the default 240 x 320 screen at 96 DPI, set back afterwards.
class ToolkitTest : public DeviceTest {
protected:
    void SetUp() override { Auto_SetScreen(240, 320, 96); }
    void TearDown() override { Auto_SetScreen(240, 320, 96); }
};
