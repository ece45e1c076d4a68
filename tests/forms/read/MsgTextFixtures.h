// What the tests of the message text dialog and the text viewer share: a
// logged-on device with the forms' resources and a current form window,
// messages filed in the Inbox as the transport files them, the messaging
// host kept to the journal (a compose hand-off is only recorded), and
// readers of the dialogs' windows.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/files/RegUtils.h"
#include "core/net/ComposerFixture.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "platform/htmlview.h"
#include "store/StoreSession.h"
#include "support/LaunchJournal.h"
#include "support/RectCompare.h"
#include "support/CStringText.h"
#include "support/SlideShowFixtures.h"
#include "tools/common/Utf8.h"
#include "viewers/ViewerFixtures.h"

namespace msg_text_fixtures {

// Where the ink of a colour other than white lies in a rectangle of the
// screen; empty when there is none.
inline RECT InkBox(HWND window, const RECT &area)
{
    AUTO_SCREEN_IMAGE image;
    RECT box{area.right, area.bottom, area.left, area.top};
    if (!Auto_CaptureProcessScreen(window, &image))
        return {};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (image.pixels[size_t(y) * image.width + x] != RGB(0xFF, 0xFF, 0xFF)) {
                box.left = std::min<LONG>(box.left, x);
                box.right = std::max<LONG>(box.right, x + 1);
                box.top = std::min<LONG>(box.top, y);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left < box.right ? box : RECT{};
}

inline RECT ClientOnScreen(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

inline POINT Centre(const RECT &r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The hypertext view of a dialog, null without one.
inline HWND TextViewOf(HWND dialog)
{
    return Auto_FindChild(dialog, -1, HYPERTEXT_CLASS, nullptr);
}

inline CHyperTextCtrl *TextControlOf(HWND dialog)
{
    HWND view = TextViewOf(dialog);
    return view ? reinterpret_cast<CHyperTextCtrl *>(GetWindowLongPtrW(view, GWLP_USERDATA)) : nullptr;
}

// The links the view shows, in text order: {address, kind}.
inline std::vector<std::pair<std::u16string, int>> LinksOf(HWND dialog)
{
    std::vector<std::pair<std::u16string, int>> links;
    if (CHyperTextCtrl *control = TextControlOf(dialog))
        for (LIST_NODE *node = control->GetLinks().GetHead(); node; node = node->pNext) {
            const auto *link = static_cast<const CHyperLink *>(node->data);
            links.emplace_back(static_cast<LPCWSTR>(link->address), link->type);
        }
    return links;
}

// Where a link of the HTML page in the window shows, by its text.
inline POINT PageLink(HWND window, const std::u16string &text)
{
    for (const AUTO_HTML_LINK &link : Auto_HtmlGetLinks(Auto_FindChild(window, -1, DISPLAYCLASS, nullptr)))
        if (link.text == text)
            return Centre(link.screen);
    ADD_FAILURE() << "no link " << Narrow(text);
    return {};
}

// Where the link with the address shows in the window's text view.
inline POINT TextLink(HWND window, const std::u16string &address)
{
    CHyperTextCtrl *control = TextControlOf(window);
    for (const auto &row : control ? control->GetRuns() : std::vector<std::vector<HT_RUN>>{})
        for (const HT_RUN &run : row)
            if (run.segment.link && std::u16string(static_cast<LPCWSTR>(run.segment.link->address)) == address) {
                POINT at = Centre(run.rect);
                ClientToScreen(control->m_hWnd, &at);
                return at;
            }
    ADD_FAILURE() << "no link " << Narrow(address);
    return {};
}

// The launch journal's shell opens, oldest first.
inline std::vector<std::string> ShellOpens()
{
    std::vector<std::string> opened;
    for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal())
        if (launch.outcome == "shell")
            opened.push_back(launch.program);
    return opened;
}

}  // namespace msg_text_fixtures

class MsgTextTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        ASSERT_TRUE(StoreSession_Logon(&m_session));
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, 1, FALSE));
        SetVoiceMail(false);
        Auto_ClearModalJournal();
    }
    void TearDown() override
    {
        m_message.reset();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        ViewerTest::TearDown();
    }

    // Files a message with the header whose one slide holds the text (with
    // an empty text a picture only), and opens it as the read side does.
    CMMSMessage *Filed(const std::u16string &text, const slideshow::Header &header)
    {
        std::vector<WrittenPart> parts;
        std::string items;
        if (text.empty()) {
            parts.push_back(slideshow::Part("red.png", "image/png", slideshow::Picture("red.png", 40, 30, "red")));
            items = slideshow::Media("img", "red.png", "Image");
        } else {
            parts.push_back(slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(text)));
            items = slideshow::Media("text", "one.txt", "Text");
        }
        const int key = slideshow::File(device, m_session.store, parts,
                                        slideshow::Smil({}, {slideshow::Slide(4000, {items})}), 1, header);
        EXPECT_GE(key, 0);
        m_message = slideshow::Open(m_session.store, key);
        EXPECT_TRUE(m_message);
        return m_message.get();
    }

    // The voice-mail message type registered as "Voice note", or not at all.
    static void SetVoiceMail(bool registered)
    {
        constexpr char16_t kTypeKey[] = u"Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail";
        if (registered) {
            ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, u"IPM.VoiceMail", FALSE));
            ASSERT_TRUE(Reg_WriteString(kTypeKey, u"Name", u"Voice note", FALSE, HKEY_CURRENT_USER));
        } else {
            RegDeleteKeyW(HKEY_CURRENT_USER, kTypeKey);
        }
        ASSERT_EQ(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED), registered ? 1u : 0u);
    }

    std::u16string Ui(UINT id)
    {
        CString text;
        m_resources.LoadString(&text, id);
        return std::u16string(static_cast<LPCWSTR>(text));
    }

    // The state of a menu item: 'E' enabled, 'G' grey, '-' not there.
    static char ItemState(HMENU menu, UINT id)
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        if (!GetMenuItemInfoW(menu, id, FALSE, &info))
            return '-';
        return (info.fState & MFS_GRAYED) ? 'G' : 'E';
    }
    static std::u16string ItemText(HMENU menu, UINT id)
    {
        WCHAR text[128] = {};
        GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
        return text;
    }

    STORE_SESSION m_session{};
    std::unique_ptr<CMMSMessage> m_message;
    JournalHostMap m_hostMap{device.Root(), JournalHostMap::kNoMessagingHost};
};
