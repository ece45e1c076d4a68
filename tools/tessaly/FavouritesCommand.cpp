// tessaly favourites: the browser's Internet favourites as the messaging
// forms read them, and adding one as the add-to-favourites dialog does,
// with the same checks of its name and address.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/Favorites.h"
#include "core/files/FileUtils.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/FavouriteStore.h"

namespace {

// The view takes its length from the string itself, so the conversion doesn't depend on finding a
// terminator.
std::string Text(const CString &text)
{
    return Narrow(std::u16string_view(text, size_t(text.GetLength())));
}

// Gives the failing exit code, so a caller can print and leave in one return statement.
int Fail(const std::string &text)
{
    std::fprintf(stderr, "favourites: %s\n", text.c_str());
    return 1;
}

// The store read whole, or null with the refusal printed.
std::unique_ptr<CFavorites> LoadStore()
{
    std::unique_ptr<CFavorites> store = Tool_LoadFavorites();
    if (!store)
        Fail("cannot read the favourites");
    return store;
}

// Each output line starts with a word telling its sort: folder, subfolder or favourite. A store
// that can't be read has already printed its refusal in LoadStore, so only the exit code is left
// to give.
int List()
{
    std::unique_ptr<CFavorites> store = LoadStore();
    if (!store)
        return 1;
    std::printf("folder %s\n", Text(store->m_strFolderPath).c_str());
    // The root's own name comes first in the store's list of folders.
    for (size_t i = 1; i < store->m_folders.size(); ++i)
        std::printf("subfolder %s\n", Text(store->m_folders[i]).c_str());
    for (const auto &entry : store->m_entries) {
        // A dash stands for an empty address, so the part after the tab is never blank.
        const std::string url = entry->url.IsEmpty() ? "-" : Text(entry->url);
        std::printf("favourite %s\t%s\n", Text(entry->name).c_str(), url.c_str());
    }
    return 0;
}

// What the command line fills in for Add. An unset folder differs from an empty one: unset means
// the store's root, while an empty name is passed on to the store as given.
struct AddRequest {
    std::string name, url;
    std::optional<std::string> folder;
    bool replace = false;
};

// The dialog's refusals of a name and an address, before anything is read.
std::optional<std::string> Refusal(const std::u16string &name, const std::u16string &url)
{
    // The checks run in a fixed order, name before address, and the first that fails is the one
    // reported. FAVORITE_NAME_OK is the one case that goes on to the address.
    switch (Favorites_CheckName(name.c_str())) {
    case FAVORITE_NAME_EMPTY:
        return "the name is empty";
    case FAVORITE_NAME_BAD_CHARACTER:
        return "a name may not contain \\ / : * ? \" < > |";
    case FAVORITE_NAME_TOO_LONG:
        return "the name is longer than " + std::to_string(FAVORITE_NAME_MAX) + " characters";
    case FAVORITE_NAME_OK:
        break;
    }
    // An address of exactly FAVORITE_URL_MAX passes. The length is counted in UTF-16 units, since
    // the text was widened before it came here, so it can differ from the bytes typed.
    if (url.size() > size_t(FAVORITE_URL_MAX))
        return "the address is longer than " + std::to_string(FAVORITE_URL_MAX) + " characters";
    if (Favorites_HasControlCharacter(url.c_str()))
        return "the address holds a control character";
    return std::nullopt;
}

// Words for the two failures a user can act on; other codes are shown as their number, so error 5
// reads "error 5".
std::string WriteError(DWORD error)
{
    switch (error) {
    case ERROR_FILENAME_EXCED_RANGE:
        return "the file name is too long";
    case ERROR_DISK_FULL:
        return "there is not enough storage space";
    default:
        return "error " + std::to_string(error);
    }
}

// Goes from the cheapest refusal to the write: name and address, then loading the store, then the
// folder and path, then an existing file. Nothing is written until these have passed.
int Add(const AddRequest &request)
{
    const std::u16string name = Widen(request.name);
    const std::u16string url = Widen(request.url);
    if (const std::optional<std::string> refusal = Refusal(name, url))
        return Fail(*refusal);
    std::unique_ptr<CFavorites> store = LoadStore();
    if (!store)
        return 1;
    // Without --folder the store's root name takes the folder's place, so the two store calls
    // below work the same way in both cases.
    const CString folder = request.folder ? CString(Widen(*request.folder).c_str()) : store->m_strRootName;
    CString path;
    // The path is worked out ahead of the write because the check for an existing file and the
    // messages need it.
    if (!store->GetUrlFilePath(folder, name.c_str(), &path)) {
        // A missing path is reported as an unknown folder; other errors go through WriteError.
        if (GetLastError() == ERROR_PATH_NOT_FOUND)
            return Fail("no folder " + request.folder.value_or(""));
        return Fail("cannot write " + request.name + ": " + WriteError(GetLastError()));
    }
    // An existing file stops the command unless --replace was given, in which case the write below
    // goes ahead with the same folder and name.
    if (File_Exists(path) && !request.replace)
        return Fail(request.name + " exists (--replace replaces it)");
    if (!store->AddUrlFile(folder, url.c_str(), name.c_str()))
        return Fail("cannot write " + Text(path) + ": " + WriteError(GetLastError()));
    std::printf("added %s\n", Text(path).c_str());
    return 0;
}

}  // namespace

void AddFavouritesCommand(Command &root)
{
    // The bare command and its "list" subcommand run the same function, so a change to List shows
    // in both.
    Command &favourites =
        root.Add("favourites", "lists the browser's Internet favourites as the messaging forms read them", {""},
                 [](const Command &) { return List(); });
    favourites.Add("list", "lists the favourites folder, its subfolders and every favourite (the default)", {""},
                   [](const Command &) { return List(); });
    // The arguments and options below are bound to plain pointers into this request. The handler's
    // copy of the shared pointer keeps it alive once this function has returned, so it must stay
    // captured by value.
    auto request = std::make_shared<AddRequest>();
    favourites
        .Add("add", "adds a favourite as the add-to-favourites dialog does",
             {"NAME URL [--folder FOLDER] [--replace]"}, [request](const Command &) { return Add(*request); })
        .Argument("NAME", "the favourite's name, which names its shortcut file", &request->name)
        .Argument("URL", "its address", &request->url)
        .Option("--folder", "FOLDER", "a subfolder as the list names it (the favourites folder when not given)",
                &request->folder)
        .Flag("--replace", "replaces a favourite of that name", &request->replace);
}
