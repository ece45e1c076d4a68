// The core global object's two start-ups: the resource module, event hub and
// suffixes of the transport; the folders, help topic, quick-text file,
// picture loaders, filters and contact finder of the forms; and the undoing
// of both on failure.
#include <filesystem>

#include "MmsGlobalFixture.h"
#include "core/files/FileUtils.h"
#include "core/address/ContactFinder.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaFilters.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"
#include "media/DrmImage.h"
#include "resources/tessaly_res.h"

namespace {

// Reads the path back from the stored settings, which is where the form start-up leaves it, since
// the global object is not asked for it.
CString CannedTextSetting()
{
    CString text;
    Config_GetString(SETTING_STRING_CANNED_TEXT_FILE, &text, CONFIG_STRING_CHARS);
    return text;
}

}  // namespace

// The test program has no strings of its own, so the transport start-up has to fall back to the
// MUI file and the shared resource library.
TEST_F(MmsGlobalTest, TransportStartUpTakesTheMuiFileAndMakesTheHub)
{
    ASSERT_TRUE(mms.InitTransportGlobal(ProgramModule()));
    QVR_Global &global = Global();
    EXPECT_EQ(global.m_hInstance, ProgramModule());
    ASSERT_NE(global.m_pResModule, nullptr);
    EXPECT_EQ(S(global.m_pResModule->stringFile), u"Corvane.dll.0409.mui");
    EXPECT_EQ(S(global.m_pResModule->resourceLibrary), u"Holmet.dll");
    EXPECT_EQ(S(Res_LoadUiString(IDS_APP_NAME)), u"MMS");
    HICON icon = global.m_pResModule->LoadIcon(IDI_TEST);
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);

    // Built afresh for comparison, so the test doesn't depend on the filter's wording. It must not
    // be empty, or two empty strings would pass as a match.
    CString filter;
    ASSERT_TRUE(Config_BuildObjectPickerFilter(&filter));
    EXPECT_FALSE(filter.IsEmpty());
    EXPECT_EQ(S(global.m_strPickerFilter), S(filter));
    EXPECT_NE(global.m_pEventHub, nullptr);
    EXPECT_EQ(S(global.m_strSuffix[0]), u" (phone)");
    EXPECT_EQ(S(global.m_strSuffix[1]), u" (e-mail)");
}

TEST_F(MmsGlobalTest, AModuleWithItsOwnStringFileNameIsAttached)
{
    // Sets the module path, so it has to come before LoadLibraryW looks for the library.
    UseFake("ownstrings");
    HMODULE own = LoadLibraryW(u"OwnStrings.dll");
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(mms.InitTransportGlobal(own));
    CResModule *resources = Global().m_pResModule;
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->GetStringModule(), own);
    // The flag records that the module was attached and not loaded here, so tear-down leaves it
    // alone. The FreeLibrary at the end then gives back the test's own reference.
    EXPECT_FALSE(resources->ownsStringModule);
    EXPECT_EQ(S(resources->resourceLibrary), u"Holmet.dll");
    EXPECT_EQ(S(Res_LoadUiString(IDS_APP_NAME)), u"Own MMS");

    // The module stays its loader's.
    mms.UnInitGlobal();
    EXPECT_TRUE(FreeLibrary(own));
}

TEST_F(MmsGlobalTest, FormStartUpSetsFoldersLoadersFiltersAndOneContactFinder)
{
    // Only the folder of this setting survives: the start-up replaces Old.bin with the name for
    // the current language, giving CannedText_0409.bin in the same folder.
    SetFolderSetting(SETTING_FOLDER_CANNED_TEXT, u"\\Data\\Quick\\Old.bin");
    ASSERT_TRUE(mms.InitTransportGlobal(ProgramModule()));
    ASSERT_TRUE(mms.InitFormGlobal());
    QVR_Global &global = Global();

    EXPECT_NE(g_nDpiX, 0);
    EXPECT_TRUE(File_Exists(u"\\My Documents\\UAContents"));
    EXPECT_TRUE(File_Exists(u"\\My Documents\\My Sounds"));
    EXPECT_EQ(S(global.m_strHelp), u"file:Tessaly.htm#Main_Contents");
    EXPECT_EQ(S(CannedTextSetting()), u"\\Data\\Quick\\CannedText_0409.bin");
    // The global object keeps the loaders as untyped procedure pointers, so they are cast back
    // before being compared with the real functions.
    EXPECT_EQ(ProcAs<PFN_DRM_LOAD_DIB>(global.m_pfnLoadDib), &Drm_LoadDibHandle);
    EXPECT_EQ(ProcAs<PFN_DRM_GET_IMAGE_INFO>(global.m_pfnGetImageInfo), &Drm_GetImageInfo);
    CString filters;
    Config_GetAllMediaFilters(&filters);
    EXPECT_FALSE(filters.IsEmpty());
    EXPECT_EQ(S(mms.m_strMediaFilters), S(filters));

    CContactFinder *finder = global.m_pContactHelper;
    ASSERT_NE(finder, nullptr);
    // A repeated form start-up must keep the existing finder, as other code may already hold the
    // pointer.
    ASSERT_TRUE(mms.InitFormGlobal());
    EXPECT_EQ(global.m_pContactHelper, finder);
}

TEST_F(MmsGlobalTest, HelpTopicAndQuickTextNameFollowTheStringModule)
{
    // The language-specific help page is used only if the string module names one and the file
    // exists; otherwise the general page serves. The quick-text name and language come from the
    // string module, with CannedText and 0409 when there is none.
    struct Case {
        const char *name;
        bool ownStrings;  // else the MUI file
        bool helpFileThere;
        bool transportStarted;
        const char16_t *help;
        const char16_t *cannedText;
    } cases[] = {
        {"MUI, no help file", false, false, true, u"file:Tessaly.htm#Main_Contents",
         u"\\My Documents\\UAContents\\CannedText_0409.bin"},
        {"MUI with its help file", false, true, true, u"file:Tessaly_0409.htm#Main_Contents",
         u"\\My Documents\\UAContents\\CannedText_0409.bin"},
        // No help format of its own; a quick-text name and language of its own.
        {"own strings", true, true, true, u"file:Tessaly.htm#Main_Contents",
         u"\\My Documents\\UAContents\\QuickText_0407.bin"},
        {"no resource module", false, true, false, u"file:Tessaly.htm#Main_Contents",
         u"\\My Documents\\UAContents\\CannedText_0409.bin"},
    };
    UseFake("ownstrings");
    HMODULE own = LoadLibraryW(u"OwnStrings.dll");
    ASSERT_NE(own, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file written for an earlier row would still be there. Removing one that doesn't exist
        // is not an error.
        std::filesystem::remove(device.Host("Windows/Tessaly_0409.htm"));
        if (c.helpFileThere)
            device.WriteFile("Windows/Tessaly_0409.htm", "<html></html>");
        if (c.transportStarted) {
            ASSERT_TRUE(mms.InitTransportGlobal(c.ownStrings ? own : ProgramModule()));
        }
        ASSERT_TRUE(mms.InitFormGlobal());
        EXPECT_EQ(S(Global().m_strHelp), c.help);
        EXPECT_EQ(S(CannedTextSetting()), c.cannedText);
        // Each row needs a new global object. The last one depends on it, because it skips the
        // transport start-up to run without a resource module.
        mms.UnInitGlobal();
    }
    EXPECT_TRUE(FreeLibrary(own));
}

// A failure in the form start-up also undoes the transport start-up and the collections made
// before it, not just its own steps.
TEST_F(MmsGlobalTest, FormStartUpUndoesEverythingWhenTheContentFolderCannotBeMade)
{
    // A plain file in the place of the parent folder makes it impossible to create the content
    // folder below it.
    device.WriteFile("blocked", "a file, not a folder");
    SetFolderSetting(SETTING_FOLDER_UA_CONTENTS, u"\\blocked\\UAContents");
    ASSERT_TRUE(mms.InitTransportGlobal(ProgramModule()));
    ASSERT_NE(mms.GetContactPoom(), nullptr);

    EXPECT_FALSE(mms.InitFormGlobal());
    // PeekGlobal reports the absence without making a new object, which GetGlobal would do.
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(mms.m_pContactPoom, nullptr);
    EXPECT_TRUE(mms.m_strMediaFilters.IsEmpty());
    // The sounds folder is absent because the start-up stops at the content folder and doesn't go
    // on to make it.
    EXPECT_FALSE(File_Exists(u"\\My Documents\\My Sounds"));
}
