// tessaly favourites: the store listed as the forms read it, favourites
// added with the add dialog's checks, and what is refused and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ToolCommandTest.h"

namespace {

// Runs tessaly favourites against shortcut files written straight into the device's favourites
// folder and checks the listing, the files it adds and its refusals. Tests prepare the folder with
// WriteShortcut, call Run, and then compare the output, the error text and the files left behind.
// The expected files begin with this header and end their lines with a carriage return and a line
// feed, both where the tests write them and where the tool does.
constexpr char kHead[] = "[InternetShortcut]\r\n";

// The base is given the start of the command line, so the tests pass Run only what follows it.
class FavouritesCommand : public ToolCommandTest {
protected:
    FavouritesCommand() : ToolCommandTest("tessaly favourites") {}

    void WriteShortcut(const std::string &relative, const std::string &url) const
    {
        // The parentheses make a string of the address line first. Without them two character
        // pointers would be added, which does not compile.
        device.WriteFile("Windows/Favorites/" + relative, kHead + ("URL=" + url) + "\r\n");
    }
};

}  // namespace

// The expected order is Home from the registry, then the files of the top folder by name, then
// those of the subfolders Banks and News. An empty shortcut file is still listed, with a dash for
// its address.
TEST_F(FavouritesCommand, TheListShowsTheFolderItsSubfoldersAndEveryFavouriteInTheStoresOrder)
{
    WriteShortcut("Zeta.url", "http://zeta/");
    WriteShortcut("News/Daily.url", "http://daily/");
    WriteShortcut("Banks/Bank.url", "https://bank/");
    device.WriteFile("Windows/Favorites/Broken.url", "");
    std::string reg;
    // Output and errors go into the same string, as it serves only to explain a failure.
    ASSERT_EQ(RunTool(device.Root(),
                      "tessaly reg set 'HKCU\\Software\\Microsoft\\Internet Explorer\\Main\\FavoritesEntries\\Home' "
                      "URL sz http://home.example/",
                      &reg, &reg),
              0)
        << reg;
    const std::string expected = "folder \\Windows\\Favorites\n"
                                 "subfolder Banks\n"
                                 "subfolder News\n"
                                 "favourite Home\thttp://home.example/\n"
                                 "favourite Broken\t-\n"
                                 "favourite Zeta\thttp://zeta/\n"
                                 "favourite Bank\thttps://bank/\n"
                                 "favourite Daily\thttp://daily/\n";
    // Without arguments the command does the same as list.
    for (const char *args : {"", "list"}) {
        SCOPED_TRACE(args);
        ASSERT_EQ(Run(args), 0) << err;
        EXPECT_EQ(out, expected);
    }
}

TEST_F(FavouritesCommand, AddWritesTheShortcutWhereAskedAndReplacesOnlyWhenTold)
{
    WriteShortcut("News/Old.url", "http://old/");
    ASSERT_EQ(Run("add 'Front page' 'example.com/a b'"), 0) << err;
    EXPECT_EQ(out, "added \\Windows\\Favorites\\Front page.url\n");
    EXPECT_EQ(device.ReadFile("Windows/Favorites/Front page.url"),
              std::string(kHead) + "URL=http://example.com/a%20b\r\n");
    ASSERT_EQ(Run("add Headlines https://news.example/ --folder News"), 0) << err;
    EXPECT_EQ(out, "added \\Windows\\Favorites\\News\\Headlines.url\n");

    EXPECT_EQ(Run("add Old http://new/ --folder News"), 1);
    EXPECT_EQ(err, "favourites: Old exists (--replace replaces it)\n");
    // The file is read again to show that the refusal left the old address in place.
    EXPECT_EQ(device.ReadFile("Windows/Favorites/News/Old.url"), std::string(kHead) + "URL=http://old/\r\n");
    ASSERT_EQ(Run("add Old http://new/ --folder News --replace"), 0) << err;
    EXPECT_EQ(device.ReadFile("Windows/Favorites/News/Old.url"), std::string(kHead) + "URL=http://new/\r\n");
}

TEST_F(FavouritesCommand, RefusalsSayWhyAndWriteNothing)
{
    WriteShortcut("News/Old.url", "http://old/");
    // The folder name is long enough that the path fails although the name is allowed. With 60
    // letters the full path has 19 + 200 + 1 + 60 + 4 = 284 characters, while Keep.url still fits
    // with 228.
    const std::string longFolder(200, 'f');
    WriteShortcut(longFolder + "/Keep.url", "http://keep/");
    // The lengths lie just past the limits: 130 letters against 129, and 9 + 2075 = 2084
    // characters of address against 2083. The shell's printf puts a real carriage return into the
    // address, which would otherwise start a second URL line in the shortcut. The folder news is
    // refused although News exists, so capitals count.
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"add '' http://x/", "the name is empty"},
        {"add 'a?b' http://x/", "a name may not contain \\ / : * ? \" < > |"},
        {"add " + std::string(130, 'n') + " http://x/", "the name is longer than 129 characters"},
        {"add Long http://x/" + std::string(2075, 'a'), "the address is longer than 2083 characters"},
        {"add Evil \"$(printf 'http://x/\\rURL=http://evil/')\"", "the address holds a control character"},
        {"add X http://x/ --folder Sports", "no folder Sports"},
        {"add X http://x/ --folder news", "no folder news"},
        {"add " + std::string(60, 'n') + " http://x/ --folder " + longFolder,
         "cannot write \\Windows\\Favorites\\" + longFolder + "\\" + std::string(60, 'n') +
             ".url: the file name is too long"},
    };
    for (const auto &c : cases) {
        // The arguments can be thousands of characters long, so the trace shows only their start.
        SCOPED_TRACE(c.args.substr(0, 60));
        EXPECT_EQ(Run(c.args), 1);
        EXPECT_EQ(err, "favourites: " + c.err + "\n");
        EXPECT_EQ(out, "");
    }
    size_t files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(device.Host("Windows/Favorites")))
        files += entry.is_regular_file();
    // The two files are the ones written at the top of the test, so none of the refused commands
    // left a file, not even an empty one.
    EXPECT_EQ(files, 2u);

    // A full store.
    std::string reg;
    ASSERT_EQ(RunTool(device.Root(), "tessaly reg set 'HKLM\\Platform\\Storage' FreeKB dword 0", &reg, &reg), 0);
    EXPECT_EQ(Run("add Full http://x/"), 1);
    EXPECT_EQ(err, "favourites: cannot write \\Windows\\Favorites\\Full.url: there is not enough storage space\n");

    // Mistakes in the command line give 2 and the usage text: missing or surplus words, an option
    // without its value and an unknown option.
    for (const char *args : {"add", "add OnlyName", "add a b c", "add a b --folder", "add a b --colour red"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(err.find("usage: tessaly favourites"), std::string::npos);
    }
}

TEST_F(FavouritesCommand, AStoreThatCannotBeReadIsSaid)
{
    // A file where the favourites folder's parent should be.
    device.WriteFile("Windows", "not a folder");
    // Listing and adding fail alike, so even a valid name and address are refused when the store
    // cannot be read.
    for (const char *args : {"", "add X http://x/"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 1);
        EXPECT_EQ(err, "favourites: cannot read the favourites\n");
        EXPECT_EQ(out, "");
    }
}
