// The EDIT control's parts: its text with the limit and the one-level undo,
// and the line table every line and position answer reads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Controls.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace plat::controls::edit {

// How a change enters the undo: it replaces the undo, it extends a typing
// run that ends where it starts, or it leaves nothing to undo.
enum class UndoKind { Record, Typing, Forget };

class EditText {
public:
    static constexpr size_t kDefaultLimit = 30000;
    static constexpr size_t kLargestLimit = 0x7FFFFFFE;

    struct Replaced {
        size_t inserted = 0;     // the characters of the insertion kept
        bool truncated = false;  // the limit cut the insertion
        bool changed = false;
    };

    const std::u16string &Text() const { return m_text; }
    size_t Length() const { return m_text.size(); }

    // The whole text, past the limit too; forgets the undo and the
    // modification.
    void Set(std::u16string text);
    // Replaces [start, end) by as much of the insertion as the limit leaves
    // room for.
    Replaced Replace(size_t start, size_t end, std::u16string_view insertion, UndoKind undo);

    size_t Limit() const { return m_limit; }
    // 0 is the largest limit.
    void SetLimit(size_t limit);

    bool CanUndo() const { return m_undo.has_value(); }
    // Puts the last change back, itself undoable, and gives the range of
    // the text it put back.
    bool Undo(size_t *start, size_t *end);
    void ForgetUndo() { m_undo.reset(); }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    struct UndoRecord {
        size_t start;
        std::u16string removed;
        size_t inserted;
    };

    std::u16string m_text;
    size_t m_limit = kDefaultLimit;
    std::optional<UndoRecord> m_undo;
    bool m_modified = false;
};

// CR LF, a lone CR or a lone LF.
bool IsBreak(char16_t c);
// The first half of a surrogate pair, never cut from its second.
bool IsHighSurrogate(char16_t c);
// The caret steps over CR LF as one.
size_t StepBack(std::u16string_view text, size_t pos);
size_t StepForward(std::u16string_view text, size_t pos);
// What a single-line EDIT keeps of an insertion: up to its first break.
std::u16string_view FirstLine(std::u16string_view text);

// A line: its shown characters, then its break, then the next line.
struct Line {
    size_t start;
    size_t length;  // without the break
    size_t next;
    // One past the last character its wrap was decided on: a change at or
    // after it leaves the line as it is.
    size_t reach;
};

// How many characters of text[from, from + count) fit in `width` pixels,
// measured in whatever fonts they are drawn in.
using FitCount = std::function<size_t(size_t from, size_t count, int width)>;

// Where a line from `start` ends, by the EDIT's wrapping rule: its
// paragraph ends at the first break of text[start, end), else at `end`.
struct Wrap {
    size_t end;  // of its shown characters: the paragraph's end when the rest fits
    size_t reach;  // as Line::reach
    bool lastOfParagraph;
};
Wrap WrapLine(std::u16string_view text, size_t start, size_t end, int width, const FitCount &fit);
// WrapLine's end, for a paragraph without breaks.
size_t WrapEnd(std::u16string_view text, size_t start, size_t end, int width, const FitCount &fit);

// The lines of the shown text. A multi-line text wraps at the width, a
// single-line text is one line whatever it holds.
class EditLayout {
public:
    void Build(HDC dc, std::u16string_view shown, int width, bool multiline);
    // After text[at, at + removed) became `inserted` characters: wraps again
    // only the lines whose wrap read the change, up to the first line that
    // starts as a line of the old text did; the lines after it move along.
    void Replace(HDC dc, std::u16string_view shown, int width, bool multiline, size_t at, size_t removed,
                 size_t inserted);

    int Count() const { return int(m_lines.size()); }
    const Line &At(int line) const { return m_lines[size_t(line)]; }
    // The line a position lies on; a position past the text, the last.
    int LineOf(size_t pos) const;
    int LineHeight() const { return m_lineHeight; }

    // Pixels from `from` to `to` on one line of the shown text.
    static int Span(HDC dc, std::u16string_view shown, size_t from, size_t to);
    // The position in [from, end] nearest to x pixels right of from.
    static size_t Nearest(HDC dc, std::u16string_view shown, size_t from, size_t end, int x);

private:
    std::vector<Line> m_lines{Line{0, 0, 0, 1}};
    int m_lineHeight = 0;
    int m_width = 0;
    bool m_multiline = false;
};

// The text's side margin: 2 pixels at 96 dpi.
int SideMargin(HDC dc);

}  // namespace plat::controls::edit
