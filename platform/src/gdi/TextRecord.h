// The texts a piece of code draws into one DC, as a person reads them off
// the pixels: the owner of an owner-drawn control keeps its texts nowhere
// else the automation could ask.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"

namespace plat::gdi {

// While it lives, DrawTextW and ExtTextOutW calls of this thread into the
// DC are noted with where their text starts. Recordings do not nest: an
// inner one notes, the outer one notes nothing meanwhile.
class TextRecording {
public:
    explicit TextRecording(HDC dc);
    ~TextRecording();
    TextRecording(const TextRecording &) = delete;
    TextRecording &operator=(const TextRecording &) = delete;

    // The texts drawn, left to right; top to bottom where they start at
    // the same x, else in the order drawn.
    std::vector<std::u16string> LeftToRight() const;

    struct Drawn {
        POINT at;
        std::u16string text;
    };

private:
    friend void NoteDrawnText(HDC dc, POINT at, LPCWSTR text, size_t count);

    HDC m_dc;
    TextRecording *m_outer;
    std::vector<Drawn> m_drawn;
};

// Called by the text calls with the logical point where the text starts;
// empty texts are not noted.
void NoteDrawnText(HDC dc, POINT at, LPCWSTR text, size_t count);

}  // namespace plat::gdi
