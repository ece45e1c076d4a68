// Image lists: images of one size, each a colour bitmap and, in a masked list,
// a monochrome mask (1: the background shows). A masked image is kept black
// where its mask is set, so drawing it is the mask ANDed onto the target and
// the image ORed over it.
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "controls/Controls.h"
#include "platform/commctrl.h"
#include "platform/kernel.h"

struct _IMAGELIST {};

namespace plat::controls {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Image {
    BitmapHandle colour;
    BitmapHandle mask;  // masked lists only
};

class ImageList : public _IMAGELIST {
public:
    ImageList(int cx, int cy, bool masked) : m_cx(cx), m_cy(cy), m_masked(masked) {}

    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    int Count() const { return int(m_images.size()); }

    // A mask bitmap of the same layout as the images, or none: all opaque.
    int Add(HBITMAP image, HBITMAP mask)
    {
        return AddStrip(image, [this, mask](HDC to, HDC, int x) {
            if (!mask) {
                PatBlt(to, 0, 0, m_cx, m_cy, BLACKNESS);
                return;
            }
            MemoryDc from(mask);
            BitBlt(to, 0, 0, m_cx, m_cy, from.Get(), x, 0, SRCCOPY);
        });
    }

    // Colour to monochrome gives 1 where the source has its background
    // colour: the key.
    int AddMasked(HBITMAP image, COLORREF key)
    {
        return AddStrip(image, [this, key](HDC to, HDC from, int x) {
            COLORREF old = SetBkColor(from, key);
            BitBlt(to, 0, 0, m_cx, m_cy, from, x, 0, SRCCOPY);
            SetBkColor(from, old);
        });
    }

    int ReplaceIcon(int index, HICON icon)
    {
        if (!icon || index < -1 || index >= Count())
            return -1;
        Image image = Blank();
        {
            MemoryDc colour(image.colour.Get());
            PatBlt(colour.Get(), 0, 0, m_cx, m_cy, BLACKNESS);
            if (!DrawIconEx(colour.Get(), 0, 0, icon, m_cx, m_cy, 0, nullptr, DI_NORMAL))
                return -1;
        }
        if (m_masked) {
            MemoryDc mask(image.mask.Get());
            PatBlt(mask.Get(), 0, 0, m_cx, m_cy, WHITENESS);
            DrawIconEx(mask.Get(), 0, 0, icon, m_cx, m_cy, 0, nullptr, DI_MASK);
        }
        if (index == -1) {
            m_images.push_back(std::move(image));
            return Count() - 1;
        }
        m_images[size_t(index)] = std::move(image);
        return index;
    }

    // A masked list has no background colour of its own, so ILD_NORMAL is
    // as transparent as ILD_TRANSPARENT.
    bool Draw(int index, HDC dc, int x, int y) const
    {
        if (index < 0 || index >= Count() || !dc)
            return false;
        const Image &image = m_images[size_t(index)];
        MemoryDc colour(image.colour.Get());
        if (!m_masked)
            return BitBlt(dc, x, y, m_cx, m_cy, colour.Get(), 0, 0, SRCCOPY) != FALSE;
        MemoryDc mask(image.mask.Get());
        {
            MonoColours ink(dc, kBlack, kWhite);
            BitBlt(dc, x, y, m_cx, m_cy, mask.Get(), 0, 0, SRCAND);
        }
        return BitBlt(dc, x, y, m_cx, m_cy, colour.Get(), 0, 0, SRCPAINT) != FALSE;
    }

private:
    // Adds the images the source holds side by side; `mask` draws each
    // image's mask into its DC from its place in the source.
    template <class Mask>
    int AddStrip(HBITMAP source, Mask mask)
    {
        BITMAP info{};
        if (!source || !GetObjectW(source, sizeof info, &info))
            return -1;
        int count = info.bmWidth / m_cx;
        if (count < 1)
            return -1;
        int first = Count();
        MemoryDc from(source);
        for (int i = 0; i < count; ++i) {
            Image image = Blank();
            {
                MemoryDc to(image.colour.Get());
                BitBlt(to.Get(), 0, 0, m_cx, m_cy, from.Get(), i * m_cx, 0, SRCCOPY);
            }
            if (m_masked) {
                {
                    MemoryDc to(image.mask.Get());
                    mask(to.Get(), from.Get(), i * m_cx);
                }
                ClearMasked(image);
            }
            m_images.push_back(std::move(image));
        }
        return first;
    }

    Image Blank() const
    {
        Image image;
        image.colour.Reset(CreateBitmap(m_cx, m_cy, 1, 32, nullptr));
        if (m_masked)
            image.mask.Reset(CreateBitmap(m_cx, m_cy, 1, 1, nullptr));
        return image;
    }

    // Black under the mask, so that ORing the image leaves the background.
    void ClearMasked(const Image &image) const
    {
        MemoryDc colour(image.colour.Get());
        MemoryDc mask(image.mask.Get());
        MonoColours keep(colour.Get(), kWhite, kBlack);
        BitBlt(colour.Get(), 0, 0, m_cx, m_cy, mask.Get(), 0, 0, SRCAND);
    }

    int m_cx;
    int m_cy;
    bool m_masked;
    std::vector<Image> m_images;
};

// The lists alive, so that a stale or foreign handle fails instead of
// being followed.
class Lists {
public:
    static Lists &Get()
    {
        static Lists lists;
        return lists;
    }
    HIMAGELIST Add(std::unique_ptr<ImageList> list)
    {
        std::lock_guard lock(m_mutex);
        ImageList *raw = list.release();
        m_lists.insert(raw);
        return raw;
    }
    ImageList *Find(HIMAGELIST handle)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_lists.find(static_cast<ImageList *>(handle));
        return found == m_lists.end() ? nullptr : *found;
    }
    bool Destroy(HIMAGELIST handle)
    {
        std::unique_ptr<ImageList> gone;
        std::lock_guard lock(m_mutex);
        auto found = m_lists.find(static_cast<ImageList *>(handle));
        if (found == m_lists.end())
            return false;
        gone.reset(*found);
        m_lists.erase(found);
        return true;
    }

private:
    std::mutex m_mutex;
    std::set<ImageList *> m_lists;
};

ImageList *Found(HIMAGELIST handle)
{
    ImageList *list = handle ? Lists::Get().Find(handle) : nullptr;
    if (!list)
        SetLastError(ERROR_INVALID_HANDLE);
    return list;
}

}  // namespace

}  // namespace plat::controls

using plat::controls::Found;
using plat::controls::ImageList;
using plat::controls::Lists;

extern "C" PLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx < 1 || cy < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Lists::Get().Add(std::make_unique<ImageList>(cx, cy, (flags & ILC_MASK) != 0));
}

extern "C" PLATFORM_API BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (list && Lists::Get().Destroy(list))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

extern "C" PLATFORM_API int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask)
{
    ImageList *list = Found(handle);
    return list ? list->Add(image, mask) : -1;
}

extern "C" PLATFORM_API int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF key)
{
    ImageList *list = Found(handle);
    return list ? list->AddMasked(image, key) : -1;
}

extern "C" PLATFORM_API int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon)
{
    ImageList *list = Found(handle);
    return list ? list->ReplaceIcon(index, icon) : -1;
}

extern "C" PLATFORM_API int ImageList_GetImageCount(HIMAGELIST handle)
{
    ImageList *list = Found(handle);
    return list ? list->Count() : 0;
}

extern "C" PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST handle, int *cx, int *cy)
{
    ImageList *list = Found(handle);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->Width();
    *cy = list->Height();
    return TRUE;
}

extern "C" PLATFORM_API BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT)
{
    ImageList *list = Found(handle);
    return list && list->Draw(index, dc, x, y) ? TRUE : FALSE;
}
