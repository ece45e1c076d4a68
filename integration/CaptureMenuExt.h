// CCaptureMenuExt: the Inbox conversation menu's capture commands. It turns
// one of the host's three-item submenus into the capture list; each command
// starts a new MMS to the conversation's message's recipients and subject,
// with a capture request (code in Bcc, "/C-C" as body) that the compose form
// turns into the capture it names.
#pragma once

#include "core/framework/MenuExtension.h"
#include "core/text/CString.h"

class CCaptureMenuExt final : public CMenuExtension {
public:
    // Items in their field order: the standard "/PV" item, "/AU", "/VC",
    // "/VR", "/AT", the carrier's "/PV" and its video-service "/PV".
    static constexpr int kItems = 7;

    CCaptureMenuExt();

    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO *info) override;

    // Hands the request to the outside composer or the messaging program;
    // returns 1.
    static int LaunchComposer(const CString &to, const CString &subject, const CString &account,
                              const CString &messageClass, const CString &body, const CString &bcc);

private:
    ~CCaptureMenuExt() override;

    // The items of this edition, looked up by their assigned ids.
    const CString *CommandText(UINT_PTR id) override;

    // The selected message's subject (cut to MaxSubject) and recipients,
    // and the host's conversation object.
    HRESULT ReadMessage(CString *to, CString *subject, IConversationObject **host);

    bool m_carrier;
    UINT m_ids[kItems] = {};
    bool m_assigned[kItems] = {};
    CString m_texts[kItems];
};
