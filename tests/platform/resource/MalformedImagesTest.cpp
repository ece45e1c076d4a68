// Images may come from the device: every malformed one must be refused
// cleanly (the sanitizers watch for reads past the end), and a well-formed
// image with a malformed string block or menu must fail only that call.
#include <optional>
#include <string>
#include <vector>

#include "ResourceFixture.h"

namespace {

std::string Word(WORD value)
{
    return {char(value & 0xFF), char(value >> 8)};
}

std::string Dword(DWORD value)
{
    return Word(WORD(value & 0xFFFF)) + Word(WORD(value >> 16));
}

std::string Ordinal(WORD value)
{
    return Word(0xFFFF) + Word(value);
}

// UTF-16 text; with its NUL unless told otherwise.
std::string Text(const std::u16string &text, bool terminated = true)
{
    std::string bytes;
    for (char16_t c : text)
        bytes += Word(WORD(c));
    return terminated ? bytes + Word(0) : bytes;
}

std::string Padded(std::string bytes)
{
    bytes.resize((bytes.size() + 3) & ~size_t(3), '\0');
    return bytes;
}

constexpr size_t kTailSize = 16;   // DataVersion, MemoryFlags, LanguageId, Version, Characteristics

// One entry: its type and name fields, its data, and sizes that a test may
// make lie.
struct Entry {
    std::string typeAndName;
    std::string data;
    std::optional<DWORD> dataSize;
    std::optional<DWORD> headerSize;

    std::string Bytes() const
    {
        std::string ids = Padded(typeAndName);
        DWORD header = headerSize.value_or(DWORD(8 + ids.size() + kTailSize));
        DWORD size = dataSize.value_or(DWORD(data.size()));
        return Padded(Dword(size) + Dword(header) + ids + std::string(kTailSize, '\0') + data);
    }
};

const std::string kMark = Entry{Ordinal(0) + Ordinal(0), "", {}, {}}.Bytes();

std::string Image(const std::vector<Entry> &entries)
{
    std::string image = kMark;
    for (const Entry &entry : entries)
        image += entry.Bytes();
    return image;
}

Entry Data(WORD type, WORD name, std::string data)
{
    return {Ordinal(type) + Ordinal(name), std::move(data), {}, {}};
}

// A string block of counted texts.
std::string Strings(const std::vector<std::pair<WORD, std::u16string>> &texts)
{
    std::string block;
    for (const auto &[count, text] : texts)
        block += Word(count) + Text(text, false);
    return block;
}

// A menu template: the header and its items.
std::string MenuTemplate(WORD version, WORD headerExtra, const std::string &items)
{
    return Word(version) + Word(headerExtra) + items;
}

std::string Item(WORD option, WORD id, const std::u16string &text)
{
    return Word(option) + Word(id) + Text(text);
}

std::string Popup(WORD option, const std::u16string &text)
{
    return Word(option | MF_POPUP) + Text(text);
}

// n popups inside each other around one item.
std::string NestedPopups(int depth)
{
    std::string items;
    for (int i = 0; i < depth; ++i)
        items += Popup(MF_END, u"p");
    return items + Item(MF_END, 1, u"leaf");
}

}  // namespace

TEST_F(ResourceTest, BuiltImageLoadsWithItsEntries)
{
    // The builder the malformed cases start from makes images the loader takes.
    std::string image = Image({Data(10, 1, "abc"), {Text(u"KIND") + Text(u"Thing"), "xy", {}, {}}});
    device.WriteFile("Windows/Good.dll", image);
    DataFile good(u"\\Windows\\Good.dll");
    ASSERT_NE(good.Get(), nullptr);
    EXPECT_EQ(ResourceData(good.Get(), MAKEINTRESOURCEW(1), RT_RCDATA), "abc");
    EXPECT_EQ(ResourceData(good.Get(), u"thing", u"kind"), "xy");

    // The last entry may lack its padding; a mark alone is an empty image.
    device.WriteFile("Windows/Short.dll", image.substr(0, image.size() - 2));
    DataFile shortImage(u"\\Windows\\Short.dll");
    ASSERT_NE(shortImage.Get(), nullptr);
    EXPECT_EQ(ResourceData(shortImage.Get(), u"thing", u"kind"), "xy");
    device.WriteFile("Windows/Mark.dll", kMark);
    DataFile mark(u"\\Windows\\Mark.dll");
    ASSERT_NE(mark.Get(), nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(mark.Get(), MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST_F(ResourceTest, MalformedImagesAreRefusedAtLoad)
{
    const std::string good = Image({Data(10, 1, "abcd")});
    const std::string named = Text(u"TYPE") + Text(u"NAME");
    struct Case {
        const char *label;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"truncated mark", kMark.substr(0, 20)},
        {"no mark", Data(10, 1, "abcd").Bytes()},
        {"mark with data", Entry{Ordinal(0) + Ordinal(0), "data", {}, {}}.Bytes()},
        {"truncated entry header", kMark + Data(10, 1, "abcd").Bytes().substr(0, 12)},
        {"trailing bytes", good + "\x01\x02\x03\x04\x05\x06"},
        {"header shorter than its fields", Image({{Ordinal(10) + Ordinal(1), "abcd", {}, 24}})},
        // Consistent but for a header size that leaves the data unaligned.
        {"unaligned header size", kMark + Padded(Dword(4) + Dword(34) + Ordinal(10) + Ordinal(1) +
                                                 std::string(kTailSize + 2, '\0') + "abcd")},
        {"header past the end", Image({{Ordinal(10) + Ordinal(1), "abcd", {}, 0x1000}})},
        {"absurd header size", Image({{Ordinal(10) + Ordinal(1), "abcd", {}, 0xFFFFFFFC}})},
        {"data past the end", Image({{Ordinal(10) + Ordinal(1), "abcd", 5, {}}})},
        {"absurd data size", Image({{Ordinal(10) + Ordinal(1), "abcd", 0xFFFFFFF0, {}}})},
        {"data past the end after a good entry", good + Entry{named, "ab", 0x7FFFFFFF, {}}.Bytes()},
        // Texts that run to the end of their header (data follows), or of the file.
        {"unterminated type", kMark + Dword(4) + Dword(32) + Text(u"AAAAAAAAAAAA", false) + "dddd"},
        {"unterminated name", kMark + Dword(0) + Dword(32) + Ordinal(10) + Text(u"AAAAAAAAAA", false)},
        {"names leaving no room for the fields",
         Image({{Text(u"LONGTYPENAME") + Text(u"LONGERNAME"), "ab", {}, DWORD(8 + 26 + 22)}})},
    };
    for (const Case &c : cases) {
        device.WriteFile("Windows/Bad.dll", c.bytes);
        SetLastError(0);
        HMODULE module = LoadLibraryExW(u"\\Windows\\Bad.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_EQ(module, nullptr) << c.label;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT)) << c.label;
        if (module)
            FreeLibrary(module);
    }
}

TEST_F(ResourceTest, MalformedStringBlocksAndMenusFailOnlyTheirCall)
{
    const std::vector<Entry> entries = {
        // Block 1 (ids 0-15): id 0 claims more text than the block holds.
        Data(6, 1, Strings({{9, u"short"}})),
        // Block 2 (ids 16-31): id 16 is fine, id 17 runs past the end, and
        // id 18 lies beyond it.
        Data(6, 2, Strings({{2, u"ok"}, {40, u"cut"}})),
        Data(4, 1, MenuTemplate(0, 0, Item(MF_END, 7, u"fine"))),
        Data(4, 2, MenuTemplate(0, 0, "")),
        Data(4, 3, MenuTemplate(1, 0, Item(MF_END, 7, u"fine"))),
        Data(4, 4, MenuTemplate(0, 200, Item(MF_END, 7, u"fine"))),
        Data(4, 5, MenuTemplate(0, 0, Item(MF_END, 7, u"fine").substr(0, 8))),
        Data(4, 6, MenuTemplate(0, 0, Popup(MF_END, u"p") + Item(0, 1, u"never ends"))),
        Data(4, 7, MenuTemplate(0, 0, NestedPopups(40))),
        Data(4, 8, MenuTemplate(0, 0, Item(MF_END | MF_OWNERDRAW, 7, u"drawn"))),
        Data(4, 9, MenuTemplate(0, 0, NestedPopups(3))),
    };
    device.WriteFile("Windows/Content.dll", Image(entries));
    DataFile module(u"\\Windows\\Content.dll");
    ASSERT_NE(module.Get(), nullptr);

    EXPECT_EQ(LoadText(module.Get(), 16), u"ok");
    for (UINT id : {0u, 17u, 18u}) {
        WCHAR buffer[64] = u"junk";
        EXPECT_EQ(LoadStringW(module.Get(), id, buffer, 64), 0) << id;
        EXPECT_EQ(buffer[0], 0) << id;
    }

    for (WORD good : {1, 9}) {
        HMENU menu = LoadMenuW(module.Get(), MAKEINTRESOURCEW(good));
        EXPECT_NE(menu, nullptr) << good;
        DestroyMenu(menu);
    }
    for (WORD bad = 2; bad <= 8; ++bad) {
        SetLastError(0);
        EXPECT_EQ(LoadMenuW(module.Get(), MAKEINTRESOURCEW(bad)), nullptr) << bad;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT)) << bad;
    }
}
