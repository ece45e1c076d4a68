// The string list and its file: the bytes written, what loads back, damaged
// and cut files, and a save that fails without losing the old list.
#include <filesystem>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "forms/toolkit/StringList.h"
#include "support/AllocationPeak.h"
#include "support/CStringText.h"

namespace string_list_tests {

// The same file under two names: relative to the device's root for the fixture's file calls, and
// as a device path for the list.
constexpr char kListFile[] = "My Documents/UAContents/CannedText_0409.bin";
constexpr char16_t kListPath[] = u"\\My Documents\\UAContents\\CannedText_0409.bin";

// One entry as the file holds it: a 32-bit count, then the UTF-16LE units.
std::string CountedEntry(uint32_t count, const std::u16string &text)
{
    std::string bytes;
    // The count is written as given and not checked against the text, so damaged entries can be
    // built: 0x7FFFFFFF before "xyz" still makes only 4 + 6 bytes.
    toolkit_fixtures::PutLittleEndian(bytes, count, 4);
    for (char16_t c : text)
        toolkit_fixtures::PutLittleEndian(bytes, c, 2);
    return bytes;
}

// The count is in UTF-16 units, not bytes: "first" gives a count of 5 and 14 bytes in all.
std::string Entry(const std::u16string &text)
{
    return CountedEntry(uint32_t(text.size()), text);
}

// Follows the links from the head, so a comparison checks the order and the chaining of the nodes
// as well as their texts.
std::vector<std::u16string> Texts(const CStringList &list)
{
    std::vector<std::u16string> texts;
    for (LIST_NODE *node = list.GetHead(); node; node = node->pNext)
        texts.push_back(S(CStringList::GetText(node)));
    return texts;
}

using Texts16 = std::vector<std::u16string>;

class StringListFile : public ToolkitTest {
protected:
    // The base must run first, as it prepares the device. Writing a file makes the folder exist,
    // which SaveToFile needs: it fails where the folder is missing.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        device.WriteFile("My Documents/UAContents/.keep", "");
    }
};

TEST_F(StringListFile, SavesNonEmptyTextsAfterTheMarkerAndLoadsThemBack)
{
    CStringList list;
    list.AddTail(u"Call me");
    // An empty text counts as an entry in memory but is left out of the file, so three entries
    // come back as two.
    list.AddTail(CString());
    list.AddTail(u"On my way \u263A");
    ASSERT_EQ(list.GetCount(), 3);
    ASSERT_TRUE(list.SaveToFile(kListPath));

    EXPECT_EQ(device.ReadFile(kListFile), "\xEF" + Entry(u"Call me") + Entry(u"On my way \u263A"));
    // The new content is written beside the list under this name; after a good save it must not be
    // left over.
    EXPECT_FALSE(std::filesystem::exists(device.Host(std::string(kListFile) + ".new")));

    CStringList loaded;
    EXPECT_TRUE(loaded.LoadFromFile(kListPath));
    EXPECT_EQ(Texts(loaded), (Texts16{u"Call me", u"On my way \u263A"}));
}

// A file with only the marker is a valid empty list. In the second row the count is 5 but the
// loaded text ends at the NUL; all five units are still passed over, or "e" would not be found.
// The explicit length 5 keeps the literal from ending at its own NUL.
TEST_F(StringListFile, LoadsWellFormedFilesWhole)
{
    const struct {
        const char *name;
        std::string bytes;
        Texts16 expected;
    } cases[] = {
        {"only the marker", "\xEF", {}},
        {"a NUL ends a text", "\xEF" + Entry(std::u16string(u"ab\0cd", 5)) + Entry(u"e"), {u"ab", u"e"}},
        {"texts of any length", "\xEF" + Entry(std::u16string(1000, u'q')), {std::u16string(1000, u'q')}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile(kListFile, c.bytes);
        CStringList list;
        EXPECT_TRUE(list.LoadFromFile(kListPath));
        EXPECT_EQ(Texts(list), c.expected);
    }
}

// Loading does not empty the list first. A caller who wants only the file's texts has to start
// with an empty list.
TEST_F(StringListFile, LoadingAppendsToWhatTheListHolds)
{
    device.WriteFile(kListFile, "\xEF" + Entry(u"b"));
    CStringList list;
    list.AddTail(u"a");
    EXPECT_TRUE(list.LoadFromFile(kListPath));
    EXPECT_EQ(Texts(list), (Texts16{u"a", u"b"}));
}

// Without the right marker nothing is read, even though a sound entry follows it. An empty file is
// refused, unlike one that holds just the marker.
TEST_F(StringListFile, RefusedFilesAppendNothing)
{
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"a wrong marker", "\xEE" + Entry(u"x")},
        {"an empty file", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile(kListFile, c.bytes);
        CStringList list;
        list.AddTail(u"kept");
        EXPECT_FALSE(list.LoadFromFile(kListPath));
        EXPECT_EQ(Texts(list), Texts16{u"kept"});
    }
    CStringList list;
    EXPECT_FALSE(list.LoadFromFile(u"\\My Documents\\UAContents\\missing.bin"));
    EXPECT_FALSE(list.LoadFromFile(nullptr));
    EXPECT_EQ(list.GetCount(), 0);
}

// A count the file cannot hold, whether damaged or cut short, makes its text
// of the characters there; what came before stays and the load says 0.
TEST_F(StringListFile, DamagedFilesKeepTheTextsReadAndNeverOverAllocate)
{
    // A sound entry stands before each damage, to show that texts already read are kept.
    const std::string first = "\xEF" + Entry(u"first");
    // Cutting "second" after 4 + 6 bytes leaves three units, "sec"; after 4 + 5 bytes the odd byte
    // is dropped and "se" remains. A count with no characters behind it adds no empty text. A zero
    // count ends the load, so "later" is not reached.
    const struct {
        const char *name;
        std::string bytes;
        Texts16 expected;
    } cases[] = {
        {"a count of 0x7FFFFFFF", first + CountedEntry(0x7FFFFFFF, u"xyz"), {u"first", u"xyz"}},
        {"a count of 0xFFFFFFFF", first + CountedEntry(0xFFFFFFFF, u"xyz"), {u"first", u"xyz"}},
        {"a file cut inside a text", first + Entry(u"second").substr(0, 4 + 2 * 3), {u"first", u"sec"}},
        {"a file cut inside a character", first + Entry(u"second").substr(0, 4 + 5), {u"first", u"se"}},
        {"a file cut after a count", first + CountedEntry(4, u""), {u"first"}},
        {"a file cut inside a count", first + CountedEntry(4, u"").substr(0, 3), {u"first"}},
        {"a zero count", first + CountedEntry(0, u"") + Entry(u"later"), {u"first"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile(kListFile, c.bytes);
        CStringList list;
        // Made just before the load, so that it is the load's memory that gets measured.
        AllocationPeak peak;
        EXPECT_FALSE(list.LoadFromFile(kListPath));
        if (AllocationPeak::Available()) {
            // A buffer sized from the count 0x7FFFFFFF would take about 4 GB, far over this limit;
            // the size must come from what the file really holds.
            EXPECT_LT(peak.Bytes(), 64 * 1024);
        }
        EXPECT_EQ(Texts(list), c.expected);
    }
}

TEST_F(StringListFile, AFailedSaveLeavesTheOldListWhole)
{
    const std::string old = "\xEF" + Entry(u"old one") + Entry(u"old two");
    device.WriteFile(kListFile, old);
    // A folder where the new file would be written makes the save fail.
    std::filesystem::create_directories(device.Host(std::string(kListFile) + ".new"));

    CStringList list;
    list.AddTail(u"new");
    // The blocked name keeps the new content from being written, and the old list must then be
    // untouched byte for byte.
    EXPECT_FALSE(list.SaveToFile(kListPath));
    EXPECT_EQ(device.ReadFile(kListFile), old);

    EXPECT_FALSE(list.SaveToFile(nullptr));
    EXPECT_FALSE(list.SaveToFile(u"\\No Such Folder\\list.bin"));
}

TEST_F(StringListFile, ASaveReplacesTheOldFile)
{
    // Longer than the new text, so that bytes left over from the old file would show at the end.
    device.WriteFile(kListFile, "\xEF" + Entry(u"a much longer old text than the new one"));
    CStringList list;
    list.AddTail(u"new");
    EXPECT_TRUE(list.SaveToFile(kListPath));
    EXPECT_EQ(device.ReadFile(kListFile), "\xEF" + Entry(u"new"));
}

// A text counts as present only if it matches in full and in case, so "yes", "Yes!" and "Ye" are
// all added beside "Yes". A null text is refused and adds nothing.
TEST(StringListTexts, AddUniqueComparesWholeTextsInTheSameCase)
{
    CStringList list;
    EXPECT_TRUE(list.AddUnique(u"Yes"));
    EXPECT_FALSE(list.AddUnique(u"Yes"));
    EXPECT_TRUE(list.AddUnique(u"yes"));
    EXPECT_TRUE(list.AddUnique(u"Yes!"));
    EXPECT_TRUE(list.AddUnique(u"Ye"));
    EXPECT_FALSE(list.AddUnique(nullptr));
    EXPECT_EQ(Texts(list), (Texts16{u"Yes", u"yes", u"Yes!", u"Ye"}));
}

// The skipped entry is told by its node and not by its text: with one "a" in the list, skipping it
// finds none, but a second "a" is found while the first is skipped. A null list or a null text
// gives FALSE.
TEST(StringListTexts, ContainsTextPassesOverTheSkippedNode)
{
    CStringList list;
    EXPECT_FALSE(List_ContainsText(&list, u"a", nullptr));
    EXPECT_FALSE(List_ContainsText(nullptr, u"a", nullptr));

    LIST_NODE *a = list.AddTail(u"a");
    list.AddTail(u"b");
    EXPECT_TRUE(List_ContainsText(&list, u"a", nullptr));
    EXPECT_FALSE(List_ContainsText(&list, u"a", a));
    EXPECT_FALSE(List_ContainsText(&list, u"A", nullptr));
    EXPECT_FALSE(List_ContainsText(&list, nullptr, nullptr));
    list.AddTail(u"a");
    EXPECT_TRUE(List_ContainsText(&list, u"a", a));
}

TEST(StringListTexts, KeepsManyTextsInOrderAcrossNodeBlocks)
{
    CStringList list;
    Texts16 expected;
    for (int i = 0; i < 25; ++i) {
        // Each text has its own length and letter, from one "a" to 25 times "y", so a lost,
        // repeated or swapped node is noticed.
        std::u16string text(size_t(i + 1), char16_t(u'a' + i));
        list.AddTail(CString(text.c_str()));
        expected.push_back(text);
    }
    EXPECT_EQ(list.GetCount(), 25);
    EXPECT_EQ(Texts(list), expected);
}

TEST(StringListTexts, RemoveAllEmptiesTheListForReuse)
{
    // AddressSanitizer reports the texts or node blocks if any is left behind.
    CStringList list;
    for (int i = 0; i < 25; ++i)
        list.AddTail(CString(std::u16string(size_t(i + 1), u'x').c_str()));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    // Emptying an empty list must do no harm, and the list must accept texts afterwards.
    list.RemoveAll();

    list.AddTail(u"again");
    EXPECT_EQ(Texts(list), Texts16{u"again"});
}

// Removes a middle node, the tail and the head in turn, until "c" is head and tail at once. The
// other node pointers stay valid through each removal, and a null node is ignored.
TEST(StringListTexts, RemoveNodeUnlinksHeadMiddleAndTailAndReusesTheList)
{
    CStringList list;
    LIST_NODE *a = list.AddTail(u"a");
    LIST_NODE *b = list.AddTail(u"b");
    LIST_NODE *c = list.AddTail(u"c");
    LIST_NODE *d = list.AddTail(u"d");

    list.RemoveNode(b);
    EXPECT_EQ(Texts(list), (Texts16{u"a", u"c", u"d"}));
    list.RemoveNode(d);
    EXPECT_EQ(Texts(list), (Texts16{u"a", u"c"}));
    list.RemoveNode(a);
    EXPECT_EQ(Texts(list), Texts16{u"c"});
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveNode(nullptr);
    EXPECT_EQ(list.GetCount(), 1);

    // The last node frees the blocks; the list then starts afresh, and the
    // tail appended after it is the head as well.
    list.RemoveNode(c);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    list.AddTail(u"e");
    LIST_NODE *f = list.AddTail(u"f");
    // Removing the tail must make "e" the tail again; otherwise "g" would be linked behind the
    // removed node and be missing from the walk.
    list.RemoveNode(f);
    list.AddTail(u"g");
    EXPECT_EQ(Texts(list), (Texts16{u"e", u"g"}));
}

}  // namespace string_list_tests
