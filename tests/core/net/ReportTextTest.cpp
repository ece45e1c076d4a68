// Compact calendar times taken apart, and a report's text filled with its
// subject, recipients, date and time.
#include <string>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/net/MessageTime.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace report_text_test {

struct Fields {
    WORD year, month, day, hour, minute, second;
    bool operator==(const Fields &) const = default;
};

Fields Of(const COMPACT_TIME &t)
{
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Fields.
void PrintTo(const Fields &f, std::ostream *os)
{
    *os << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second;
}

TEST(CompactTime, FieldsAreReadByPosition)
{
    const struct {
        const char16_t *text;
        Fields fields;
    } cases[] = {
        {u"20260302101425", {2026, 3, 2, 10, 14, 25}},
        {u"19991231235959", {1999, 12, 31, 23, 59, 59}},
        {u"202603", {2026, 3, 0, 0, 0, 0}},            // a short text reads 0 for what is missing
        {u"2026x302101425", {2026, 0, 2, 10, 14, 25}},  // a field stops at a non-digit
    };
    for (const auto &c : cases) {
        // Every field starts at 1, so a 0 in the result was written by the parser. Fields keep
        // their positions: in 2026x302101425 the month is read from x3 and gives 0, and the day
        // still starts at 02.
        COMPACT_TIME time{1, 1, 1, 1, 1, 1};
        EXPECT_TRUE(Time_ParseCompact(c.text, &time));
        EXPECT_EQ(Of(time), c.fields) << S(CString(c.text)).size();
    }

    // A refused text must leave all six fields as they were, which the sevens make visible.
    COMPACT_TIME kept{7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(Time_ParseCompact(u"", &kept));
    EXPECT_FALSE(Time_ParseCompact(nullptr, &kept));
    EXPECT_EQ(Of(kept), (Fields{7, 7, 7, 7, 7, 7}));
}

class ReportText : public DeviceTest {
protected:
    void SetUp() override
    {
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    }
    // The singleton points at m_resources, which dies with the fixture, so the pointer is cleared
    // before that.
    void TearDown() override { QVR_Global::GetGlobal()->m_pResModule = nullptr; }

    CResModule m_resources;
};

TEST_F(ReportText, AMarkedTextHasItsFieldsReplacedOnce)
{
    const CString subject(u"\"Hi & bye\" ");
    // In a marked text the subject loses its trailing space, so one space is left before "to".
    // Inserted values are not searched again: a subject of VELM_RECP does not turn into the
    // recipients.
    const struct {
        const char16_t *text;
        CString subject;
        const char16_t *expected;
    } cases[] = {
        {u"VELM_PREFIX_VELM_SUBJ to VELM_RECP on VELM_DATE at VELM_TIME.",
         subject, u"\"Hi & bye\" to Ann<+15550101> on 6/2/26 at 9:00 AM."},
        // Only the first mark goes; a value holding a field's name stays.
        {u"VELM_PREFIX_VELM_SUBJ|VELM_PREFIX_", CString(u"VELM_RECP "), u"VELM_RECP|VELM_PREFIX_"},
        {u"VELM_PREFIX_[VELM_SUBJ]", CString(), u"[]"},
        {u"", subject, u""},
    };
    for (const auto &c : cases) {
        CString text(c.text);
        Report_ExpandText(&text, c.subject, CString(u"Ann<+15550101>"), CString(u"6/2/26"), CString(u"9:00 AM"));
        EXPECT_EQ(S(text), c.expected);
    }
}

TEST_F(ReportText, AnUnmarkedTextIsAFormatOfSubjectRecipientsAndDateTime)
{
    CString format;
    ASSERT_TRUE(m_resources.LoadString(&format, IDS_BUBBLE_REPORT_DATE_TIME));
    CString when;
    // The resource is given the time first and the date second, the reverse of the order
    // Report_ExpandText takes them in.
    when.Format(format, u"9:00 AM", u"6/2/26");

    CString text(u"Read: %s by %s, %s");
    Report_ExpandText(&text, CString(u"\"Hi\" "), CString(u"Ann"), CString(u"6/2/26"), CString(u"9:00 AM"));
    // Unlike in a marked text, the subject keeps its trailing space, hence two spaces before "by".
    EXPECT_EQ(S(text), u"Read: \"Hi\"  by Ann, " + S(when));
    // Guards against a resource that drops the date, since both sides above would then still
    // agree.
    EXPECT_NE(S(when).find(u"6/2/26"), std::u16string::npos);
}

}  // namespace report_text_test
