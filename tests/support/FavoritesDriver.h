// Internet favourites for tests: registry entries and shortcut files seeded
// as the browser keeps them, the favourites chooser's list found in its
// dialog, and responders that answer the chooser as a person does: a tap on
// the row of an address, or the Cancel key.
#pragma once

#include <algorithm>

#include <string>

#include "core/files/Favorites.h"
#include "core/files/PathUtils.h"
#include "platform/automation.h"
#include "platform/holders.h"
#include "platform/windows.h"

constexpr WCHAR FAVORITES_DRIVER_FOLDER[] = u"\\Windows\\Favorites";
// The chooser's Cancel soft key.
constexpr int FAVORITES_DRIVER_CANCEL = 40151;

// A registry favourite; a null url leaves its entry without the "URL" value.
inline BOOL Favorites_SeedRegistry(LPCWSTR name, LPCWSTR url)
{
    const std::u16string path = std::u16string(FAVORITES_REGISTRY_KEY) + u"\\" + name;
    RegKeyHandle key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    return !url || RegSetValueExW(key.Get(), u"URL", 0, REG_SZ, reinterpret_cast<const BYTE *>(url),
                                  DWORD((lstrlenW(url) + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

// The device path of a file in the favourites folder (an empty subfolder)
// or in one of its subfolders, the folders made.
inline std::u16string Favorites_SeedPath(const std::u16string &subfolder, const std::u16string &fileName)
{
    std::u16string folder = FAVORITES_DRIVER_FOLDER;
    if (!subfolder.empty())
        folder += u"\\" + subfolder;
    Path_CreateDirectoryTree(folder.c_str());
    return folder + u"\\" + fileName;
}

// A shortcut file "<name>.url" as the browser writes it.
inline BOOL Favorites_SeedFile(const std::u16string &subfolder, const std::u16string &name, LPCWSTR url)
{
    return Favorites_WriteUrlFile(Favorites_SeedPath(subfolder, name + u".url").c_str(), url);
}

// A file of any bytes there: a damaged shortcut, or another kind of file.
inline BOOL Favorites_SeedBytes(const std::u16string &subfolder, const std::u16string &fileName,
                                const std::string &bytes)
{
    FileHandle file(CreateFileW(Favorites_SeedPath(subfolder, fileName).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The chooser's list window and its list control inside a dialog; null when
// the dialog is no chooser.
inline HWND Favorites_FindListWindow(HWND dialog)
{
    return dialog ? Auto_FindChild(dialog, -1, u"FAVORITE_LIST_CLASS", nullptr) : nullptr;
}

inline HWND Favorites_FindList(HWND dialog)
{
    HWND window = Favorites_FindListWindow(dialog);
    return window ? Auto_FindChild(window, -1, u"SysListView32", nullptr) : nullptr;
}

// The first row showing that address (under its name once drawn); -1 when
// none does.
inline int Favorites_RowOf(HWND list, const std::u16string &url)
{
    for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(list))
        if (std::find(row.texts.begin(), row.texts.end(), url) != row.texts.end())
            return row.index;
    return -1;
}

// "Choose the favourite of this address": taps its row in the next chooser,
// which chooses it. A chooser without such a row is left to the next
// responder.
inline AUTO_RESPONDER Favorites_Choose(std::u16string url)
{
    return [url](const AUTO_MODAL &modal) {
        HWND list = modal.kind == AUTO_MODAL_DIALOG ? Favorites_FindList(modal.hwnd) : nullptr;
        const int row = list ? Favorites_RowOf(list, url) : -1;
        if (row < 0 || !Auto_ListTapItem(list, row))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

// Leaves the next chooser with its Cancel key.
inline AUTO_RESPONDER Favorites_Cancel()
{
    return [](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Favorites_FindListWindow(modal.hwnd) ||
            !Auto_ChooseSoftKeyCommand(modal.hwnd, FAVORITES_DRIVER_CANCEL))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}
