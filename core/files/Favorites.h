// The browser's Internet favourites: the entries it keeps in the registry
// and the Internet shortcut files (".url") of its favourites folder and of
// that folder's direct subfolders. A store is read whole when a dialog
// needs it and writes new shortcut files. Favourites are what a person
// keeps: a damaged file, a bad entry or a folder that cannot be read is
// passed over, and the others still come.
#pragma once

#include <memory>
#include <vector>

#include "core/text/CString.h"
#include "platform/windows.h"

// The registry's favourites: one subkey per favourite, its name the
// favourite's, its string value "URL" the address.
#define FAVORITES_REGISTRY_KEY u"\\Software\\Microsoft\\Internet Explorer\\Main\\FavoritesEntries"

// The longest name and address a person may give a new favourite.
constexpr int FAVORITE_NAME_MAX = 129;
constexpr int FAVORITE_URL_MAX = 2083;
// The characters a favourite's name may not hold: it names a file.
constexpr WCHAR FAVORITE_NAME_FORBIDDEN[] = u"\\/:*?\"<>|";

// One favourite. An empty address is none: a shortcut that is damaged,
// empty or holds no address line, or a registry entry without a readable
// one. Such a favourite is shown but cannot be chosen.
struct FAVORITE_ENTRY {
    CString name;
    CString url;
};

// What a name given for a new favourite is.
enum FAVORITE_NAME_CHECK {
    FAVORITE_NAME_OK,
    FAVORITE_NAME_EMPTY,
    FAVORITE_NAME_BAD_CHARACTER,
    FAVORITE_NAME_TOO_LONG,
};
FAVORITE_NAME_CHECK Favorites_CheckName(LPCWSTR name);
// Whether the text holds a C0 or C1 control character (line ends
// included); such a text is never an address of a shortcut.
BOOL Favorites_HasControlCharacter(LPCWSTR text);

// The address in the browser's canonical form with its blanks encoded; a
// text the browser cannot canonicalise (one without a scheme) comes back
// as it is with its blanks encoded.
CString Favorites_CanonicalizeUrl(LPCWSTR text);
// Writes a shortcut file of the address (UTF-8, CR LF): an address with a
// scheme as it is, one without after "http://"; no address at all gives
// "http:///". The old file, if any, stays whole until the new one is
// written. FALSE, with nothing written and the error set, for an empty
// path, a path whose temporary name reaches MAX_PATH
// (ERROR_FILENAME_EXCED_RANGE), an address holding a control character
// (ERROR_INVALID_DATA), or a failed write (its error, ERROR_DISK_FULL for a
// full store).
BOOL Favorites_WriteUrlFile(LPCWSTR path, LPCWSTR url);
// Reads a shortcut file's address (the first 64 KiB of it). TRUE when the
// file could be opened, with *url empty when it holds no usable address.
BOOL Favorites_ReadUrlFile(LPCWSTR path, CString *url);

class CFavorites {
public:
    CFavorites();
    ~CFavorites();
    CFavorites(const CFavorites &) = delete;
    CFavorites &operator=(const CFavorites &) = delete;

    // Reads the registry's favourites, then the favourites folder (made
    // when missing) with its direct subfolders. -1 when the registry key
    // cannot be had (nothing is kept); else 0, loaded only when the
    // folder itself could be read too. The owner is the shell calls'.
    int Load(HWND owner);
    void Unload();

    // The file a new favourite of that name goes to in that folder (the
    // root's name or a subfolder's, as the folder list spells it). FALSE,
    // with the error set, when the store is not loaded, the folder is not
    // one of the list, or the name is refused by Favorites_CheckName.
    BOOL GetUrlFilePath(LPCWSTR folder, LPCWSTR fileName, CString *path) const;
    // Writes the shortcut file of a new favourite there (an existing one is
    // replaced); FALSE, with the error set, when that cannot be.
    BOOL AddUrlFile(LPCWSTR folder, LPCWSTR url, LPCWSTR fileName);

    HWND m_hOwner = nullptr;
    BOOL m_bLoaded = FALSE;
    // The favourites folder's device path, without a trailing backslash.
    CString m_strFolderPath;
    // The favourites folder's own display name.
    CString m_strRootName;
    // Registry entries (last subkey first), then the root's shortcuts, then
    // each subfolder's in the shell's order of the subfolders.
    std::vector<std::unique_ptr<FAVORITE_ENTRY>> m_entries;
    // The root's name first, then each direct subfolder's.
    std::vector<CString> m_folders;

private:
    BOOL LoadFromRegistry();
    // S_OK when the folder and every subfolder that could be had was read.
    HRESULT LoadFromFolder(HWND owner);
};
