// The picture details dialog over a record of camera values: what its page
// shows, the focus moved down the values with the keys and each scrolled
// into view, and the page and title strip made again when the screen turns,
// with screenshots of the page scrolled at both orientations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ViewerFixtures.h"
#include "forms/read/viewers/ExifDlg.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace exif_dlg_test {

using form_dialogs::Height;
using form_dialogs::Width;

// A record of every value the page shows.
struct Record {
    // The zeroed record is itself a test case: with null pointers, zero counts and no bit in
    // tagsPresent, every value on the page comes out empty. Fill adds to this state and leaves
    // recordMark as set here.
    Record()
    {
        std::memset(&tagged, 0, sizeof tagged);
        tagged.info.recordMark = 1;
    }
    EXIF_INFO *Info() { return &tagged.info; }

    // After Fill, tagged.info points into the arrays below, so the Record must stay in place and
    // outlive the dialog. A copy would still point at the original's arrays.
    EXIF_INFO_TAGGED tagged;
    char make[8] = "Velmora";
    char model[5] = "VX-1";
    char software[13] = "Firmware 2.0";
    WORD iso[1] = {400};
};

void Fill(Record &r)
{
    EXIF_INFO &info = r.tagged.info;
    info.make = r.make;
    info.model = r.model;
    info.software = r.software;
    info.colorSpace = 1;
    // The numbers are fractions, numerator first: 28/10 is 2.8, and 10/1250 is left unreduced so
    // that the page has to show it as 1/125.
    info.shutterSpeed = {7, 1};
    info.flash = 1;
    info.fNumber = {28, 10};
    info.exposureTime = {10, 1250};
    info.isoSpeeds = r.iso;
    info.isoSpeedCount = 1;
    info.meteringMode = 5;
    info.lightSource = 1;
    info.exposureBias = {-2, 3};
    // Twenty bytes are the 19 characters and the closing null.
    std::memcpy(info.dateTimeOriginal, "2024:05:01 10:20:30", 20);
    // The bits cover the plain numbers, where a zero alone could not tell an absent value from a
    // real one. The strings, the ISO list and the date set no bit here.
    r.tagged.tagsPresent = EXIF_PRESENT_COLOR_SPACE | EXIF_PRESENT_SHUTTER_SPEED | EXIF_PRESENT_FLASH |
                           EXIF_PRESENT_F_NUMBER | EXIF_PRESENT_EXPOSURE_TIME | EXIF_PRESENT_METERING_MODE |
                           EXIF_PRESENT_LIGHT_SOURCE | EXIF_PRESENT_EXPOSURE_BIAS;
}

HWND ValueOf(HWND dialog, int index)
{
    return Auto_FindChild(dialog, IDC_EXIF_VALUE_FIRST + index, nullptr, nullptr);
}

HWND LabelOf(HWND dialog, int index)
{
    return Auto_FindChild(dialog, IDC_EXIF_LABEL_FIRST + index, nullptr, nullptr);
}

HWND PageOf(HWND dialog)
{
    // The page is found as the parent of the first value, and afresh on each call, so a step after
    // a turn gets the page that stands then.
    return GetParent(ValueOf(dialog, 0));
}

SCROLLINFO ScrollOf(HWND page)
{
    SCROLLINFO info{};
    // GetScrollInfo needs cbSize and fMask set beforehand. If it fails, the caller gets zeros.
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(page, SB_VERT, &info);
    return info;
}

bool Inside(const RECT &inner, const RECT &outer)
{
    // Only the vertical edges count, and touching edges pass.
    return inner.top >= outer.top && inner.bottom <= outer.bottom;
}

class ExifDlg : public ViewerTest {
protected:
    static AUTO_ANSWER Done()
    {
        // The title button closes the dialog, so the step has no button of its own to press and
        // answers Wait.
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    }
};

TEST_F(ExifDlg, ShowsEachValueAsTheDetailsPageFormatsIt)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        Record record;
        if (full)
            Fill(record);
        std::vector<std::u16string> shown;
        std::u16string strip;
        // The step must be queued before Show, which returns only once the dialog has closed. The
        // step fills the locals captured by reference, and they are checked afterwards.
        Steps({[&](const AUTO_MODAL &modal) {
            for (int i = 0; i < EXIF_VALUE_COUNT; ++i)
                shown.push_back(Auto_GetText(ValueOf(modal.hwnd, i)));
            strip = Auto_GetText(Auto_FindChild(modal.hwnd, -1, u"CPTopMenu", nullptr));
            return Done();
        }});
        EXPECT_EQ(CExifDlg::Show(record.Info(), Form()), 1);
        // This stops the test before the loop indexes a list that a step that never ran left
        // empty.
        ASSERT_EQ(shown.size(), size_t(EXIF_VALUE_COUNT));
        for (int i = 0; i < EXIF_VALUE_COUNT; ++i) {
            CString text;
            Exif_FormatValue(record.Info(), EXIF_VALUE(i), &text);
            EXPECT_EQ(shown[i], S(text)) << i;
        }
        if (full) {
            EXPECT_EQ(shown[EXIF_VALUE_MAKE], u"Velmora");
            EXPECT_EQ(shown[EXIF_VALUE_EXPOSURE_TIME], u"1/125 s");
            EXPECT_EQ(shown[EXIF_VALUE_ISO], u"ISO 400");
            EXPECT_EQ(shown[EXIF_VALUE_EXPOSURE_BIAS], u"-0.67 EV");
            EXPECT_EQ(shown[EXIF_VALUE_DATE_TAKEN], u"2024:05:01 10:20:30");
        } else {
            EXPECT_EQ(shown, std::vector<std::u16string>(EXIF_VALUE_COUNT)) << "nothing to show";
        }
        // The events add up over both passes, two for each dialog: 2 after the first, 4 after the
        // second.
        EXPECT_EQ(FormEvents().size(), full ? 2u : 4u) << "attached and detached";
    }
    // With no record Show returns 0, and no step is queued to close a dialog.
    EXPECT_EQ(CExifDlg::Show(nullptr, Form()), 0);
}

// Each Tab moves the focus to the next value, which the page scrolls into
// view; the last one scrolls it to its end. At each orientation, a
// screenshot half way down.
TEST_F(ExifDlg, TheKeysMoveTheFocusDownTheValuesAndEachScrollsIntoView)
{
    Record record;
    Fill(record);
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        std::vector<int> focused, visible;
        SCROLLINFO start{}, end{};
        std::string shot;
        int inked = 0;
        std::vector<FormDialogTest::Step> steps;
        // Each step sees the outcome of the one before: this one focuses value 0, and the next
        // records it.
        steps.push_back([&](const AUTO_MODAL &modal) {
            start = ScrollOf(PageOf(modal.hwnd));
            SetFocus(ValueOf(modal.hwnd, 0));
            return Wait();
        });
        // The index is captured by value because the loop has ended by the time the steps run.
        // Step i finds the focus on value i - 1, then sends the Tab that moves it to value i.
        for (int i = 1; i < EXIF_VALUE_COUNT; ++i)
            steps.push_back([&, i](const AUTO_MODAL &modal) {
                HWND focus = GetFocus();
                focused.push_back(GetDlgCtrlID(focus) - IDC_EXIF_VALUE_FIRST);
                visible.push_back(Inside(Auto_GetRect(focus), Auto_GetRect(PageOf(modal.hwnd))));
                if (i == EXIF_VALUE_COUNT / 2) {
                    shot = viewers::SaveScreen("exif_dialog_scrolled");
                    // The focused value is painted where it now stands.
                    const RECT r = Auto_GetRect(focus);
                    // The area less its white pixels counts what is drawn there. A value scrolled
                    // into place but left unpainted would give about 0.
                    inked = Width(r) * Height(r) - CountOnScreen(RGB(0xFF, 0xFF, 0xFF), r);
                }
                Auto_KeyPress(VK_TAB);
                return Wait();
            });
        // The last Tab has no later key step to record it, so this step adds the final entry,
        // making one for each value.
        steps.push_back([&](const AUTO_MODAL &modal) {
            HWND focus = GetFocus();
            focused.push_back(GetDlgCtrlID(focus) - IDC_EXIF_VALUE_FIRST);
            visible.push_back(Inside(Auto_GetRect(focus), Auto_GetRect(PageOf(modal.hwnd))));
            end = ScrollOf(PageOf(modal.hwnd));
            return Done();
        });
        Steps(steps);
        EXPECT_EQ(CExifDlg::Show(record.Info(), Form()), 1);
        std::vector<int> order;
        for (int i = 0; i < EXIF_VALUE_COUNT; ++i)
            order.push_back(i);
        EXPECT_EQ(focused, order);
        EXPECT_EQ(visible, std::vector<int>(EXIF_VALUE_COUNT, 1));
        EXPECT_EQ(start.nPos, 0);
        EXPECT_GT(start.nMax, int(start.nPage)) << "the page is taller than the screen";
        // A scroll range includes its last unit, so the furthest position is nMax - nPage + 1: a
        // range of 0 to 299 with a page of 100 stops at 200.
        EXPECT_EQ(end.nPos, end.nMax - int(end.nPage) + 1) << "the last scrolled to the end";
        EXPECT_EQ(shot, "PNG " + viewers::SizeName());
        EXPECT_GT(inked, 20);
        // The turn comes after the dialog has closed, so the next pass opens it at the new
        // orientation. SizeName above is also read before the size changes.
        Auto_Rotate();
    }
}

// Turning the screen with the dialog open: the page takes the other template
// (each label beside its value in landscape, above it in portrait) and
// scrolls over that template's content; the strip is made again across the
// new width.
TEST_F(ExifDlg, TurningTheScreenSwapsTheTemplatesAndMakesTheStripAgain)
{
    Record record;
    Fill(record);
    struct Seen {
        HWND strip = nullptr;
        RECT stripRect{};
        RECT label{}, value{};
        SCROLLINFO scroll{};
        // These three are filled only for landscape, after the focus has gone to the last value.
        RECT last{}, page{};
        SCROLLINFO end{};
        std::u16string date;
    };
    Seen portrait, landscape;
    // Label and value share index 4, so their places can be compared as a pair.
    auto look = [](HWND dialog, Seen *seen) {
        seen->strip = Auto_FindChild(dialog, -1, u"CPTopMenu", nullptr);
        seen->stripRect = Auto_GetRect(seen->strip);
        seen->label = Auto_GetRect(LabelOf(dialog, 4));
        seen->value = Auto_GetRect(ValueOf(dialog, 4));
        seen->scroll = ScrollOf(PageOf(dialog));
        seen->date = Auto_GetText(ValueOf(dialog, EXIF_VALUE_DATE_TAKEN));
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            // The portrait places are taken before the page is scrolled, which would shift them.
            look(modal.hwnd, &portrait);
            // Half way down, so that the turn starts from a scrolled page.
            SendMessageW(PageOf(modal.hwnd), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd, &landscape);
            // The scroll this causes is measured in the next step.
            SetFocus(ValueOf(modal.hwnd, EXIF_VALUE_COUNT - 1));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            landscape.last = Auto_GetRect(ValueOf(modal.hwnd, EXIF_VALUE_COUNT - 1));
            landscape.page = Auto_GetRect(PageOf(modal.hwnd));
            landscape.end = ScrollOf(PageOf(modal.hwnd));
            return Done();
        },
    });
    EXPECT_EQ(CExifDlg::Show(record.Info(), Form()), 1);
    EXPECT_GT(portrait.value.top, portrait.label.top) << "the value below its label";
    EXPECT_EQ(portrait.value.left, portrait.label.left);
    // A rectangle's right edge lies just outside it, so a value starting exactly at label.right
    // passes.
    EXPECT_GT(landscape.value.left, landscape.label.right - 1) << "the value beside its label";
    EXPECT_LT(landscape.value.top, landscape.label.bottom);
    // The page was scrolled down before the turn, so a 0 here shows that the old position is not
    // carried over.
    EXPECT_EQ(landscape.scroll.nPos, 0) << "back at the top";
    EXPECT_LT(landscape.scroll.nMax, portrait.scroll.nMax) << "the landscape page is shorter";
    // In plain pixels, 240 - 52 - 20 gives a page of 168. This and the widths below hold only on
    // an unscaled 240 by 320 screen.
    EXPECT_EQ(int(landscape.scroll.nPage), 240 - 2 * 26 - 20);
    EXPECT_NE(landscape.strip, portrait.strip) << "a new strip";
    EXPECT_EQ(portrait.stripRect.right - portrait.stripRect.left, 240);
    EXPECT_EQ(landscape.stripRect.right - landscape.stripRect.left, 320);
    EXPECT_EQ(landscape.date, u"2024:05:01 10:20:30") << "the values stay";
    EXPECT_TRUE(Inside(landscape.last, landscape.page)) << "the last value in view";
    EXPECT_EQ(landscape.end.nPos, landscape.end.nMax - int(landscape.end.nPage) + 1) << "at the landscape end";
}

}  // namespace exif_dlg_test
