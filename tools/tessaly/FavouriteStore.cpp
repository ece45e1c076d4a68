#include "tools/tessaly/FavouriteStore.h"

std::unique_ptr<CFavorites> Tool_LoadFavorites()
{
    // A hidden window for the store's shell calls, for as long as they run.
    HWND owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    auto store = std::make_unique<CFavorites>();
    const bool loaded = owner && store->Load(owner) >= 0 && store->m_bLoaded;
    if (owner)
        DestroyWindow(owner);
    return loaded ? std::move(store) : nullptr;
}
