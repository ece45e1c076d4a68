/*
 * Loads the player library and binds its entries by name, lends the tests a frame in memory for it
 * to draw in, and puts a player's life around each test. SetUp stops a test whose entries are not
 * all bound, then creates the player and takes over the clock. A test places a drawing, opens it
 * and passes Frame::Display(), through which the player reaches the pixels and the two callbacks.
 * After moving the clock, a test calls Pump so that waiting messages reach their windows.
 */
#include "VextorTestSupport.h"

#include <cstring>

#include "platform/testing.h"

namespace vt {


namespace {

// A module that did not load leaves the entry null, so the failure shows in Complete() and not as
// a crash here.
template <typename Fn>
void Bind(HMODULE module, const char *name, Fn *out)
{
    *out = module ? ProcAs<Fn>(GetProcAddressA(module, name)) : nullptr;
}

}  // namespace

Library::Library() : m_module(LoadLibraryW(u"Vextor.dll"))
{
    Bind(m_module, "VX_CreatePlayer", &m_entries.CreatePlayer);
    Bind(m_module, "VX_ReleasePlayer", &m_entries.ReleasePlayer);
    Bind(m_module, "VX_OpenFile", &m_entries.OpenFile);
    Bind(m_module, "VX_CloseFile", &m_entries.CloseFile);
    Bind(m_module, "VX_SelectFile", &m_entries.SelectFile);
    Bind(m_module, "VX_GetSVGInfo", &m_entries.GetSVGInfo);
    Bind(m_module, "VX_SetDisplayParam", &m_entries.SetDisplayParam);
    Bind(m_module, "VX_GetFirstFrame", &m_entries.GetFirstFrame);
    Bind(m_module, "VX_Play", &m_entries.Play);
    Bind(m_module, "VX_Pause", &m_entries.Pause);
    Bind(m_module, "VX_Pan", &m_entries.Pan);
    Bind(m_module, "VX_InvalidateRect", &m_entries.InvalidateRect);
    Bind(m_module, "VX_SetEvent", &m_entries.SetEvent);
    Bind(m_module, "VX_SetCallback", &m_entries.SetCallback);
    Bind(m_module, "VX_Pack", &m_entries.Pack);
    Bind(m_module, "VX_Stop", &m_entries.Stop);
    Bind(m_module, "VX_ZoomByPoint", &m_entries.ZoomByPoint);
}

Library::~Library()
{
    if (m_module)
        FreeLibrary(m_module);
}

bool Library::Complete() const
{
    const Entries &e = m_entries;
    // A new entry needs its member, its Bind and a term here, or a test could call through null.
    return e.CreatePlayer && e.ReleasePlayer && e.OpenFile && e.CloseFile && e.SelectFile && e.GetSVGInfo &&
           e.SetDisplayParam && e.GetFirstFrame && e.Play && e.Pause && e.Pan && e.InvalidateRect && e.SetEvent &&
           e.SetCallback && e.Pack && e.Stop && e.ZoomByPoint;
}

// The display points into this object, and the context points back to it, so a Frame must stay at
// its address while a player uses it.
Frame::Frame(LONG width, LONG height, LONG option)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and get 16.
    LONG stride = (width * 3 + 3) & ~3;
    m_pixels.assign(static_cast<size_t>(stride) * height, 0);
    m_frame = {m_pixels.data(), static_cast<DWORD>(m_pixels.size()), 0, 0, width, height, 24, stride, -1};
    m_context = {this, 0, 0, width, height, nullptr, RGB(255, 255, 255)};
    m_display = {Fill, Ready, &m_context, &m_frame, 0, 0, width, height, 0, option, u"\\Windows\\font.qfn"};
}

int Frame::Fill(VX_FRAME_BUFFER *frame, const VX_RECT *area, VX_CALLBACK_CONTEXT *)
{
    for (LONG y = area->y; y < area->y + area->height; y++)
        std::memset(frame->pixels + static_cast<size_t>(y) * frame->stride + area->x * 3, 0xFF,
                    static_cast<size_t>(area->width) * 3);
    return 1;
}

int Frame::Ready(VX_FRAME_BUFFER *, VX_CALLBACK_CONTEXT *context)
{
    // The context carries the Frame, since a static callback has no object.
    static_cast<Frame *>(context->view)->m_frames++;
    return 1;
}

std::vector<int> Frame::Pixel(LONG x, LONG y) const
{
    const BYTE *p = m_pixels.data() + static_cast<size_t>(y) * m_frame.stride + x * 3;
    return {p[0], p[1], p[2]};
}

bool Frame::IsRed(LONG x, LONG y) const
{
    std::vector<int> p = Pixel(x, y);
    return p[0] < 16 && p[1] < 16 && p[2] > 240;
}

bool Frame::IsWhite(LONG x, LONG y) const
{
    std::vector<int> p = Pixel(x, y);
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}

LONG Frame::FirstRedColumn(LONG y) const
{
    for (LONG x = 0; x < m_frame.width; x++)
        if (IsRed(x, y))
            return x;
    return -1;
}

void Pump()
{
    MSG msg;
    // The null window takes messages for every window of this thread.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

void VextorTest::SetUp()
{
    ASSERT_TRUE(library.Complete());
    player = library->CreatePlayer();
    ASSERT_NE(player, nullptr);
    Test_DriveClock({2026, 3, 0, 2, 10, 0, 0, 0});
}

void VextorTest::TearDown()
{
    // TearDown runs even when SetUp failed, perhaps before there was a player.
    if (player) {
        EXPECT_EQ(library->ReleasePlayer(player), 0);
    }
}

std::u16string VextorTest::Place(const std::string &name, const std::string &bytes)
{
    device.WriteFile("My Documents/" + name, bytes);
    return u"\\My Documents\\" + Widen(name);
}

}  // namespace vt
