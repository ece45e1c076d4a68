// The properties family: what each member's dialog shows of a file, its
// soft keys, the commands it takes, what it does without the file, and the
// close request that first closes the rights view; play lengths of sounds
// and videos, a drawing's information, an object's given size, and the
// media dialog's body following the input panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ViewerFixtures.h"
#include "core/settings/Settings.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/SvgFiles.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace props_test {

using form_dialogs::Height;
using form_dialogs::Width;

constexpr char kSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='48'>"
                        "<rect width='64' height='48' fill='#3060C0'/></svg>";

// The text a control of the dialog shows; "(none)" when the template has no
// such control.
std::u16string TextOf(HWND dialog, int id)
{
    // A missing control gives "(none)" and an empty one gives an empty text, so the tests can tell
    // a field left blank from one the template lacks.
    HWND control = GetDlgItem(dialog, id);
    return control ? Auto_GetText(control) : u"(none)";
}

// A control without a font of its own answers WM_GETFONT with 0 and counts as not bold.
bool IsBold(HWND dialog, int id)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, id), WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    return font && GetObjectW(font, sizeof(lf), &lf) && lf.lfWeight == FW_BOLD;
}

// What WM_CTLCOLORSTATIC gives a control: a brush, or 0 for the defaults.
LRESULT ColourOf(HWND dialog, int id)
{
    HDC dc = GetDC(dialog);
    // The message is sent straight to the dialog, so its answer is read without waiting for a
    // paint.
    const LRESULT brush = SendMessageW(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, id)));
    ReleaseDC(dialog, dc);
    return brush;
}

// Lists the bar's keys in order, with -1 for a key that opens a popup and so has no command of its
// own. An empty bar gives an empty list.
std::vector<int> KeyCommands(HWND dialog)
{
    std::vector<int> commands;
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(dialog))
        commands.push_back(key.popup ? -1 : key.command);
    return commands;
}

class PropsDlg : public ViewerTest {
protected:
    std::u16string Dated(const std::string &name, const std::string &bytes)
    {
        const std::u16string path = Put(name, bytes);
        // The date is set after the bytes are written, since writing would replace it with the
        // present time.
        TouchDated(name);
        return path;
    }
    std::u16string Date() { return DatedText(); }
    // Uses the same formatting function for the expected text, so the tests check which byte count
    // a dialog shows and not how it is worded.
    static std::u16string Kb(int bytes)
    {
        CString text;
        Ui_FormatSizeText(bytes, &text);
        return S(text);
    }
    static std::u16string Ui(UINT id) { return S(Res_LoadUiString(id)); }
};

// One member of the family, as its table row says.
struct Member {
    const char *name;
    std::string file;
    // A function and not the bytes, so the content is built when a test reaches the member.
    std::function<std::string()> bytes;
    std::function<int(LPCWSTR path, HWND owner)> show;
    // 0 when the member has no such control; the test then skips the lookup.
    int onlyHere;  // a control of this member's template alone
    // True when opening the dialog lowers an input panel that was up, false when the panel is left
    // as it was.
    bool sipDown;
    int header, band;
    // The first list must be bold and the second must not be.
    std::vector<int> fonts, plainLabels;
    int nameId, sizeId, dateId;
    // Whether the dialog ends on IDM_PROPS_CLOSE and, for a protected file, offers the rights
    // keys. The object's dialog does neither.
    bool takesCommands;
    int missingResult;  // Show's result for a missing file, once Done is pressed where it opens
};

std::vector<Member> Members()
{
    // The picture is made by an external convert program; an exit status of 0 counts as success.
    const auto picture = [] {
        return MadeFile("p.jpg", [](const std::string &path) {
            return std::system(("/usr/bin/convert -size 30x20 xc:red '" + path + "'").c_str()) == 0;
        });
    };
    // Video and drawing are the same class, with the media type choosing the template: the
    // drawing's has no dimensions field. The sound is the one member that gives IDCANCEL for a
    // missing file.
    return {
        {"sound", "s.wav", [] { return Wav(400); },
         [](LPCWSTR p, HWND o) { return CFilePropsDlg::Show(p, Res_GetStringModule(), o); }, IDC_PROPS_LENGTH, true,
         IDC_PROPS_HEADER, IDC_PROPS_BAND,
         {IDC_PROPS_HEADER, IDC_PROPS_NAME_LABEL, IDC_PROPS_LENGTH_LABEL, IDC_PROPS_DATE_LABEL, IDC_PROPS_SIZE_LABEL},
         {IDC_PROPS_NAME, IDC_PROPS_SIZE}, IDC_PROPS_NAME, IDC_PROPS_SIZE, IDC_PROPS_DATE, true, IDCANCEL},
        {"object", "o.txt", [] { return std::string(3000, 'x'); },
         [](LPCWSTR p, HWND o) { return CObjectPropsDlg::Show(p, Res_GetStringModule(), o, 0); }, 0, false,
         IDC_PROPS_HEADER, IDC_PROPS_BAND,
         {IDC_PROPS_HEADER, IDC_PROPS_NAME_LABEL, IDC_PROPS_DATE_LABEL, IDC_PROPS_SIZE_LABEL},
         {IDC_PROPS_NAME, IDC_PROPS_SIZE}, IDC_PROPS_NAME, IDC_PROPS_SIZE, IDC_PROPS_DATE, false, IDOK},
        {"video", "v.3gp", [] { return Video3gp(1); },
         [](LPCWSTR p, HWND o) { return CMediaPropsDlg::Show(p, o, MEDIA_TYPE_3GPP); }, IDC_MEDIA_PROPS_DIMENSIONS,
         false, IDC_MEDIA_PROPS_HEADER, IDC_MEDIA_PROPS_BAND,
         {IDC_MEDIA_PROPS_HEADER, IDC_MEDIA_PROPS_NAME_LABEL, IDC_MEDIA_PROPS_SIZE_LABEL, IDC_MEDIA_PROPS_DATE_LABEL,
          IDC_MEDIA_PROPS_DIMENSIONS_LABEL, IDC_MEDIA_PROPS_LENGTH_LABEL},
         {IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE}, IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE,
         IDC_MEDIA_PROPS_DATE, true, IDOK},
        {"drawing", "d.svg", [] { return std::string(kSvg); },
         [](LPCWSTR p, HWND o) { return CMediaPropsDlg::Show(p, o, MEDIA_TYPE_SVG); }, IDC_MEDIA_PROPS_LENGTH, false,
         IDC_MEDIA_PROPS_HEADER, IDC_MEDIA_PROPS_BAND,
         {IDC_MEDIA_PROPS_HEADER, IDC_MEDIA_PROPS_NAME_LABEL, IDC_MEDIA_PROPS_SIZE_LABEL, IDC_MEDIA_PROPS_DATE_LABEL,
          IDC_MEDIA_PROPS_LENGTH_LABEL},
         {IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE}, IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE,
         IDC_MEDIA_PROPS_DATE, true, IDOK},
        {"picture", "p.jpg", picture,
         [](LPCWSTR p, HWND o) { return CImagePropsDlg::Show(p, Res_GetStringModule(), o, MEDIA_TYPE_JPEG); },
         IDC_IMAGE_PROPS_DIMENSIONS, true, IDC_IMAGE_PROPS_TITLE, IDC_IMAGE_PROPS_BAND,
         {IDC_IMAGE_PROPS_TITLE, IDC_IMAGE_PROPS_LABEL_FIRST, IDC_IMAGE_PROPS_LABEL_FIRST + 1,
          IDC_IMAGE_PROPS_LABEL_FIRST + 2, IDC_IMAGE_PROPS_LABEL_FIRST + 3},
         {IDC_IMAGE_PROPS_NAME, IDC_IMAGE_PROPS_SIZE}, IDC_IMAGE_PROPS_NAME, IDC_IMAGE_PROPS_SIZE,
         IDC_IMAGE_PROPS_DATE, true, IDOK},
    };
}

// Each member opened on its file with the input panel up: its template, the
// shell's set-up (the panel lowered or left), the fields, the bold labels,
// the colours of the header and band, an empty bar, and whether the close
// command ends it with 40639; then on a missing file.
TEST_F(PropsDlg, EachMemberShowsItsFileAsTheFamilyTableSays)
{
    // The fields are filled from real files here, so the lengths and dimensions must be measured
    // and not answered by the fake.
    UseRealEngine();
    for (const Member &m : Members()) {
        SCOPED_TRACE(m.name);
        const std::string bytes = m.bytes();
        const std::u16string path = Dated(m.file, bytes);
        // The panel is put up before the dialog opens, so a member that lowers it can be told from
        // one that leaves it.
        Auto_SetInputPanel(TRUE);
        bool panelOn = true;
        int titleButton = 0;
        std::u16string name, size, date, onlyHere;
        std::vector<bool> bold, plainBold;
        // The starting values are wrong on purpose: 0 for the header, 1 for the name and -2 among
        // the keys each fail their check if the step below never runs.
        LRESULT headerColour = 0, bandColour = 0, nameColour = 1;
        std::vector<int> keys{-2};
        // Show does not return until the dialog ends, so the step collects what it sees into the
        // locals and the checks follow after Show.
        Steps({[&](const AUTO_MODAL &modal) {
            const AUTO_SHELL_STATE shell = Auto_GetShellState();
            panelOn = shell.panelOn;
            titleButton = shell.navigationBar ? shell.titleButton : 0;
            name = TextOf(modal.hwnd, m.nameId);
            size = TextOf(modal.hwnd, m.sizeId);
            date = TextOf(modal.hwnd, m.dateId);
            onlyHere = m.onlyHere ? TextOf(modal.hwnd, m.onlyHere) : u"";
            for (int id : m.fonts)
                bold.push_back(IsBold(modal.hwnd, id));
            for (int id : m.plainLabels)
                plainBold.push_back(IsBold(modal.hwnd, id));
            headerColour = ColourOf(modal.hwnd, m.header);
            bandColour = ColourOf(modal.hwnd, m.band);
            nameColour = ColourOf(modal.hwnd, m.nameId);
            keys = KeyCommands(modal.hwnd);
            // Posted and not sent, so the step has returned before the dialog handles the command
            // and ends.
            PostMessageW(modal.hwnd, WM_COMMAND, IDM_PROPS_CLOSE, 0);
            return Wait();
        }});
        // A member without the command is left open by it: Done ends it.
        Auto_AddResponder([](const AUTO_MODAL &) {
            Auto_PressTitleButton();
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
        EXPECT_EQ(m.show(path.c_str(), Form()), m.takesCommands ? IDM_PROPS_CLOSE : IDOK);
        // Members that closed on the command did not need the second responder; left in place, it
        // would answer the next dialog.
        Auto_ClearResponders();
        EXPECT_EQ(panelOn, !m.sipDown);
        EXPECT_EQ(titleButton, IDOK);
        EXPECT_EQ(name, std::u16string(m.file.begin(), m.file.end()));
        EXPECT_EQ(date, Date());
        // A drawing's size is the player's figure and not the file's byte count;
        // VideosAndDrawingsShowWhatTheEngineAndThePlayerRead covers it.
        if (std::string(m.name) != "drawing") {
            EXPECT_EQ(size, Kb(int(bytes.size())));
        }
        EXPECT_NE(onlyHere, u"(none)");
        // Compares the whole list at once: as many true values as there are labels that must be
        // bold.
        EXPECT_EQ(bold, std::vector<bool>(m.fonts.size(), true));
        EXPECT_EQ(plainBold, std::vector<bool>(m.plainLabels.size(), false));
        EXPECT_NE(headerColour, 0);
        EXPECT_EQ(bandColour, headerColour) << "the one button-face brush";
        EXPECT_EQ(nameColour, 0);
        EXPECT_EQ(keys, std::vector<int>{}) << "an empty bar";
        EXPECT_EQ(FormEvents().size(), 2u) << "attached and detached";
        // Cleared so that the events of the second Show and of the next member are not added to
        // these.
        FormEvents().clear();
        Auto_SetInputPanel(FALSE);

        // Without the file: the sound's dialog ends at once, the others show
        // the name alone.
        const std::u16string missing = u"\\My Documents\\in\\gone-" + std::u16string(m.file.begin(), m.file.end());
        // The dash tells a dialog that never opened from one that showed an empty text.
        std::u16string missingName = u"-", missingSize = u"-";
        Steps({[&](const AUTO_MODAL &modal) {
            missingName = TextOf(modal.hwnd, m.nameId);
            missingSize = TextOf(modal.hwnd, m.sizeId);
            Auto_PressTitleButton();
            return Wait();
        }});
        EXPECT_EQ(m.show(missing.c_str(), Form()), m.missingResult);
        Auto_ClearResponders();
        if (m.missingResult == IDCANCEL) {
            EXPECT_EQ(missingName, u"-") << "nothing to answer";
        } else {
            EXPECT_EQ(missingName, u"gone-" + std::u16string(m.file.begin(), m.file.end()));
            // An empty text and not "(none)": the size field is there but has nothing to show.
            EXPECT_EQ(missingSize, u"");
        }
        FormEvents().clear();
    }
}

// Each member's Show refuses what it cannot show, with its own result.
TEST_F(PropsDlg, ShowRefusesAnEmptyPathOrAMissingOwnerWithEachMembersResult)
{
    const HMODULE module = Res_GetStringModule();
    // The refusals differ by class: -1 for sounds and pictures, 2 for objects and 0 for media. A
    // caller cannot test for one common value.
    EXPECT_EQ(CFilePropsDlg::Show(nullptr, module, Form()), -1);
    EXPECT_EQ(CFilePropsDlg::Show(u"", module, Form()), -1);
    EXPECT_EQ(CObjectPropsDlg::Show(u"", module, Form(), 0), 2);
    EXPECT_EQ(CMediaPropsDlg::Show(u"", Form(), MEDIA_TYPE_3GPP), 0);
    EXPECT_EQ(CMediaPropsDlg::Show(u"\\My Documents\\in\\v.3gp", nullptr, MEDIA_TYPE_3GPP), 0);
    EXPECT_EQ(CImagePropsDlg::Show(u"", module, Form(), MEDIA_TYPE_JPEG), -1);
    // The results alone could also come from a dialog that opened and closed, so the journal has
    // to be empty.
    EXPECT_TRUE(Auto_ReadModalJournal().empty()) << "no dialog opened";
}

// A protected file: the rights keys; the rights view opens over the dialog,
// and a close request while it is open closes it before the dialog. The
// object's dialog has neither.
TEST_F(PropsDlg, AProtectedFileOffersItsRightsAndACloseRequestClosesTheRightsViewFirst)
{
    UseRealEngine();
    for (const Member &m : Members()) {
        SCOPED_TRACE(m.name);
        const std::u16string path = Put(m.file, m.bytes());
        Test_MarkDrmFile(path.c_str(), -1, 3, 0);
        std::vector<int> keys;
        std::vector<std::u16string> rights;
        HWND dialog = nullptr;
        Steps({
            [&](const AUTO_MODAL &modal) {
                // Remembered for the next step, which runs for the rights view and must reach the
                // dialog beneath it.
                dialog = modal.hwnd;
                keys = KeyCommands(modal.hwnd);
                // The object's dialog has no rights key to press, so it ends here and the second
                // step is not used.
                if (!m.takesCommands)
                    return Press(IDOK);
                // The key is chosen the way a user would, and the rights view it opens is the next
                // modal window, answered by the second step.
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_PROPS_SHOW_RIGHTS));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(GetParent(modal.hwnd), dialog);
                // Walks the view's child windows in their order, so the file's name comes first
                // and the first right second, as checked below.
                for (HWND line = GetWindow(modal.hwnd, GW_CHILD); line; line = GetWindow(line, GW_HWNDNEXT))
                    rights.push_back(Auto_GetText(line));
                // Goes to the dialog and not to the rights view on top of it, which is the
                // situation under test: a close request from outside while both are open.
                SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
                return Wait();
            },
        });
        // Emptied for each member, so the journal read below holds the two windows of this one.
        Auto_ClearModalJournal();
        const int result = m.show(path.c_str(), Form());
        Auto_ClearResponders();
        if (!m.takesCommands) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(keys, std::vector<int>{});
            continue;
        }
        EXPECT_EQ(result, 0) << "destroyed by the close request";
        // The order matters: the rights command comes first and the close command second.
        EXPECT_EQ(keys, (std::vector<int>{IDM_PROPS_SHOW_RIGHTS, IDM_PROPS_CLOSE}));
        ASSERT_GE(rights.size(), 2u);
        EXPECT_EQ(rights[0], std::u16string(m.file.begin(), m.file.end()));
        EXPECT_EQ(rights[1], u"Play: unlimited");
        const std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        // Windows are listed in the order they closed: the rights view with its OK, then the
        // dialog, which was destroyed without an answer.
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[0].caption, u"Properties");
        EXPECT_EQ(journal[0].answer, IDOK) << "the rights view went first, by its OK";
        EXPECT_EQ(journal[1].how, AUTO_HOW::Destroyed);
    }
}

// Play lengths as the engine measures them, rounded to whole seconds; one
// that cannot be measured is unknown.
TEST_F(PropsDlg, ASoundShowsItsLengthInWholeSecondsAHalfCountingUp)
{
    UseRealEngine();
    // 1499 ms rounds down to 1 s and 1500 ms up to 2 s. 400 ms would round to 0 but shows 1 s, so
    // a short sound never appears to have no length. A null text stands for the unknown value.
    const struct {
        std::string bytes;
        const char16_t *shown;
    } cases[] = {
        {Wav(400), u"1 s"}, {Wav(1499), u"1 s"}, {Wav(1500), u"2 s"}, {Wav(3000), u"3 s"}, {"RIFF broken", nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        // The counter gives each case a file of its own.
        const std::u16string path = Put("len" + std::to_string(n++) + ".wav", c.bytes);
        std::u16string length;
        Steps({[&](const AUTO_MODAL &modal) {
            length = TextOf(modal.hwnd, IDC_PROPS_LENGTH);
            return Press(IDOK);
        }});
        CFilePropsDlg::Show(path.c_str(), Res_GetStringModule(), Form());
        EXPECT_EQ(length, c.shown ? std::u16string(c.shown) : Ui(IDS_VALUE_UNKNOWN));
    }
    // The same rounding without a dialog, at its edges: 1 ms is raised to a whole second, 2499
    // gives 2 and 2500 gives 3.
    EXPECT_EQ(Props_LengthSeconds(1), 1);
    EXPECT_EQ(Props_LengthSeconds(999), 1);
    EXPECT_EQ(Props_LengthSeconds(2499), 2);
    EXPECT_EQ(Props_LengthSeconds(2500), 3);
}

// A video's dimensions and length through the engine; a drawing's size is
// the player's fourth value, its length none for a still one; what cannot
// be read is unknown in both fields.
TEST_F(PropsDlg, VideosAndDrawingsShowWhatTheEngineAndThePlayerRead)
{
    UseRealEngine();
    const std::string video = Video3gp(2);
    const std::u16string clip = Put("clip.3gp", video);
    const std::u16string drawing = Put("still.svg", kSvg);
    const std::u16string broken = Put("broken.3gp", "not a video");
    const std::u16string brokenDrawing = Put("broken.svg", "<svg");
    int fourth = 0;
    // The expected size is asked from the player itself; the three values not needed are passed as
    // null.
    ASSERT_TRUE(Svg_GetFileInfo(drawing.c_str(), nullptr, nullptr, nullptr, &fourth));
    // The broken video still shows a size, the 11 bytes of "not a video", because that comes from
    // the file. The broken drawing shows none, because its size comes from the player, which
    // cannot read it.
    const struct {
        std::u16string path;
        MEDIA_TYPE type;
        std::u16string size, dimensions, length;
    } cases[] = {
        {clip, MEDIA_TYPE_3GPP, Kb(int(video.size())), u"176x144", u"2 s"},
        {drawing, MEDIA_TYPE_SVG, Kb(fourth), u"(none)", Ui(IDS_LENGTH_NONE)},
        {broken, MEDIA_TYPE_3GPP, Kb(11), Ui(IDS_VALUE_UNKNOWN), Ui(IDS_VALUE_UNKNOWN)},
        {brokenDrawing, MEDIA_TYPE_SVG, Ui(IDS_VALUE_UNKNOWN), u"(none)", Ui(IDS_VALUE_UNKNOWN)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        std::u16string size, dimensions, length;
        Steps({[&](const AUTO_MODAL &modal) {
            size = TextOf(modal.hwnd, IDC_MEDIA_PROPS_SIZE);
            dimensions = TextOf(modal.hwnd, IDC_MEDIA_PROPS_DIMENSIONS);
            length = TextOf(modal.hwnd, IDC_MEDIA_PROPS_LENGTH);
            return Press(IDOK);
        }});
        EXPECT_EQ(CMediaPropsDlg::Show(c.path.c_str(), Form(), c.type), IDOK);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(dimensions, c.dimensions);
        EXPECT_EQ(length, c.length);
    }
}

// The object dialog shows the size it is given, else the file's; a path
// without a backslash names nothing.
TEST_F(PropsDlg, AnObjectShowsTheSizeItIsGivenElseItsOwnAndAPathWithoutABackslashNoName)
{
    const std::u16string path = Put("data.bin", std::string(3000, 'x'));
    // A given size of 0 means that none is given, so the file's 3000 bytes are shown; 5000 wins
    // over them. The bare "data.bin" leaves the name and the size both empty.
    const struct {
        std::u16string path;
        DWORD size;
        std::u16string name, shown;
    } cases[] = {
        {path, 0, u"data.bin", Kb(3000)},
        {path, 5000, u"data.bin", Kb(5000)},
        {u"data.bin", 0, u"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // Starting from a dash, an empty result proves that the dialog opened and left the field
        // blank.
        std::u16string name = u"-", shown = u"-";
        Steps({[&](const AUTO_MODAL &modal) {
            name = TextOf(modal.hwnd, IDC_PROPS_NAME);
            shown = TextOf(modal.hwnd, IDC_PROPS_SIZE);
            return Press(IDOK);
        }});
        EXPECT_EQ(CObjectPropsDlg::Show(c.path.c_str(), Res_GetStringModule(), Form(), c.size), IDOK);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(shown, c.shown);
    }
}

// The input panel shortens the media dialog above it; once the size field
// no longer fits, a scroll bar moves the whole body; the panel going gives
// the height and the places back. Screenshots with the panel up at both
// orientations.
TEST_F(PropsDlg, TheMediaDialogShortensAboveTheInputPanelAndScrollsItsBody)
{
    UseRealEngine();
    const std::u16string path = Put("clip.3gp", Video3gp(1));
    const int full = 320 - 2 * GetSystemMetrics(SM_CYMENU);
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        // The second pass runs on the turned screen, 240 high. The dialog has what is left between
        // two bars of menu height.
        const int height = (turn ? 240 : 320) - 2 * GetSystemMetrics(SM_CYMENU);
        RECT before{}, up{}, scrolled{}, after{}, window{}, shrunk{}, restored{};
        RECT band{}, bandScrolled{};
        bool barUp = false, barAfter = true;
        SCOPED_TRACE(full);
        std::string shot;
        // Each change of the panel is made in one step and measured in the next, so the dialog has
        // handled it by then. Measuring in the same step could read the old layout.
        Steps({
            [&](const AUTO_MODAL &modal) {
                before = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_SIZE));
                window = Auto_GetRect(modal.hwnd);
                Auto_SetInputPanel(TRUE);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                shrunk = Auto_GetRect(modal.hwnd);
                // The scroll bar is recognised by the window's style bit, which is set only while
                // the body does not fit.
                barUp = Auto_GetStyle(modal.hwnd) & WS_VSCROLL;
                up = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_SIZE));
                band = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_BAND));
                shot = viewers::SaveScreen("media_properties_input_panel");
                // 1000 lies far past the end of the body, so the dialog has to stop at its last
                // position. As the message is sent, the scrolling is done when the call returns.
                SendMessageW(modal.hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                scrolled = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_SIZE));
                bandScrolled = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_BAND));
                Auto_SetInputPanel(FALSE);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                restored = Auto_GetRect(modal.hwnd);
                barAfter = Auto_GetStyle(modal.hwnd) & WS_VSCROLL;
                after = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_SIZE));
                return Press(IDOK);
            },
        });
        EXPECT_EQ(CMediaPropsDlg::Show(path.c_str(), Form(), MEDIA_TYPE_3GPP), IDOK);
        EXPECT_EQ(Height(window), height);
        EXPECT_EQ(Height(shrunk), height - Ui_ScaleY(80)) << "ends above the panel";
        EXPECT_EQ(shrunk.top, window.top);
        EXPECT_TRUE(barUp);
        EXPECT_GT(up.bottom, shrunk.bottom) << "the size field no longer fits";
        // How far the size field went up; the band must have gone up by the same amount, which
        // shows that the controls moved together.
        const int moved = up.top - scrolled.top;
        EXPECT_GT(moved, 0);
        EXPECT_EQ(band.top - bandScrolled.top, moved) << "the whole body moves";
        EXPECT_LE(scrolled.bottom, shrunk.bottom) << "scrolled to the end, it is in view";
        EXPECT_EQ(Height(restored), height);
        // On the 320 high screen the bar goes with the panel. On the turned one it stays, and the
        // checks on height and place hold all the same.
        EXPECT_EQ(barAfter, turn == 1) << "the landscape body is taller than the dialog";
        EXPECT_EQ(after.top, before.top) << "back in its place";
        EXPECT_EQ(shot, "PNG " + viewers::SizeName());
        // Turns to landscape after the first pass and back to portrait after the second.
        Auto_Rotate();
    }
}

// A turn lays the sound's dialog out across the new width at once; the
// media dialog waits for its next activation.
TEST_F(PropsDlg, ATurnLaysTheDialogsOutForTheNewScreen)
{
    UseRealEngine();
    const std::u16string sound = Put("s.wav", Wav(400));
    const std::u16string clip = Put("clip.3gp", Video3gp(1));
    RECT band{}, header{}, window{};
    // The turn is made in the first step and measured in the second, once the dialog has had its
    // messages.
    Steps({
        [&](const AUTO_MODAL &) {
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            window = Auto_GetRect(modal.hwnd);
            band = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_PROPS_BAND));
            header = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_PROPS_HEADER));
            return Press(IDOK);
        },
    });
    CFilePropsDlg::Show(sound.c_str(), Res_GetStringModule(), Form());
    EXPECT_EQ(Width(window), 320);
    // The turned screen is 240 high, and a bar of 26 scaled units is taken off at the top and at
    // the bottom.
    EXPECT_EQ(Height(window), 240 - 2 * Ui_ScaleY(26));
    EXPECT_EQ(Width(band), 320);
    EXPECT_EQ(band.top, window.top);
    EXPECT_EQ(Width(header), 320) << "as wide as the dialog";

    RECT turned{}, activated{};
    Steps({
        [&](const AUTO_MODAL &) {
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            turned = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_BAND));
            // The activation is sent by hand, and the band is measured just before and just after
            // it, so the change of width can only come from this message.
            SendMessageW(modal.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
            activated = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_MEDIA_PROPS_BAND));
            return Press(IDOK);
        },
    });
    // The screen is still 320 wide from the first half of the test, so the dialog is laid out at
    // that width and its own turn goes back to 240.
    CMediaPropsDlg::Show(clip.c_str(), Form(), MEDIA_TYPE_3GPP);
    EXPECT_EQ(Width(turned), 320) << "the band as laid out at start";
    EXPECT_EQ(Width(activated), 240) << "across the new width once active";
}

}  // namespace props_test
