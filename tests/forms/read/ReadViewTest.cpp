// The read view the compose form's preview opens: the subject as caption,
// a line per slide with its part files, OK or Cancel as the result.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../compose/ComposeModelFixture.h"
#include "forms/read/ReadView.h"
#include "store/MsgProps.h"
#include "support/ReadViewDriver.h"

namespace read_view_test {

class ReadViewTest : public ComposeModelTest {};

TEST_F(ReadViewTest, ShowsTheSubjectAndEachSlidesFilesAndGivesTheButton)
{
    ASSERT_TRUE(m_message->GetProps()->SetSubject(u"Holiday"));
    MMS_SLIDE *first = AddSlide();
    Put(first, PartJpeg("sun.jpg", 16, 16));
    AddSlide();
    const std::u16string picture(m_model->GetSlide(0)->media[SLIDE_SLOT_IMAGE]->part->fileName);
    ASSERT_FALSE(picture.empty());

    for (int button : {IDOK, IDCANCEL}) {
        Auto_ClearResponders();
        auto seen = std::make_shared<READVIEW_SEEN>();
        Auto_AddResponder(ReadView_Answer(u"Holiday", button, seen));
        EXPECT_EQ(CReadView::ShowMessage(m_message.get(), m_form->m_hWnd, nullptr, 1), button == IDOK) << button;
        ASSERT_EQ(seen->shown, 1) << button;
        EXPECT_EQ(seen->text, u"1: " + picture + u"\n2:") << button;
        EXPECT_GE(seen->place.left, 0);
        EXPECT_LE(seen->place.right, GetSystemMetrics(SM_CXSCREEN));
    }
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
    // It told the form it was open, and that it went, each time.
    EXPECT_EQ(m_form->m_events.size(), 4u);
}

TEST_F(ReadViewTest, RefusesWithoutMessageOrForm)
{
    auto seen = std::make_shared<READVIEW_SEEN>();
    Auto_AddResponder(ReadView_Answer(u"", IDOK, seen));
    EXPECT_FALSE(CReadView::ShowMessage(nullptr, m_form->m_hWnd, nullptr, 1));
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_FALSE(CReadView::ShowMessage(m_message.get(), m_form->m_hWnd, nullptr, 1));
    EXPECT_EQ(seen->shown, 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

}  // namespace read_view_test
