// Dialog templates: their fields, the font and base units, where the
// controls land, and templates that do not hold together.
#include "DialogFixture.h"

#include <cstdlib>
#include <cstring>

#include "resources/tessaly_res.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The base units of a font as the dialog font rule gives them.
SIZE ExpectedBaseUnits(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The old object is selected back before the DC is deleted, so the caller's font is not left
    // selected in it.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, kAlphabet, 52, &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average width over 52 letters, rounded in integers: an extent of 317 gives 317 / 26 =
    // 12, then (12 + 1) / 2 = 6. The height is taken as it is.
    return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

int Round(int v, int num, int den)
{
    // Adding half the divisor rounds halves up: 7 units at a base of 6 over 4 give (42 + 2) / 4 =
    // 11 for 10.5. This holds for values that are not negative, since integer division truncates
    // towards zero.
    return (v * num + den / 2) / den;
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. Edges are converted one by one, not as a position and a size.
RECT ExpectedPixels(RECT units, SIZE base)
{
    return RECT{Round(units.left, base.cx, 4), Round(units.top, base.cy, 8), Round(units.right, base.cx, 4),
                Round(units.bottom, base.cy, 8)};
}

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::u16string ClassOf(HWND hwnd)
{
    return Auto_GetClass(hwnd);
}

// A control of the test's own class: keeps what it was created with.
std::vector<BYTE> g_creationData;
// The font of each WM_SETFONT that a probe control gets, in order of arrival, so its length also
// tells how many were sent.
std::vector<HFONT> g_fontsSet;

LRESULT ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        auto *data = static_cast<const BYTE *>(cs->lpCreateParams);
        // Clearing first means the probe created last decides the contents, and one without
        // creation data leaves the vector empty.
        g_creationData.clear();
        if (data) {
            // The leading little-endian word is the length including itself. The bytes 5, 0 give
            // 5, so the word and three data bytes are copied. Reading byte by byte needs no
            // alignment.
            WORD size = WORD(data[0] | data[1] << 8);
            g_creationData.assign(data, data + size);
        }
    }
    if (msg == WM_SETFONT)
        g_fontsSet.push_back(HFONT(wParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Templates : public DialogTest {
protected:
    // The globals outlive a test and have to be emptied here. The two classes let a template name
    // a probe control and a dialog class of its own.
    void SetUp() override
    {
        DialogTest::SetUp();
        g_creationData.clear();
        g_fontsSet.clear();
        WNDCLASSW probe{};
        probe.lpfnWndProc = ProbeProc;
        probe.hInstance = kInstance;
        probe.lpszClassName = u"DlgProbe";
        ASSERT_NE(RegisterClassW(&probe), 0);
        WNDCLASSW dialog{};
        dialog.lpfnWndProc = DefDlgProcW;
        // DefDlgProcW keeps the DWLP_ values and its own state in the window's extra bytes, so a
        // private dialog class must reserve at least this many.
        dialog.cbWndExtra = DLGWINDOWEXTRA;
        dialog.hInstance = kInstance;
        dialog.lpszClassName = u"OwnDialog";
        ASSERT_NE(RegisterClassW(&dialog), 0);
    }
    // UnregisterClassW fails while a window of the class still exists, so the classes go last,
    // after the base teardown.
    void TearDown() override
    {
        DialogTest::TearDown();
        UnregisterClassW(u"DlgProbe", kInstance);
        UnregisterClassW(u"OwnDialog", kInstance);
    }
};

TEST_F(Templates, OrdinalAndTextFieldsTheFontAndCreationDataReachTheWindows)
{
    DialogDesc desc;
    desc.style |= WS_VISIBLE;
    desc.menu = Field::Str(u"MainMenu");
    desc.cls = Field::Str(u"OwnDialog");
    desc.title = u"Fields";
    // The two probes differ on purpose. The first has an ordinal as title, which must leave its
    // text empty, and carries creation data; the second spells the class in lower case and must
    // still report it as registered.
    desc.items = {
        Static(100, u"Label", 4, 4, 60, 10),
        Button(IDOK, u"&Go", 4, 20),
        ItemDesc{WS_VISIBLE, 50, 20, 30, 10, 102, Field::Str(u"DlgProbe"), Field::Ord(0x1234), {1, 2, 3, 4}},
        ItemDesc{WS_VISIBLE, 50, 40, 30, 10, 103, Field::Str(u"dlgprobe"), Field::Str(u"Named"), {}},
    };
    std::vector<BYTE> bytes = BuildTemplate(desc);
    HWND dlg = Modeless(bytes);
    ASSERT_NE(dlg, nullptr);

    EXPECT_EQ(ClassOf(dlg), u"OwnDialog");
    EXPECT_EQ(Auto_GetText(dlg), u"Fields");
    struct Expected {
        int id;
        std::u16string cls;
        std::u16string text;
    } expected[] = {{100, u"Static", u"Label"}, {IDOK, u"Button", u"&Go"}, {102, u"DlgProbe", u""},
                    {103, u"DlgProbe", u"Named"}};
    // Walking the siblings, not looking up ids, also checks that the controls stand in template
    // order, and the null at the end that there are no extra ones.
    HWND child = GetWindow(dlg, GW_CHILD);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgCtrlID(child), e.id);
        EXPECT_EQ(ClassOf(child), e.cls);
        EXPECT_EQ(Auto_GetText(child), e.text);
        // The probes' items ask for WS_VISIBLE alone, so WS_CHILD has to be added when the
        // controls are created.
        EXPECT_TRUE(Auto_GetStyle(child) & WS_CHILD);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);

    // The size word counts itself; the last probe had no data.
    EXPECT_TRUE(g_creationData.empty());
    auto font = HFONT(SendMessageW(dlg, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    EXPECT_EQ(lf.lfHeight, -12);  // 9 points at 96 DPI
    // One WM_SETFONT for each of the two probes, both with the dialog's own font handle and not a
    // copy.
    EXPECT_EQ(g_fontsSet, (std::vector<HFONT>{font, font}));
    for (int id : {100, IDOK})
        EXPECT_EQ(HFONT(SendDlgItemMessageW(dlg, id, WM_GETFONT, 0, 0)), font);
}

TEST_F(Templates, CreationDataArrivesWithItsSizeWord)
{
    DialogDesc desc;
    desc.items = {ItemDesc{WS_VISIBLE, 0, 0, 30, 10, 7, Field::Str(u"DlgProbe"), Field::Str(u"x"), {9, 8, 7}}};
    std::vector<BYTE> bytes = BuildTemplate(desc);
    Modeless(bytes);
    EXPECT_EQ(g_creationData, (std::vector<BYTE>{5, 0, 9, 8, 7}));
}

TEST_F(Templates, WithoutAFontTheSystemFontServesTheControls)
{
    DialogDesc desc;
    // The style is assigned, not extended, so DS_SETFONT is absent and the template names no font.
    desc.style = WS_POPUP | WS_VISIBLE;
    desc.items = {ItemDesc{WS_VISIBLE, 0, 0, 30, 10, 7, Field::Str(u"DlgProbe"), Field::Str(u"x"), {}}};
    std::vector<BYTE> bytes = BuildTemplate(desc);
    HWND dlg = Modeless(bytes);
    auto system = HFONT(GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(HFONT(SendMessageW(dlg, WM_GETFONT, 0, 0)), system);
    EXPECT_EQ(g_fontsSet, (std::vector<HFONT>{system}));
}

TEST_F(Templates, ControlsSitAtTheirMapDialogRectPlaces)
{
    HWND owner = Create(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, {20, 30, 220, 300});
    LOGFONTW tahoma{};
    tahoma.lfHeight = -12;
    std::memcpy(tahoma.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    HFONT dialogFont = CreateFontIndirectW(&tahoma);
    struct Case {
        const char *name;
        // Selects both the font, through DS_SETFONT, and the rule by which the dialog is placed.
        DWORD style;
        // The font from which the expected base units are computed; it has to agree with the
        // DS_SETFONT bit of the row.
        HFONT font;
    } cases[] = {
        {"set font, under the owner", WS_POPUP | WS_CAPTION | DS_SETFONT, dialogFont},
        {"system font, under the owner", WS_POPUP | WS_CAPTION, HFONT(GetStockObject(SYSTEM_FONT))},
        {"set font, centred", WS_POPUP | WS_CAPTION | DS_SETFONT | DS_CENTER, dialogFont},
        {"set font, on the screen", WS_POPUP | DS_SETFONT | DS_ABSALIGN, dialogFont},
        {"set font, a child of the owner", WS_CHILD | DS_SETFONT | DS_CENTER, dialogFont},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogDesc desc;
        desc.style = c.style | WS_VISIBLE;
        desc.x = 7;
        desc.y = 5;
        desc.cx = 101;
        desc.cy = 61;
        desc.items = {Static(1, u"Text", 3, 5, 97, 21), Button(2, u"OK", 31, 43)};
        std::vector<BYTE> bytes = BuildTemplate(desc);
        HWND dlg = Modeless(bytes, owner);
        ASSERT_NE(dlg, nullptr);
        SIZE base = ExpectedBaseUnits(c.font);
        ASSERT_GT(base.cx, 0);

        // The item at 3, 5 with size 97 by 21 written as edges: 3 + 97 = 100 and 5 + 21 = 26.
        RECT units{3, 5, 100, 26};
        ASSERT_TRUE(MapDialogRect(dlg, &units));
        EXPECT_TRUE(SameRect(units, ExpectedPixels({3, 5, 100, 26}, base)));
        for (const ItemDesc &item : desc.items) {
            // Edges are mapped, not sizes, because rounding differs: at a base width of 6 the left
            // edge 3 becomes 5 and the right edge 100 becomes 150, while a width of 97 mapped
            // alone gives 146 and would end at 151.
            RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
            MapDialogRect(dlg, &r);
            EXPECT_TRUE(SameRect(PlaceInParent(GetDlgItem(dlg, item.id)), r)) << item.id;
        }
        RECT client{};
        GetClientRect(dlg, &client);
        // The template's size is that of the client area; caption and borders come on top of it.
        RECT size{0, 0, desc.cx, desc.cy};
        MapDialogRect(dlg, &size);
        EXPECT_TRUE(SameRect(client, size));

        RECT window = Auto_GetRect(dlg);
        POINT expected{Round(desc.x, base.cx, 4), Round(desc.y, base.cy, 8)};
        // DS_CENTER has no effect on a child dialog, so the last row falls through to the position
        // relative to the owner.
        if ((c.style & DS_CENTER) && !(c.style & WS_CHILD)) {
            expected = POINT{(GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2,
                             (GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2};
        } else if (!(c.style & DS_ABSALIGN)) {
            // The template's position counts from the owner's client area, which starts below its
            // caption, while Auto_GetRect is compared here in screen coordinates.
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            expected = POINT{expected.x + origin.x, expected.y + origin.y};
        }
        EXPECT_EQ(window.left, expected.x);
        EXPECT_EQ(window.top, expected.y);
        DestroyWindow(dlg);
    }
    // The owner is an ordinary window without base units, so the call has to refuse it, and do so
    // without needing the rectangle.
    EXPECT_FALSE(MapDialogRect(owner, nullptr));
    DeleteObject(dialogFont);
}

TEST_F(Templates, InitDialogGetsTheFirstTabStopAndTheParameterButNeverCreate)
{
    DialogDesc desc;
    desc.style |= WS_VISIBLE;
    // Neither the static nor button 10 is a tab stop, which makes 11 the first one although it is
    // the third item.
    desc.items = {Static(1, u"Text", 0, 0, 40, 10), Button(10, u"Off", 0, 12, BS_PUSHBUTTON),
                  Button(11, u"One", 0, 28), Button(12, u"Two", 0, 44)};
    std::vector<BYTE> bytes = BuildTemplate(desc);
    for (bool focusFirst : {true, false}) {
        SCOPED_TRACE(focusFirst);
        g_seen.Clear();
        g_handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
            if (msg != WM_INITDIALOG)
                return FALSE;
            // The controls exist, and have their font, before WM_INITDIALOG.
            EXPECT_EQ(SendDlgItemMessageW(hwnd, 12, WM_GETFONT, 0, 0), SendMessageW(hwnd, WM_GETFONT, 0, 0));
            // Returning FALSE tells the dialog to leave the focus alone, so it must stay on 12;
            // with TRUE the dialog itself puts it on 11.
            if (!focusFirst)
                SetFocus(GetDlgItem(hwnd, 12));
            return focusFirst;
        };
        HWND dlg = Modeless(bytes, nullptr, 0x5EED);
        auto init = g_seen.Of({WM_INITDIALOG});
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(HWND(init[0].wParam), GetDlgItem(dlg, 11));
        EXPECT_EQ(init[0].lParam, 0x5EED);
        // WM_CREATE is sent before the dialog procedure is attached to the window, so the
        // procedure cannot see it.
        EXPECT_TRUE(g_seen.Of({WM_CREATE}).empty());
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, focusFirst ? 11 : 12));
        DestroyWindow(dlg);
    }
}

TEST_F(Templates, TheResourceModulesTemplatesMakeTheirDialogs)
{
    // holmet's images beside libplatform.so, not a module folder's.
    unsetenv("TESSALY_MODULE_PATH");
    HMODULE mui = LoadLibraryExW(u"Corvane.dll.0409.mui", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(mui, nullptr);
    struct Case {
        WORD id;
        WORD text;
        size_t buttons;
        int defaultButton;
    } cases[] = {
        {IDD_MESSAGE_OK, IDC_MESSAGE_TEXT, 1, IDOK},
        {IDD_MESSAGE_YESNO, IDC_MESSAGE_TEXT, 2, IDYES},
        {IDD_QUESTION_YESNO, IDC_MESSAGE_TEXT, 2, IDYES},
        {IDD_CHOICE, IDC_CHOICE_PROMPT, 5, IDC_CHOICE_RETRIEVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The locked pointer refers to memory of the loaded module, so it needs no release of its
        // own but is valid only until FreeLibrary.
        auto t = LockResource(LoadResource(mui, FindResourceW(mui, MAKEINTRESOURCEW(c.id), RT_DIALOG)));
        ASSERT_NE(t, nullptr);
        AUTO_MODAL seen{};
        HWND text = nullptr;
        Auto_ClearResponders();
        // The control is looked up while the dialog exists. After the call returns the handle is
        // stale, and the test just compares it with null.
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            seen = modal;
            text = GetDlgItem(modal.hwnd, c.text);
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        // The one responder passes and nothing is queued, so the dialog gets the default answer,
        // IDCANCEL.
        EXPECT_EQ(DialogBoxIndirectParamW(mui, static_cast<LPCDLGTEMPLATEW>(t), nullptr, TestDialogProc, 0),
                  IDCANCEL);
        EXPECT_NE(text, nullptr);
        EXPECT_EQ(seen.buttons.size(), c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
    }
    FreeLibrary(mui);
}

// ---- Templates that do not hold together --------------------------------------

std::vector<BYTE> Truncated(std::vector<BYTE> bytes, size_t drop)
{
    bytes.resize(bytes.size() - drop);
    return bytes;
}

TEST_F(Templates, MalformedTemplatesInAnImageAreRefusedWithinTheirResource)
{
    DialogDesc plain;
    plain.style = WS_POPUP;
    plain.title = u"";
    plain.items = {Static(1, u"A", 0, 0, 20, 10)};
    std::vector<BYTE> one = BuildTemplate(plain);
    // Items start on DWORD boundaries. The resource has to end on one, so that the entry laid out
    // after it stands exactly where a second item would be looked for.
    ASSERT_EQ(one.size() % 4, 0u);

    // With neither items nor a font, the title is the last field, and dropping two bytes removes
    // just its terminator.
    DialogDesc titled = plain;
    titled.items.clear();
    titled.title = u"Title";
    DialogDesc withFont;
    withFont.items.clear();
    DialogDesc scrollBar = plain;
    scrollBar.items[0].cls = Field::Ord(0x0084);
    DialogDesc ownDialogClass = plain;
    ownDialogClass.cls = Field::Ord(0x0081);
    DialogDesc withData = plain;
    withData.items[0].data = {1, 2};

    std::vector<BYTE> oddSize = BuildTemplate(withData);
    // The word read 4, itself and two data bytes. Setting its low byte to 1 claims fewer bytes
    // than the word occupies.
    oddSize[oddSize.size() - 4] = 1;  // the size word, with two data bytes after it

    // Entry 1 says two items and holds one. The entry after it is laid out
    // so that its header reads as a valid STATIC item: read past its
    // resource, the template would make a dialog.
    std::u16string itemLike = {1, 1, 16, 8, 99, 0xFFFF, 0x0082};
    std::vector<ResEntry> entries = {
        {Field::Ord(5), Field::Ord(1), BuildTemplate(plain, WORD(2))},
        {Field::Str(itemLike), Field::Str(u"\x0002"), {}},
        {Field::Ord(5), Field::Ord(2), Truncated(BuildTemplate(titled), 2)},       // title without its NUL
        {Field::Ord(5), Field::Ord(3), Truncated(BuildTemplate(withFont), 2)},     // face without its NUL
        {Field::Ord(5), Field::Ord(4), BuildTemplate(scrollBar)},                  // a class never built
        {Field::Ord(5), Field::Ord(5), BuildTemplate(ownDialogClass)},             // a dialog class by ordinal
        {Field::Ord(5), Field::Ord(6), Truncated(BuildTemplate(withData), 1)},     // creation data cut short
        {Field::Ord(5), Field::Ord(7), oddSize},                                   // a size word of 1
        {Field::Ord(5), Field::Ord(8), std::vector<BYTE>(one.begin(), one.begin() + 10)},  // half a header
    };
    DeviceImage image(device, BuildImage(entries));
    ASSERT_NE(image.Module(), nullptr);

    int before = WindowsOfThisThread();
    // The ids match the names of the type 5 entries above, so a new entry has to raise this bound
    // too.
    for (WORD id = 1; id <= 8; ++id) {
        SCOPED_TRACE(id);
        const BYTE *t = image.Template(id);
        ASSERT_NE(t, nullptr);
        // Cleared so that an error code left by the previous case cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(DialogBoxIndirectParamW(image.Module(), reinterpret_cast<LPCDLGTEMPLATEW>(t), nullptr,
                                          TestDialogProc, 0),
                  -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
        EXPECT_EQ(CreateDialogIndirectParamW(image.Module(), reinterpret_cast<LPCDLGTEMPLATEW>(t), nullptr,
                                             TestDialogProc, 0),
                  nullptr);
        EXPECT_EQ(WindowsOfThisThread(), before);
    }
    // Each template is refused before the dialog procedure is told of a dialog, not part of the
    // way through its start.
    EXPECT_TRUE(g_seen.Of({WM_INITDIALOG}).empty());

    // The same bytes copied out of the image are a template built in memory,
    // trusted and read on: the first entry and the next entry's header make
    // a dialog of two statics.
    constexpr size_t kNextHeader = 44;
    const BYTE *first = image.Template(1);
    // Takes in the first resource and the 44 bytes after it, so the second item that the count
    // promises is now within the buffer.
    std::vector<BYTE> copy(first, first + image.Size(1) + kNextHeader);
    // Finding a static with id 99 proves that the second item came from the neighbouring header.
    // Pass then leaves the dialog to the default cancel.
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        EXPECT_NE(Auto_FindChild(modal.hwnd, 99, u"Static", nullptr), nullptr);
        return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    });
    EXPECT_EQ(Run(copy), IDCANCEL);
}

TEST_F(Templates, ControlsThatCannotBeMadeFailTheDialogWithoutAWindowLeft)
{
    struct Case {
        const char *name;
        ItemDesc item;
    } cases[] = {
        {"owner-drawn button", Button(5, u"Drawn", 0, 0, BS_OWNERDRAW)},
        {"black rectangle", Static(5, u"", 0, 0, 10, 10, 0x0004L)},  // a STATIC kind not built
        {"unregistered class", ItemDesc{WS_VISIBLE, 0, 0, 10, 10, 5, Field::Str(u"NoSuchClass"), Field::Str(u""), {}}},
    };
    int before = WindowsOfThisThread();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogDesc desc;
        // The valid button comes first, so the failure happens when the dialog and one control
        // already exist and have to be destroyed again.
        desc.items = {Button(IDOK, u"OK", 0, 20), c.item};
        std::vector<BYTE> bytes = BuildTemplate(desc);
        EXPECT_EQ(Run(bytes), -1);
        EXPECT_EQ(WindowsOfThisThread(), before);
        EXPECT_EQ(FindWindowW(u"Dialog", nullptr), nullptr);
    }
    EXPECT_EQ(DialogBoxIndirectParamW(kInstance, nullptr, nullptr, TestDialogProc, 0), -1);
    // None of these failed calls may count as a dialog that ran, so the journal stays empty.
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

}  // namespace
