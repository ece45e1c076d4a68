// Slide shows for the tests that play stored messages: the media a slide
// holds (pictures by ImageMagick, GIFs by the GIF builder, WAVs, UTF-16
// texts with their mark, HTML and SVG), a SMIL presentation written by the
// test, and the package of both filed in the Inbox as a retrieved message,
// the way `tessaly store import` files one. Header only: it uses the core
// and store libraries, which test_support does not link.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/net/Mm1Library.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "platform/comref.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/GifBuilder.h"
#include "support/MediaFixtures.h"
#include "support/PackageWriter.h"

namespace slideshow {

// A picture of one colour ("#RRGGBB" or a name) made by ImageMagick; the
// extension of name picks the format.
inline std::string Picture(const std::string &name, int width, int height, const std::string &colour)
{
    const std::string bytes = MadeFile(name, [&](const std::string &path) {
        return std::system(("/usr/bin/convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                            " 'xc:" + colour + "' '" + path + "' >/dev/null 2>&1")
                               .c_str()) == 0;
    });
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// A GIF whose frames are the colours (0xRRGGBB) in turn, each shown
// delay hundredths of a second, looping.
inline std::string AnimatedGif(int width, int height, const std::vector<uint32_t> &colours, int delay)
{
    GifDesc desc = Screen(width, height, colours);
    desc.loop = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        desc.frames.push_back(SolidFrame(0, 0, width, height, uint8_t(i)));
        desc.frames.back().delay = delay;
    }
    return BuildGif(desc);
}

// UTF-16LE text behind its mark FF FE, as the store keeps text parts.
inline std::string Utf16Text(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

inline std::string Html(const std::string &body)
{
    return "<html><body>" + body + "</body></html>";
}

// A drawing of one filled rectangle over the whole canvas.
inline std::string Drawing(int width, int height, const std::string &fill)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
           std::to_string(height) + "'><rect width='" + std::to_string(width) + "' height='" +
           std::to_string(height) + "' fill='" + fill + "'/></svg>";
}

// One media element of a slide: <tag src="src" region=.. begin=.. end=..
// attributes>; a negative time is left out, an empty region too.
inline std::string Media(const std::string &tag, const std::string &src, const std::string &region = "",
                         int beginMs = -1, int endMs = -1, const std::string &attributes = "")
{
    std::string item = "<" + tag + " src=\"" + src + "\"";
    if (!attributes.empty())
        item += " " + attributes;
    if (!region.empty())
        item += " region=\"" + region + "\"";
    if (beginMs >= 0)
        item += " begin=\"" + std::to_string(beginMs) + "ms\"";
    if (endMs >= 0)
        item += " end=\"" + std::to_string(endMs) + "ms\"";
    return item + "/>";
}

inline std::string Slide(int durationMs, const std::vector<std::string> &items)
{
    std::string par = "<par dur=\"" + std::to_string(durationMs) + "ms\">";
    for (const std::string &item : items)
        par += item;
    return par + "</par>";
}

// The regions "Image" and "Text" (edges in percent: left, top, width,
// height) on a root of the background colour, then the slides.
struct Layout {
    std::string background = "#FFFFFF";
    int image[4] = {0, 0, 100, 70};
    int text[4] = {0, 70, 100, 30};
};

inline std::string Smil(const Layout &layout, const std::vector<std::string> &slides)
{
    auto region = [](const char *id, const int *edges) {
        return std::string("<region id=\"") + id + "\" left=\"" + std::to_string(edges[0]) + "%\" top=\"" +
               std::to_string(edges[1]) + "%\" width=\"" + std::to_string(edges[2]) + "%\" height=\"" +
               std::to_string(edges[3]) + "%\" fit=\"meet\"/>";
    };
    std::string smil = "<smil><head><layout><root-layout background-color=\"" + layout.background +
                       "\" width=\"240\" height=\"320\"/>" + region("Image", layout.image) +
                       region("Text", layout.text) + "</layout></head><body>";
    for (const std::string &slide : slides)
        smil += slide;
    return smil + "</body></smil>";
}

// A part named by its file name as the SMIL refers to it.
inline WrittenPart Part(const std::string &fileName, const std::string &contentType, const std::string &bytes)
{
    return WrittenPart{fileName, contentType, bytes, u"", std::u16string(fileName.begin(), fileName.end())};
}

// Header fields of a retrieved message as the centre sent them; an empty
// one is absent.
struct Header {
    std::u16string from;
    std::u16string to;
    std::u16string cc;
    std::u16string subject;
};

// Files a package of the parts and the SMIL in the Inbox as a retrieved
// message of the kind (PR_MMS_MSG_STATE) with the header fields and gives its
// key; -1 when that failed. The store is the process's own (QVR_Global's),
// which stored messages open through.
inline int File(const TestDevice &device, IMsgStore *store, const std::vector<WrittenPart> &parts,
                const std::string &smil, int kind = 1, const Header &fields = {})
{
    CStoreHelper helper(store);
    ComRef<IMessage> created;
    if (FAILED(helper.CreateMessage(PR_STORE_INBOX_ENTRYID, created.Out())))
        return -1;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    CMMSMessage stored;
    if (!stored.OpenFromMapi(created.Get(), folder, 0))
        return -1;
    CString package;
    stored.GetPackagePath(&package);
    WritePartsPackage(device, static_cast<LPCWSTR>(package), parts, smil);
    if (::testing::Test::HasFatalFailure())
        return -1;
    auto encoded = [](const std::u16string &text) {
        return std::unique_ptr<void, void (*)(void *)>(
            text.empty() ? nullptr : Text_ToMm1String(CString(text.c_str()), TEXT_CODE_UTF8), &Mm1_FreeString);
    };
    const auto from = encoded(fields.from), to = encoded(fields.to), cc = encoded(fields.cc),
               subject = encoded(fields.subject);
    MM1_RETRIEVE_RESULT header{};
    header.from = from.get();
    header.to = to.get();
    header.cc = cc.get();
    header.subject = subject.get();
    header.messageClass = 128;
    header.priority = 129;
    if (!stored.StoreReceived(&header))
        return -1;
    if (kind != 1 && !stored.GetProps()->SetState(kind))
        return -1;
    return stored.GetProps()->GetKey();
}

// The filed message, opened as the read side opens a message of the Inbox.
inline std::unique_ptr<CMMSMessage> Open(IMsgStore *store, int key)
{
    CStoreHelper helper(store);
    return std::unique_ptr<CMMSMessage>(
        helper.FindMessage(PR_STORE_INBOX_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(intptr_t(key))));
}

// The show most tests play, 12 s in all on a root of #336699:
// 1. 4 s: a red JPEG and a text;
// 2. 5 s: a GIF (green, blue), a text from 2 s on and a 1 s WAV;
// 3. 3 s: a text long enough to need scrolling.
constexpr int kThreeSlidesTotal = 12000;
constexpr char kThreeSlidesBackground[] = "#336699";
constexpr uint32_t kThreeSlidesRed = 0xFF0000;
constexpr uint32_t kThreeSlidesGreen = 0x00C000, kThreeSlidesBlue = 0x0000FF;

inline std::u16string LongText()
{
    std::u16string text;
    for (int line = 1; line <= 30; ++line)
        text += u"Line " + std::u16string(1, char16_t(u'A' + line % 26)) + u" of a text too long for its band.\r\n";
    return text;
}

struct Show {
    std::vector<WrittenPart> parts;
    std::string smil;
};

inline Show ThreeSlides()
{
    Layout layout;
    layout.background = kThreeSlidesBackground;
    return Show{{Part("red.jpg", "image/jpeg", Picture("red.jpg", 160, 120, "#FF0000")),
                 Part("one.txt", "text/plain", Utf16Text(u"The first slide's text")),
                 Part("anim.gif", "image/gif", AnimatedGif(80, 60, {kThreeSlidesGreen, kThreeSlidesBlue}, 50)),
                 Part("two.txt", "text/plain", Utf16Text(u"Two seconds into the second slide")),
                 Part("beep.wav", "audio/wav", Wav(1000)),
                 Part("three.txt", "text/plain", Utf16Text(LongText()))},
                Smil(layout, {Slide(4000, {Media("img", "red.jpg", "Image"), Media("text", "one.txt", "Text")}),
                              Slide(5000, {Media("img", "anim.gif", "Image"), Media("text", "two.txt", "Text", 2000),
                                           Media("audio", "beep.wav")}),
                              Slide(3000, {Media("text", "three.txt", "Text")})})};
}

}  // namespace slideshow
