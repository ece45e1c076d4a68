// The bubbles' texts: fitting a line of the screen, the progress texts of a
// send and a retrieve, the subject and sender of a new entry, the report
// templates, and the escaping of every text that comes from a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BubblesFixture.h"
#include "platform/gdi.h"
#include "store/MsgProps.h"

using bubbles_test::NotifyBubbles;

namespace {

// The link in this subject names command 1421. Tests look for that id among the shown bubble's
// commands to prove that message text never turns into live markup.
constexpr WCHAR kMarkupSubject[] = u"<a href=\"cmd:1421\">x</a> & y";
// The same subject as it must appear in a bubble: angle brackets, double quotes and the ampersand
// become entities.
constexpr WCHAR kEscapedSubject[] = u"&lt;a href=&quot;cmd:1421&quot;&gt;x&lt;/a&gt; &amp; y";

// Width of the text in the system font on the screen, as a bubble line
// measures it.
int SystemFontWidth(const std::u16string &text)
{
    // A null window gives the screen's device context, so widths match what a bubble on the screen
    // gets. The old font goes back in before the release, because the context is shared and must
    // not keep this selection.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// The size test comes first because a text shorter than the tail would make the subtraction wrap,
// and compare throws for a start past the end.
bool EndsWith(const std::u16string &text, const std::u16string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Builds texts long enough to overflow a line; zero or negative times give an empty text.
std::u16string Repeat(const std::u16string &piece, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace

TEST_F(NotifyBubbles, FitTextKeepsWhatFitsOnTheLine)
{
    // 18 characters taken 8 times make 144, more than the widest line of the cases holds, so a cut
    // is needed in all of them.
    const std::u16string text = Repeat(u"Lorem ipsum dolor ", 8);
    const std::u16string ellipsis = u"...";
    struct Case {
        int screen;
        int label;
        BOOL narrow;
        // Holds the label where it shares the line, since its width leaves less room for the text.
        std::u16string before;  // what stands in front of the text on its line
        std::u16string after;   // the room kept behind it
        // Pixels the line has. Without a picture that is the screen less 20: 240 gives 220 and 480
        // gives 460. Narrow lines are shorter by 96 at 240 (124) and by 192 at 480 (268).
        int width;
    } cases[] = {
        {240, BUBBLE_LABEL_NONE, FALSE, u"", ellipsis, 220},
        {480, BUBBLE_LABEL_NONE, FALSE, u"", ellipsis, 460},
        {240, BUBBLE_LABEL_NONE, TRUE, u"", ellipsis, 124},
        {240, BUBBLE_LABEL_SENDER, FALSE, Ui(IDS_BUBBLE_LABEL_FROM), ellipsis, 220},
        {240, BUBBLE_LABEL_RECIPIENTS, FALSE, Ui(IDS_BUBBLE_LABEL_TO), u"", 220},
        // Beside a picture the sender's label has a line of its own.
        {480, BUBBLE_LABEL_SENDER, TRUE, u"", ellipsis, 268},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " label " << c.label << " narrow " << c.narrow);
        // Keeps the portrait 3:4 shape of the device: 240 gives a height of 320, 480 one of 640.
        Auto_SetScreen(c.screen, c.screen * 4 / 3, 96);
        const int fit = Bubble_FitText(CString(text.c_str()), c.label, c.narrow);
        ASSERT_GT(fit, 1);
        // The count must stay below the text's length, or the "one more character" check below
        // would measure the same text twice, as substr stops at the end.
        ASSERT_LT(size_t(fit), text.size());
        // These two checks pin the exact cut: the label, the first fit characters and the room
        // kept behind them stay within the width, while one character more goes over it.
        EXPECT_LE(SystemFontWidth(c.before + text.substr(0, size_t(fit)) + c.after), c.width);
        EXPECT_GT(SystemFontWidth(c.before + text.substr(0, size_t(fit) + 1) + c.after), c.width);
        // A text that fits gives its whole length, 5, with nothing taken off for an ellipsis.
        EXPECT_EQ(Bubble_FitText(CString(u"Short"), c.label, c.narrow), 5);
    }
}

TEST_F(NotifyBubbles, SendingProgressNamesTheRecipients)
{
    // Set before any bubble is shown; ExpectProgressTexts later formats the expected body with the
    // same 42.
    bubbles->SetProgress(42);
    struct Case {
        const char *what;
        int screen;
        LPCWSTR subject;
        LPCWSTR to;
        bool namesCleared;  // the To names removed, leaving the bare addresses
        std::u16string subjectShown;
        // A ';' ends each recipient. The escaped name "&lt;b&gt;Bo&lt;/b&gt;" therefore reads with
        // two at its end, one of the last entity and one of the list.
        std::u16string addressesShown;
    } cases[] = {
        {"names", 240, u"Hello", u"\"Alice\"<+15550101>;+15550102", false, u"Hello", u"Alice;+15550102;"},
        {"bare addresses", 240, u"Hello", u"\"Alice\"<+15550101>;+15550102", true, u"Hello", u"+15550101;+15550102;"},
        {"no recipient", 480, u"Hello", nullptr, false, u"Hello", Ui(IDS_BUBBLE_NO_ADDRESS)},
        {"no subject", 480, u"", u"+15550102", false, Ui(IDS_BUBBLE_NO_SUBJECT), u"+15550102;"},
        {"markup", 240, kMarkupSubject, u"\"<b>Bo</b>\"<+15550103>", false, kEscapedSubject, u"&lt;b&gt;Bo&lt;/b&gt;;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Auto_SetScreen(c.screen, c.screen * 4 / 3, 96);
        CMMSMessage *message = Message(c.subject, c.to);
        // With the names property emptied, the same recipients show by address: "Alice;" becomes
        // "+15550101;".
        if (c.namesCleared) {
            ASSERT_TRUE(message->GetProps()->SetString(MsgProp_CopyTag(MSGPROP_COPY_TO_NAMES), u""));
        }
        // Both progress tests show kind 0. This one passes 1 as third argument with an outbox
        // message, the retrieving one passes 0 with an inbox message.
        ASSERT_TRUE(bubbles->Show(0, message, 1, nullptr, 0, SHNF_DISPLAYON, FALSE));
        ExpectProgressTexts(IDS_BUBBLE_SENDING_TEXT, IDS_BUBBLE_SENDING_TITLE, c.subjectShown, c.addressesShown, 42);
    }
    // The markup subject's link target is no command of the bubble.
    for (const AUTO_BUBBLE_COMMAND &command : Listed(4711).commands)
        EXPECT_NE(command.id, 1421u);
}

TEST_F(NotifyBubbles, LongProgressTextsAreCutAndBroken)
{
    // 20 characters taken 6 times make 120, too long for a line even at 480 pixels.
    const std::u16string subject = Repeat(u"A very long subject ", 6);
    std::u16string to;
    // Twelve entries of 13 characters, "+15550100<x>;" up to digit 9 and then 0 and 1 again: 156
    // characters, enough to overflow the second line too. The "<x>" puts markup characters into
    // the list.
    for (int i = 0; i < 12; ++i)
        to += u"+1555010" + std::u16string(1, char16_t(u'0' + i % 10)) + u"<x>;";
    for (int screen : {240, 480}) {
        SCOPED_TRACE(screen);
        Auto_SetScreen(screen, screen * 4 / 3, 96);
        // The null recipient list makes Message skip SetRecipients, so the names property holds
        // exactly the text written next.
        CMMSMessage *message = Message(subject.c_str(), nullptr);
        // Addresses that are not valid stay in the list as they are.
        ASSERT_TRUE(message->GetProps()->SetString(MsgProp_CopyTag(MSGPROP_COPY_TO_NAMES), to.c_str()));
        ASSERT_TRUE(bubbles->Show(0, message, 1, nullptr, 0, SHNF_DISPLAYON, FALSE));
        CString shownSubject;
        CString addresses;
        bubbles->GetProgressTexts(&shownSubject, &addresses);
        EXPECT_TRUE(EndsWith(S(shownSubject), u"..."));
        // The same limit as an unlabelled line without a picture: 220 pixels at 240, 460 at 480.
        // The subject has no character to escape, so the shown text measures as drawn.
        EXPECT_LE(SystemFontWidth(S(shownSubject)), screen - 20);
        const std::u16string lines = S(addresses);
        const size_t br = lines.find(u"<br>");
        ASSERT_NE(br, std::u16string::npos);
        // No '<' after the break and, by the next check, none before it: the break is the one tag
        // in the text.
        EXPECT_EQ(lines.find(u'<', br + 1), std::u16string::npos) << "only the break is markup";
        EXPECT_EQ(lines.find(u'<'), br);
        // The addresses' own brackets are still there in escaped form, not dropped.
        EXPECT_NE(lines.find(u"&lt;x&gt;"), std::u16string::npos);
        EXPECT_TRUE(EndsWith(lines, u"..."));
    }
    // A short list fits on its line at 480 pixels that breaks at 240.
    const std::u16string some = u"+15550101;+15550102;+15550103;+15550104;";
    // The list is 4 addresses of 10 characters, 40 in all, between the two lines' capacities.
    for (int screen : {240, 480}) {
        Auto_SetScreen(screen, screen * 4 / 3, 96);
        CMMSMessage *message = Message(u"s", some.c_str());
        ASSERT_TRUE(bubbles->Show(0, message, 1, nullptr, 0, SHNF_DISPLAYON, FALSE));
        CString addresses;
        // The subject is not asked for; a null output is allowed.
        bubbles->GetProgressTexts(nullptr, &addresses);
        // Compares two truth values: a break must be there at 240 and must be missing at 480.
        // Neither width may cut the list.
        EXPECT_EQ(S(addresses).find(u"<br>") != std::u16string::npos, screen == 240) << screen;
        EXPECT_EQ(S(addresses).find(u"..."), std::u16string::npos) << screen;
    }
}

TEST_F(NotifyBubbles, RetrievingProgressNamesTheSender)
{
    bubbles->SetProgress(7);
    struct Case {
        int screen;
        LPCWSTR subject;
        LPCWSTR from;
        std::u16string subjectShown;
        // Unlike a recipient list, the sender has no ';' after it.
        std::u16string senderShown;
    } cases[] = {
        {240, u"News", u"+15550199", u"News", u"+15550199"},
        {480, u"", u"+15550199", Ui(IDS_BUBBLE_NO_SUBJECT), u"+15550199"},
        {240, kMarkupSubject, u"<i>@example.com", kEscapedSubject, u"&lt;i&gt;@example.com"},
    };
    for (const Case &c : cases) {
        Auto_SetScreen(c.screen, c.screen * 4 / 3, 96);
        // No recipients are set; the message lies in the inbox and carries a sender instead.
        CMMSMessage *message = Message(c.subject, nullptr, c.from, PR_STORE_INBOX_ENTRYID);
        ASSERT_TRUE(bubbles->Show(0, message, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
        ExpectProgressTexts(IDS_BUBBLE_RETRIEVING_TEXT, IDS_BUBBLE_RETRIEVING_TITLE, c.subjectShown, c.senderShown, 7);
        for (const AUTO_BUBBLE_COMMAND &command : Listed(4711).commands)
            EXPECT_NE(command.id, 1421u);
    }
}

TEST_F(NotifyBubbles, SubjectAndSenderAreCutAndEscaped)
{
    CString subject(Repeat(u"<Subject> ", 10).c_str());
    CString display;
    // The subject is rewritten in place, while the sender's text goes to the separate output.
    Bubble_FormatSubjectAndSender(&subject, CString(u"\"Bo\" <bo@example.com>"), &display, FALSE);
    EXPECT_TRUE(EndsWith(S(subject), u"..."));
    // The escaped first word is 4 + 7 + 4 = 15 characters, so the cut counts visible characters
    // and does not split an entity here.
    EXPECT_EQ(S(subject).substr(0, 15), u"&lt;Subject&gt;");
    EXPECT_EQ(S(display).find(u'<'), std::u16string::npos);
    EXPECT_EQ(S(display).find(u'"'), std::u16string::npos);

    // Narrow leaves less room beside a picture.
    CString wide(u"A subject of some length");
    // Copied before the first call, because that call may change its subject.
    CString narrow = wide;
    Bubble_FormatSubjectAndSender(&wide, CString(u"+15550100"), &display, FALSE);
    Bubble_FormatSubjectAndSender(&narrow, CString(u"+15550100"), &display, TRUE);
    EXPECT_EQ(S(wide), u"A subject of some length");
    EXPECT_TRUE(EndsWith(S(narrow), u"..."));
    EXPECT_EQ(S(display), u"+15550100");
}

TEST_F(NotifyBubbles, ReportTemplatesAreFilled)
{
    // The trailing space matters. Filling a field drops it, so "VELM_SUBJ to" gives one space,
    // while the plain format below keeps it inside the brackets.
    const CString subject(u"\"Hi & bye\" ");
    const CString to(u"Alice <+15550101>");
    const CString date(u"6/2/25");
    const CString time(u"9:00 AM");
    struct Case {
        LPCWSTR text;
        std::u16string expected;
    } cases[] = {
        {u"", u""},
        {u"VELM_PREFIX_VELM_SUBJ to VELM_RECP, VELM_DATE VELM_TIME",
         u"&quot;Hi &amp; bye&quot; to Alice &lt;+15550101&gt;, 6/2/25 9:00 AM"},
        {u"No fields", u"No fields"},
    };
    for (const Case &c : cases) {
        CString text(c.text);
        // The template is replaced by its expansion in the same string; an empty one stays empty.
        Bubble_ExpandReportText(&text, subject, to, date, time);
        EXPECT_EQ(S(text), c.expected);
    }

    // Without the marker the text is a format of the subject, the addresses
    // and the date-time text.
    CString when;
    // The date-time format takes the time first and then the date, the reverse of the order in
    // which the expansion receives them.
    when.Format(Ui(IDS_BUBBLE_REPORT_DATE_TIME).c_str(), u"9:00 AM", u"6/2/25");
    CString text(u"[%s] [%s] [%s]");
    Bubble_ExpandReportText(&text, subject, to, date, time);
    EXPECT_EQ(S(text), u"[&quot;Hi &amp; bye&quot; ] [Alice &lt;+15550101&gt;] [" + S(when) + u"]");
    // Guards the comparison above: an empty resource text would make both sides agree without a
    // time in them.
    EXPECT_NE(S(when).find(u"9:00 AM"), std::u16string::npos);

    // A field's name inside a value stays as it is.
    CString tricky(u"VELM_PREFIX_VELM_SUBJ|VELM_RECP");
    // Filling the fields one after another over the whole text would turn the subject's
    // "VELM_RECP" into "x" and give "x|x".
    Bubble_ExpandReportText(&tricky, CString(u"VELM_RECP "), CString(u"x"), date, time);
    EXPECT_EQ(S(tricky), u"VELM_RECP|x");
}

TEST_F(NotifyBubbles, MarkupFromAReportMakesNoCommand)
{
    CString text(u"VELM_PREFIX_Report on VELM_SUBJ");
    Bubble_ExpandReportText(&text, CString(kMarkupSubject) + u" ", CString(u"x"), CString(u"d"), CString(u"t"));
    EXPECT_EQ(S(text), u"Report on " + std::u16string(kEscapedSubject));
    // Kind 6 takes its body from the text argument, with no message, and is listed as bubble 4717,
    // as kind 0 is as 4711.
    ASSERT_TRUE(bubbles->Show(6, nullptr, 0, text, 0, SHNF_DISPLAYON, FALSE));
    for (const AUTO_BUBBLE_COMMAND &command : Listed(4717).commands) {
        EXPECT_FALSE(command.link);
        EXPECT_NE(command.id, 1421u);
    }
}
