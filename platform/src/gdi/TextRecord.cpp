/*
 * Collects the texts a thread draws into one DC: a recording makes itself the thread's current
 * one, NoteDrawnText adds to that one alone, and the destructor puts back the one before, so
 * recordings must end in reverse order on their own thread.
 */
#include "gdi/TextRecord.h"

#include <algorithm>

namespace plat::gdi {

namespace {

thread_local TextRecording *t_recording = nullptr;

}  // namespace

TextRecording::TextRecording(HDC dc) : m_dc(dc), m_outer(t_recording)
{
    t_recording = this;
}

TextRecording::~TextRecording()
{
    t_recording = m_outer;
}

std::vector<std::u16string> TextRecording::LeftToRight() const
{
    // Sorting a copy leaves m_drawn in drawing order.
    std::vector<Drawn> order = m_drawn;
    std::stable_sort(order.begin(), order.end(), [](const Drawn &a, const Drawn &b) {
        return a.at.x != b.at.x ? a.at.x < b.at.x : a.at.y < b.at.y;
    });
    std::vector<std::u16string> texts;
    for (Drawn &d : order)
        texts.push_back(std::move(d.text));
    return texts;
}

void NoteDrawnText(HDC dc, POINT at, LPCWSTR text, size_t count)
{
    TextRecording *recording = t_recording;
    if (!recording || recording->m_dc != dc || !text || count == 0)
        return;
    recording->m_drawn.push_back(TextRecording::Drawn{at, std::u16string(text, count)});
}

}  // namespace plat::gdi
