/*
 * Reads the properties of an SVG drawing, renders its first frame into a bitmap and packs it into
 * another file. Each call works through a player of its own, created from the shared CSvgPlayerLib
 * instance and released when the call returns. Reading and packing open and select the file first,
 * while rendering hands the path straight to GetFirstFrame.
 */
#include "media/SvgFiles.h"

#include "media/ImageFile.h"
#include "media/SvgView.h"

namespace {

// A player of its own for one call, released on every road.
class TemporaryPlayer {
public:
    TemporaryPlayer() : m_lib(CSvgPlayerLib::Instance()), m_player(m_lib.CreatePlayer()) {}
    ~TemporaryPlayer()
    {
        // The file is closed through its player, so this has to come before the player is
        // released.
        if (m_file)
            m_lib.CloseFile(m_player, m_file);
        if (m_player)
            m_lib.ReleasePlayer(m_player);
    }
    TemporaryPlayer(const TemporaryPlayer &) = delete;
    TemporaryPlayer &operator=(const TemporaryPlayer &) = delete;

    VX_PLAYER Get() const { return m_player; }
    // Opens path and makes it the selected drawing.
    bool OpenAndSelect(LPCWSTR path)
    {
        if (!m_player)
            return false;
        // m_file is kept even when selecting fails, so the destructor still closes it. A second
        // call would overwrite the handle, so call this once per object.
        m_file = m_lib.OpenFile(m_player, path);
        return m_file && m_lib.SelectFile(m_player, m_file) == 1;
    }

private:
    // Must stay declared before m_player, whose initializer uses it.
    CSvgPlayerLib &m_lib;
    VX_PLAYER m_player;
    VX_FILE m_file = nullptr;
};

// Lets callers pass null for values they do not want.
void Store(int *out, LONG value)
{
    if (out)
        *out = value;
}

}  // namespace

BOOL Svg_GetFileInfo(LPCWSTR path, int *width, int *height, int *playTime, int *fileSize)
{
    if (!path || !*path || !CSvgView::GetInstance(nullptr))
        return FALSE;
    TemporaryPlayer player;
    VX_SVG_INFO info{VX_INFO_ALL, 0, 0, 0, 0};
    // On failure the outputs are left unwritten.
    if (!player.OpenAndSelect(path) || CSvgPlayerLib::Instance().GetSVGInfo(player.Get(), &info) != 0)
        return FALSE;
    Store(width, info.width);
    Store(height, info.height);
    Store(playTime, info.playTime);
    Store(fileSize, info.fileSize);
    return TRUE;
}

PACKED_DIB *Svg_RenderFirstFrame(LPCWSTR path, int width, int height, COLORREF background)
{
    if (width <= 0 || height <= 0 || !path || !*path)
        return nullptr;
    CSvgView *view = CSvgView::GetInstance(nullptr);
    if (!view)
        return nullptr;
    const CString fontPath = view->GetFontPath();
    TemporaryPlayer player;
    if (!player.Get())
        return nullptr;
    DibPtr rendered(Image_AllocDib(width, height, 24));
    // The flip copies between two bitmaps, so a second one of the same size is needed.
    DibPtr result(Image_AllocDib(width, height, 24));
    if (!rendered || !result)
        return nullptr;
    const LONG stride = static_cast<LONG>(Dib_RowBytes(width, 24));
    VX_FRAME_BUFFER frame{Dib_GetBits(rendered.get()), static_cast<DWORD>(stride) * static_cast<DWORD>(height),
                          0, 0, width, height, 24, stride, 0};
    VX_CALLBACK_CONTEXT context{nullptr, 0, 0, width, height, nullptr, background};
    // display refers to context, frame and fontPath, which must live until GetFirstFrame returns.
    const VX_DISPLAY display{&CSvgView::FillCallback, &CSvgView::FrameReadyCallback, &context, &frame, 0, 0,
                             width, height, 0, VX_DISPLAY_FIT, fontPath};
    if (CSvgPlayerLib::Instance().GetFirstFrame(player.Get(), path, &display) != 0)
        return nullptr;
    // The player writes the top row first; a bitmap keeps it last.
    if (!Dib_CopyFlipped(rendered.get(), result.get()))
        return nullptr;
    return result.release();
}

BOOL Svg_PackFile(LPCWSTR source, LPCWSTR target)
{
    if (!source || !*source || !target || !*target || !CSvgPlayerLib::Instance().IsLoaded())
        return FALSE;
    TemporaryPlayer player;
    if (!player.OpenAndSelect(source))
        return FALSE;
    const CString targetPath(target);
    const int slash = targetPath.ReverseFind(u'\\');
    // The folder keeps its trailing backslash; a bare file name gives an empty one.
    const CString folder = slash >= 0 ? targetPath.Left(slash + 1) : CString();
    return CSvgPlayerLib::Instance().Pack(player.Get(), targetPath, folder, 7, 1) == 0;
}
