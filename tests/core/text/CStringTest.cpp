/*
 * Pins down the reference-counted block behind CString and the operations built on it.
 * CSTRING_DATA holds the block's refs, length and alloc; copies share the block, and a write
 * through one owner first moves that owner to a block of its own. Empty strings can sit on one
 * static block whose count stays at -1. Many tests therefore keep a second string on the same
 * block and check that it still has the old text, or compare GetData() before and after to see
 * whether the block was reused. The last tests load from resources and copy from several threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "StringTestUtil.h"
#include "core/text/CString.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

TEST(CStringBlock, EmptyStringsShareTheStaticBlockWithoutCounting)
{
    CString empty;
    CString copy(empty);

    // Default construction and copying both attach the same static block, and the text pointer is
    // the one that GetAddress1() leads to.
    for (const CString *s : {&empty, &copy}) {
        EXPECT_EQ(s->GetData(), SharedEmptyBlock());
        EXPECT_EQ(static_cast<LPCWSTR>(*s), *GetAddress1());
    }
    // Two strings are attached at this point, yet the count is still -1: the static block is not
    // counted, so it can't reach zero and be freed.
    EXPECT_EQ(SharedEmptyBlock()->refs, -1);
    EXPECT_EQ(SharedEmptyBlock()->length, 0);
    EXPECT_EQ(SharedEmptyBlock()->alloc, 0);
    EXPECT_EQ(**GetAddress1(), 0);
}

TEST(CStringBlock, CopiesShareUntilOneIsWritten)
{
    CString a(u"hello");
    {
        CString b(a);
        CString c;
        c = a;
        EXPECT_EQ(b.GetData(), a.GetData());
        EXPECT_EQ(c.GetData(), a.GetData());
        // One reference each for a, b and c; copy construction and assignment both add one.
        EXPECT_EQ(a.GetData()->refs, 3);

        // The append detaches b alone, which takes the count from 3 to 2. The end of the scope
        // then drops c and leaves 1.
        b += u"!";
        EXPECT_NE(b.GetData(), a.GetData());
        EXPECT_EQ(S(b), u"hello!");
        EXPECT_EQ(S(a), u"hello");
        EXPECT_EQ(a.GetData()->refs, 2);
    }
    EXPECT_EQ(a.GetData()->refs, 1);
}

TEST(CStringBlock, EmptyAssignedToUnsharedStringKeepsItsBlock)
{
    CString s(u"abcde");
    CSTRING_DATA *block = s.GetData();
    // The sole owner keeps its room: only the length and the terminator change, and alloc stays at
    // the 5 characters of "abcde".
    s = CString();
    EXPECT_EQ(s.GetData(), block);
    EXPECT_EQ(block->length, 0);
    EXPECT_EQ(block->alloc, 5);
    EXPECT_EQ(s[0], 0);
}

TEST(CStringBlock, EmptyAssignedToSharedStringAttachesTheEmptyBlock)
{
    CString s(u"abcde");
    CString other(s);
    // The block can't be emptied in place here, because other still reads it. So s lets go of it,
    // the count drops from 2 to 1, and s moves to the static block.
    s = CString();
    EXPECT_EQ(s.GetData(), SharedEmptyBlock());
    EXPECT_EQ(other.GetData()->refs, 1);
    EXPECT_EQ(S(other), u"abcde");
}

TEST(CStringBlock, EmptyReleasesOrKeepsTheEmptyBlock)
{
    CString s(u"abc");
    s.Empty();
    EXPECT_EQ(s.GetData(), SharedEmptyBlock());
    // A second call finds the string already on the static block and has to leave it there.
    s.Empty();
    EXPECT_EQ(s.GetData(), SharedEmptyBlock());
}

TEST(CStringBlock, ConstructionAllocatesExactly)
{
    // The literal holds 'a', NUL, 'b' and a final NUL. With the count 3 the inner NUL is text and
    // not an end.
    const char16_t embedded[] = u"a\0b";
    // The constructors, operator+ and Mid leave no spare room, so alloc equals the length in each
    // row. In the code page row 0x80 becomes the euro sign, while 0x81, which has no character of
    // its own there, passes through as U+0081.
    struct Case {
        const char *name;
        CString s;
        std::u16string text;
    } cases[] = {
        {"wide text", CString(u"hello"), u"hello"},
        {"buffer and count", CString(u"hello", 3), u"hel"},
        {"buffer with a NUL", CString(embedded, 3), std::u16string(embedded, 3)},
        {"repeated character", CString(u'z', 4), u"zzzz"},
        {"ANSI", CString("abc"), u"abc"},
        {"ANSI 1252 byte", CString("a\x80\x81"), u"a\u20AC\u0081"},
        {"concatenation", CString(u"ab") + u"cde", u"abcde"},
        {"Mid", CString(u"abcdef").Mid(1, 3), u"bcd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S(c.s), c.text);
        EXPECT_EQ(c.s.GetData()->alloc, c.s.GetLength());
        EXPECT_EQ(c.s.GetData()->refs, 1);
        // Reading at the index equal to the length is allowed and gives the terminator.
        EXPECT_EQ(c.s[c.s.GetLength()], 0);
    }
}

TEST(CStringBlock, EmptySourcesGiveTheEmptyBlock)
{
    // Null text, empty text, a zero or negative count, and Mid from beyond the end all give the
    // static block and not a new block of length 0.
    const CString cases[] = {
        CString(static_cast<LPCWSTR>(nullptr)), CString(u""), CString(u"abc", 0), CString(u'x', 0),
        CString(u'x', -3), CString(static_cast<LPCSTR>(nullptr)), CString(""), CString() + CString(),
        CString(u"abc").Mid(5),
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].GetData(), SharedEmptyBlock()) << "case " << i;
}

TEST(CStringBlock, GetBufferGrowsAndKeepsCapacity)
{
    CString s(u"abc");
    CString shared(s);
    // The block is shared and has room for only 3, so GetBuffer must move s to its own block of 10
    // and carry the old text over.
    LPWSTR buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(s.GetData(), shared.GetData());
    EXPECT_EQ(s.GetData()->alloc, 10);
    EXPECT_EQ(s.GetLength(), 3);
    // Writing through the raw pointer doesn't update the length. ReleaseBuffer() without an
    // argument finds it from the terminator: 3 + 4 = 7.
    lstrcpyW(buffer + 3, u"defg");
    s.ReleaseBuffer();
    EXPECT_EQ(S(s), u"abcdefg");
    EXPECT_EQ(S(shared), u"abc");

    // Appending within the capacity stays in the block.
    CSTRING_DATA *block = s.GetData();
    // 7 + 3 = 10 fills the block exactly, so nothing is allocated.
    s += u"hij";
    EXPECT_EQ(s.GetData(), block);
    EXPECT_EQ(S(s), u"abcdefghij");
    // The eleventh character no longer fits, and the new block gets exactly 11.
    s += u'k';
    EXPECT_NE(s.GetData(), block);
    EXPECT_EQ(s.GetData()->alloc, 11);

    // A given count becomes the length, and the text is cut there.
    s.ReleaseBuffer(2);
    EXPECT_EQ(S(s), u"ab");
}

TEST(CStringConcat, FormsBuildOneExactBlock)
{
    CString ab(u"ab");
    CString empty;
    // A null operand counts as empty text on either side. The result is sized once from both
    // lengths, so alloc has no slack.
    struct Case {
        const char *name;
        CString s;
        std::u16string text;
    } cases[] = {
        {"string + string", ab + CString(u"cd"), u"abcd"},
        {"string + text", ab + u"c", u"abc"},
        {"text + string", u"xy" + ab, u"xyab"},
        {"string + character", ab + u'!', u"ab!"},
        {"string + null text", ab + static_cast<LPCWSTR>(nullptr), u"ab"},
        {"null text + string", static_cast<LPCWSTR>(nullptr) + ab, u"ab"},
        {"empty + text", empty + u"q", u"q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S(c.s), c.text);
        EXPECT_EQ(c.s.GetData()->alloc, c.s.GetLength());
    }
    // The operands must come through unchanged, since ab took part in several rows.
    EXPECT_EQ(S(ab), u"ab");
}

TEST(CStringConcat, AppendToItselfAndToSharedBlock)
{
    CString s(u"abc");
    // The source is the string's own block, which has room for only 3 of the 6 characters. The old
    // text must stay readable until it has been copied twice.
    s += s;
    EXPECT_EQ(S(s), u"abcabc");

    CString other(s);
    CSTRING_DATA *block = s.GetData();
    // Appending nothing must not detach: s stays on the block it shares with other.
    s += u"";
    EXPECT_EQ(s.GetData(), block);
    // The pointer leads to the second "abc" inside the block that s is about to leave, so it must
    // be read before that block is released.
    s += static_cast<LPCWSTR>(s) + 3;
    EXPECT_EQ(S(s), u"abcabcabc");
    EXPECT_EQ(S(other), u"abcabc");
}

TEST(CStringAssign, TextCharacterAndAnsi)
{
    CString s(u"hello world");
    CSTRING_DATA *block = s.GetData();
    // The block has room for 11 characters and a single owner, so 3 fit in place.
    s = u"bye";
    EXPECT_EQ(s.GetData(), block);   // unshared and large enough
    EXPECT_EQ(S(s), u"bye");
    s = u'x';
    EXPECT_EQ(S(s), u"x");
    // ANSI text is converted on assignment: byte 0x80 becomes the euro sign.
    s = "\x80uro";
    EXPECT_EQ(S(s), u"\u20ACuro");
    s = static_cast<LPCWSTR>(nullptr);
    EXPECT_EQ(s.GetLength(), 0);

    CString shared(u"text");
    CString copy(shared);
    // The assigned text must go to a new block, because shared still owns the old one.
    copy = u"other";
    EXPECT_EQ(S(shared), u"text");
    EXPECT_EQ(S(copy), u"other");
}

TEST(CStringOps, MidLeftRight)
{
    const CString s(u"abcdefghijkl");   // 12 characters
    // A negative start becomes 0 without shortening the count, so Mid(-2, 3) gives three
    // characters and not one. A count beyond the end is cut: Mid(10, 5) has 12 - 10 = 2 characters
    // left. Negative counts give nothing.
    struct Case {
        const char *name;
        CString result;
        std::u16string text;
    } cases[] = {
        {"Mid(10, 5)", s.Mid(10, 5), u"kl"},
        {"Mid(20, 5)", s.Mid(20, 5), u""},
        {"Mid(-2, 3)", s.Mid(-2, 3), u"abc"},
        {"Mid(3, -1)", s.Mid(3, -1), u""},
        {"Mid(4)", s.Mid(4), u"efghijkl"},
        {"Left(-3)", s.Left(-3), u""},
        {"Left(4)", s.Left(4), u"abcd"},
        {"Right(50)", s.Right(50), u"abcdefghijkl"},
        {"Right(3)", s.Right(3), u"jkl"},
        {"Right(0)", s.Right(0), u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S(c.result), c.text);
        // An empty result must be the static block and not an allocated block of length 0.
        if (c.text.empty()) {
            EXPECT_EQ(c.result.GetData(), SharedEmptyBlock());
        }
    }
}

TEST(CStringOps, FindAndReverseFind)
{
    const CString s(u"a,b,c");
    EXPECT_EQ(s.Find(u','), 1);
    // The result counts from the beginning of the string and not from the start position: the
    // comma is at 3, not at 1.
    EXPECT_EQ(s.Find(u',', 2), 3);
    EXPECT_EQ(s.Find(u',', 4), -1);
    EXPECT_EQ(s.Find(u'a', 5), -1);   // start at the length
    EXPECT_EQ(s.Find(u'x'), -1);
    EXPECT_EQ(CString().Find(u'a'), -1);
    EXPECT_EQ(s.ReverseFind(u','), 3);
    // 0 is a hit on the first character; only -1 means not found.
    EXPECT_EQ(s.ReverseFind(u'a'), 0);
    EXPECT_EQ(s.ReverseFind(u'x'), -1);
}

TEST(CStringOps, Insert)
{
    // An index below 0 becomes 0 and one beyond the end becomes the length. The result is the new
    // length, 3 + 2 = 5, or the unchanged 3 when there is nothing to insert.
    struct Case {
        int index;
        LPCWSTR text;
        int result;
        std::u16string after;
    } cases[] = {
        {-5, u"xy", 5, u"xyabc"},  {1, u"xy", 5, u"axybc"},  {3, u"xy", 5, u"abcxy"},
        {100, u"xy", 5, u"abcxy"}, {1, u"", 3, u"abc"},      {1, nullptr, 3, u"abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        CString s(u"abc");
        CString shared(s);
        EXPECT_EQ(s.Insert(c.index, c.text), c.result);
        EXPECT_EQ(S(s), c.after);
        EXPECT_EQ(S(shared), u"abc");
    }

    CString self(u"abc");
    // The inserted "bc" lies in the very tail that has to move up, so it must be read before it is
    // overwritten: "a" + "bc" + "bc".
    EXPECT_EQ(self.Insert(1, static_cast<LPCWSTR>(self) + 1), 5);
    EXPECT_EQ(S(self), u"abcbc");

    CString empty;
    EXPECT_EQ(empty.Insert(0, u"new"), 3);
    EXPECT_EQ(S(empty), u"new");
}

TEST(CStringOps, Delete)
{
    // The count is cut at the end of the text, as in 3, 100. A negative index becomes 0 and keeps
    // its count, so -2, 2 removes "ab". A count below 1, or an index at the length, removes
    // nothing.
    struct Case {
        int index;
        int count;
        std::u16string after;
    } cases[] = {
        {3, 100, u"abc"},       {-2, 2, u"cdefghij"},   {4, 2, u"abcdghij"},
        {5, 0, u"abcdefghij"},  {5, -1, u"abcdefghij"}, {10, 1, u"abcdefghij"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << ", " << c.count);
        CString s(u"abcdefghij");
        CString shared(s);
        // Delete returns the length from before the removal, 10 in each row, whereas Insert
        // returns the new length.
        EXPECT_EQ(s.Delete(c.index, c.count), 10);
        EXPECT_EQ(S(s), c.after);
        EXPECT_EQ(S(shared), u"abcdefghij");
    }
}

TEST(CStringOps, Replace)
{
    const char16_t segments[] = u"ab\0ab";
    const char16_t replaced[] = u"c\0c";
    // The search goes on after each match and doesn't look at inserted text again: "aaa" matches
    // "aa" once at 0 and leaves the last "a", giving "ba". It also runs past NULs up to the stored
    // length.
    struct Case {
        const char *name;
        std::u16string text;
        LPCWSTR oldText;
        LPCWSTR newText;
        int count;
        std::u16string after;
    } cases[] = {
        {"longer twice", u"abab", u"ab", u"xyz", 2, u"xyzxyz"},
        {"empty old", u"abab", u"", u"x", 0, u"abab"},
        {"null old", u"abab", nullptr, u"x", 0, u"abab"},
        {"absent", u"abab", u"zz", u"x", 0, u"abab"},
        {"null new deletes", u"aXXbXX", u"XX", nullptr, 2, u"ab"},
        {"no overlaps", u"aaa", u"aa", u"b", 1, u"ba"},
        {"inserted text not matched", u"aba", u"a", u"aa", 2, u"aabaa"},
        {"everything", u"abab", u"ab", u"", 2, u""},
        {"NUL-separated segments", std::u16string(segments, 5), u"ab", u"c", 2, std::u16string(replaced, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the size keeps the inner NUL, where construction from a plain pointer would stop
        // at it.
        CString s(c.text.data(), static_cast<int>(c.text.size()));
        CString shared(s);
        EXPECT_EQ(s.Replace(c.oldText, c.newText), c.count);
        EXPECT_EQ(S(s), c.after);
        EXPECT_EQ(S(shared), c.text);
        // Without a match the string must not detach, so both still share one block.
        if (c.count == 0) {
            EXPECT_EQ(s.GetData(), shared.GetData());
        }
    }
}

TEST(CStringOps, RemoveAndAppendFormat)
{
    CString s(u"+47 22 33 44");
    CString shared(s);
    // The result is the number of characters removed, not the new length.
    EXPECT_EQ(s.Remove(u' '), 3);
    EXPECT_EQ(S(s), u"+47223344");
    EXPECT_EQ(S(shared), u"+47 22 33 44");
    EXPECT_EQ(s.Remove(u'x'), 0);
    EXPECT_EQ(S(s), u"+47223344");
    CString spaces(u"   ");
    EXPECT_EQ(spaces.Remove(u' '), 3);
    EXPECT_TRUE(spaces.IsEmpty());

    CString adr(u";;Main");
    // The argument points into adr itself, so the new part must be formatted in full before adr is
    // changed or moved.
    adr.AppendFormat(u";%s;%d", static_cast<LPCWSTR>(adr), 7);
    EXPECT_EQ(S(adr), u";;Main;;;Main;7");
}

TEST(CStringOps, ReplaceGrowsToExactLengthAndShrinksInPlace)
{
    CString grow(u"abab");
    EXPECT_EQ(grow.Replace(u"ab", u"xyz"), 2);
    EXPECT_EQ(grow.GetLength(), 6);
    // Two matches grow by one character each: 4 + 2 = 6, allocated without slack.
    EXPECT_EQ(grow.GetData()->alloc, 6);

    CString shrink(u"aXXbXX");
    CSTRING_DATA *block = shrink.GetData();
    // The text shrinks from 6 to 4 characters, which the unshared block can take in place.
    EXPECT_EQ(shrink.Replace(u"XX", u"-"), 2);
    EXPECT_EQ(shrink.GetData(), block);
    EXPECT_EQ(S(shrink), u"a-b-");

    // Arguments that point into the string itself.
    CString self(u"ab-cd");
    // The new text is the "cd" at index 3 of the string being rewritten, so it has to stay intact
    // while the match is replaced.
    EXPECT_EQ(self.Replace(u"ab", static_cast<LPCWSTR>(self) + 3), 1);
    EXPECT_EQ(S(self), u"cd-cd");
}

TEST(CStringOps, Trim)
{
    // Blanks, tabs, carriage returns and line feeds are trimmed, but only at the end in question:
    // the blank between a and b stays.
    struct Case {
        std::u16string text;
        std::u16string left;
        std::u16string right;
    } cases[] = {
        {u"  a b \t\r\n", u"a b \t\r\n", u"  a b"},
        {u" \t ", u"", u""},
        {u"ab", u"ab", u"ab"},
        {u"", u"", u""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(i);
        CString left(c.text.c_str());
        CString right(c.text.c_str());
        // A second owner of left's block shows whether TrimLeft detaches before it moves the text.
        CString shared(left);
        left.TrimLeft();
        right.TrimRight();
        EXPECT_EQ(S(left), c.left);
        EXPECT_EQ(S(right), c.right);
        EXPECT_EQ(S(shared), c.text);
    }
}

using CStringResource = DeviceTest;

TEST_F(CStringResource, MissingResourceIdShowsErrorAndStaysEmpty)
{
    // The journal adds up over calls, and reading doesn't clear it, so it has to start empty for
    // the counts below.
    Test_ClearMessageBoxJournal();
    // MAKEINTRESOURCEW packs a number into a pointer. The constructor must recognise it as a
    // resource id and not read it as text.
    CString s(MAKEINTRESOURCEW(1234));
    EXPECT_EQ(s.GetData(), SharedEmptyBlock());

    std::vector<TEST_MESSAGE_BOX> boxes = Test_ReadMessageBoxJournal();
    // The checks below index boxes[0], so the test must stop here if no box was recorded.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, u"Error Load string");
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].type, MB_OK);

    CString loaded(u"keep");
    // A failed load also clears the old text instead of leaving "keep".
    EXPECT_FALSE(loaded.LoadString(nullptr, 1234));
    EXPECT_EQ(loaded.GetLength(), 0);
    EXPECT_EQ(Test_ReadMessageBoxJournal().size(), 1u);   // only construction shows the box
}

TEST(CStringThreads, ConcurrentCopiesKeepTheCount)
{
    const CString original(u"shared between threads");
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    // One slot per thread, so the threads don't write to the same counter, and the checks can run
    // on the main thread.
    std::vector<int> mismatches(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            CString kept;
            for (int i = 0; i < kRounds; ++i) {
                CString copy(original);
                CString assigned;
                assigned = copy;
                // kept holds its reference across rounds, so releases in one thread mix with
                // copies in others in a changing pattern.
                if (i % 7 == 0)
                    kept = assigned;
                if (assigned.GetData() != original.GetData() || assigned[0] != u's')
                    ++mismatches[t];
            }
        });
    }
    // The slots and the count may be read only after the join, and destroying a thread that was
    // not joined would end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    // The 160000 rounds have given back what they took, so original is the sole owner again. A
    // lost increment or decrement would show here.
    EXPECT_EQ(original.GetData()->refs, 1);
    EXPECT_EQ(S(original), u"shared between threads");
}

}  // namespace
