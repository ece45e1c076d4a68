// The reply marker for the compose form and the MDN header of each edition.

#include <string>

#include "core/files/RegUtils.h"
#include "core/net/NetFixture.h"
#include "core/settings/ConfigMarkers.h"

namespace {

constexpr WCHAR kWspHeader[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader";
constexpr WCHAR kWspHeader2[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader2";

struct Header {
    LPCWSTR key;
    LPCWSTR name;
};
// The order of the rows matters, since the removed index in the edition cases points into it: 0 to
// 2 are the headers under WspHeader, 3 to 5 the same names under WspHeader2.
const Header kHeaders[] = {{kWspHeader, u"X-MDN"},        {kWspHeader, u"X-Pexton-MDN"},
                           {kWspHeader, u"X-Nvx-MDN"},    {kWspHeader2, u"X-MDN"},
                           {kWspHeader2, u"X-Pexton-MDN"}, {kWspHeader2, u"X-Nvx-MDN"}};

// Tells only whether the value can be read; the bytes are thrown away. The 64 bytes are ample for
// the 11 digits stored below, which take 24 bytes with a terminator.
bool HasValue(const Header &header)
{
    BYTE data[64];
    DWORD size = sizeof data;
    return Reg_ReadValue(header.key, header.name, data, &size, HKEY_LOCAL_MACHINE);
}

TEST_F(NetTest, TheReplyMarkerIsWrittenForTheComposeForm)
{
    constexpr WCHAR ui[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
    EXPECT_EQ(Reg_ReadDword(ui, u"Velmora_IPC_Name", 0, HKEY_LOCAL_MACHINE), 0u);
    EXPECT_EQ(Config_SetIpcMarker(), TRUE);
    EXPECT_EQ(Reg_ReadDword(ui, u"Velmora_IPC_Name", 0, HKEY_LOCAL_MACHINE), 4096u);
}

TEST_F(NetTest, OnlyTheEditionsMdnHeaderOfTheFirstSetIsRemoved)
{
    // With both flags set the first one decides, so X-MDN goes and X-Pexton-MDN stays. With
    // neither set, X-Nvx-MDN goes.
    const struct {
        const char *edition;
        DWORD tollan;
        DWORD pexton;
        int removed;  // index in kHeaders
    } cases[] = {{"Tollan", 1, 1, 0}, {"Pexton", 0, 1, 1}, {"Nvx", 0, 0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edition);
        // Writing all six again puts back the header that the previous case removed.
        for (const Header &header : kHeaders)
            ASSERT_TRUE(Reg_WriteString(header.key, header.name, u"14255550100", FALSE, HKEY_LOCAL_MACHINE));
        SetDword(SETTING_DWORD_IS_SUPPORT_TOLLAN, c.tollan);
        SetDword(SETTING_DWORD_IS_PEXTON_VERSION, c.pexton);
        EXPECT_TRUE(Config_RemoveMdnHeader());
        for (int i = 0; i < int(std::size(kHeaders)); ++i)
            EXPECT_EQ(HasValue(kHeaders[i]), i != c.removed) << i;
        // Already gone: the key still opens.
        EXPECT_TRUE(Config_RemoveMdnHeader());
    }
}

}  // namespace
