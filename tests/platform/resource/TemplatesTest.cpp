/*
 * Decodes dialog resources field by field and compares them with a table of expected texts and
 * buttons. The format stores no offsets, so a single reader walks from the first byte to the last,
 * and a field read with the wrong size shifts all that follow. ReadTemplate turns the bytes into
 * plain structs, which the test then checks for styles, order and geometry. The offset where
 * reading stopped is compared with the resource's size, which also shows that the walk stayed in
 * step.
 */
#include <string>
#include <vector>

#include "ResourceFixture.h"

namespace {

// Style bits the platform headers leave to the dialog manager.
constexpr DWORD kSetFont = 0x40;
constexpr DWORD kNoPrefix = 0x80;
constexpr DWORD kButtonKind = 0x0F;
constexpr DWORD kDefPushButton = 1;
constexpr WORD kButtonClass = 0x80;
constexpr WORD kStaticClass = 0x82;

// A field of a template: an ordinal (0xFFFF and a WORD) or a NUL-ended text.
struct Field {
    WORD ordinal = 0;
    std::u16string text;
};

// Reads a classic dialog template the way its format lays it out, so a test
// sees the template exactly as a dialog manager will.
class TemplateReader {
public:
    explicit TemplateReader(const std::string &bytes) : m_bytes(bytes) {}

    size_t Offset() const { return m_offset; }
    DWORD Dword() { return Take(4); }
    WORD Word() { return WORD(Take(2)); }
    short Short() { return short(Take(2)); }
    // Rounds up to a multiple of 4 counted from the template's start: 18 becomes 20, and 20 stays.
    void Align() { m_offset = (m_offset + 3) & ~size_t(3); }
    // The first WORD decides the form: 0xFFFF announces an ordinal, zero is an empty text,
    // anything else is already the first character. An absent menu or an empty title therefore
    // takes just one WORD.
    Field ReadField()
    {
        Field field;
        WORD first = Word();
        if (first == 0xFFFF) {
            field.ordinal = Word();
            return field;
        }
        for (WORD unit = first; unit; unit = Word())
            field.text.push_back(char16_t(unit));
        return field;
    }

private:
    DWORD Take(size_t size)
    {
        DWORD value = FieldAt(m_bytes, m_offset, size);
        m_offset += size;
        return value;
    }
    // Only a reference is held, so the string must outlive the reader.
    const std::string &m_bytes;
    size_t m_offset = 0;
};

struct Control {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD kind;
    std::u16string text;
};

struct DialogTemplate {
    DWORD style;
    short x, y, cx, cy;
    std::u16string title;
    WORD pointSize = 0;
    std::u16string face;
    std::vector<Control> controls;
    size_t end = 0;   // offset after the last item
};

DialogTemplate ReadTemplate(const std::string &bytes)
{
    TemplateReader in(bytes);
    DialogTemplate dialog{};
    dialog.style = in.Dword();
    in.Dword();   // extended style
    WORD count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    in.ReadField();   // menu
    in.ReadField();   // class
    dialog.title = in.ReadField().text;
    // The font fields exist only with this style bit. Read without it, they would swallow the
    // start of the first item.
    if (dialog.style & kSetFont) {
        dialog.pointSize = in.Word();
        dialog.face = in.ReadField().text;
    }
    for (WORD i = 0; i < count; ++i) {
        // Padding goes before an item, not after it, so the end offset taken after the last item
        // includes none.
        in.Align();
        Control control{};
        control.style = in.Dword();
        in.Dword();
        control.x = in.Short();
        control.y = in.Short();
        control.cx = in.Short();
        control.cy = in.Short();
        control.id = in.Word();
        // A class given by name leaves the kind 0, which matches neither class constant.
        control.kind = in.ReadField().ordinal;
        control.text = in.ReadField().text;
        WORD extra = in.Word();
        // Creation data is counted in bytes but stepped over in WORDs: an extra of 4 takes two
        // reads.
        for (WORD b = 0; b < extra; b += 2)
            in.Word();
        dialog.controls.push_back(control);
    }
    dialog.end = in.Offset();
    return dialog;
}

}  // namespace

TEST_F(ResourceTest, FrameworkTemplatesAreFoundSizedAndLaidOut)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    ASSERT_NE(mui.Get(), nullptr);
    struct Case {
        WORD id;
        WORD text;
        std::vector<WORD> buttons;   // the default one first
    };
    const std::vector<Case> cases = {
        {IDD_MESSAGE_OK, IDC_MESSAGE_TEXT, {IDOK}},
        {IDD_MESSAGE_YESNO, IDC_MESSAGE_TEXT, {IDYES, IDNO}},
        {IDD_QUESTION_YESNO, IDC_MESSAGE_TEXT, {IDYES, IDNO}},
        {IDD_CHOICE, IDC_CHOICE_PROMPT,
         {IDC_CHOICE_RETRIEVE, IDC_CHOICE_KEEP, IDC_CHOICE_DELETE, IDC_CHOICE_LATER, IDC_CHOICE_SKIP}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        HRSRC resource = FindResourceW(mui.Get(), MAKEINTRESOURCEW(c.id), RT_DIALOG);
        ASSERT_NE(resource, nullptr);
        std::string bytes = ResourceData(mui.Get(), MAKEINTRESOURCEW(c.id), RT_DIALOG);
        DialogTemplate dialog = ReadTemplate(bytes);
        // The resource holds exactly the template.
        EXPECT_EQ(dialog.end, SizeofResource(mui.Get(), resource));

        EXPECT_EQ(dialog.style & (WS_POPUP | kSetFont), WS_POPUP | kSetFont);
        // WS_CAPTION is made of two bits, so the whole mask is compared: a border alone passes, a
        // full caption fails.
        EXPECT_NE(dialog.style & WS_CAPTION, WS_CAPTION);
        EXPECT_EQ(dialog.pointSize, 9);
        EXPECT_EQ(dialog.face, u"Tahoma");
        // Stops the test here on a mismatch, because the code below indexes the text and each
        // button by position.
        ASSERT_EQ(dialog.controls.size(), c.buttons.size() + 1);

        const Control &text = dialog.controls[0];
        EXPECT_EQ(text.id, c.text);
        EXPECT_EQ(text.kind, kStaticClass);
        EXPECT_EQ(text.style & (WS_CHILD | WS_VISIBLE | kNoPrefix), WS_CHILD | WS_VISIBLE | kNoPrefix);
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            const Control &button = dialog.controls[i + 1];
            EXPECT_EQ(button.id, c.buttons[i]);
            EXPECT_EQ(button.kind, kButtonClass);
            // The low four bits are a number, not flags: 1 for the default button, 0 for a plain
            // one.
            EXPECT_EQ(button.style & kButtonKind, i == 0 ? kDefPushButton : 0u);
            EXPECT_NE(button.style & WS_TABSTOP, 0u);
            EXPECT_FALSE(button.text.empty());
            // Below the text and inside the dialog.
            EXPECT_GE(button.y, text.y + text.cy);
            EXPECT_LE(button.x + button.cx, dialog.cx);
            EXPECT_LE(button.y + button.cy, dialog.cy);
        }
    }
}
