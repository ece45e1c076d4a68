#include "transport/service/ForwardExports.h"

#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "store/MediaSteps.h"
#include "store/MessageForward.h"
#include "store/MmsMessage.h"
#include "transport/service/ClientStoreFrame.h"

static_assert(std::is_same_v<decltype(&ForwardMsgWithUI), PFN_FORWARDMSGWITHUI>);

namespace {

constexpr WCHAR kCorvaneModule[] = u"\\windows\\Corvane.dll";

// What one forward sets up in the process, taken down in a fixed order on
// every road out: the store helper, the logon, the resource module, and
// last the process's global object itself.
class CForwardCall {
public:
    CForwardCall() : m_hold(Client_CallLock()) {}
    ~CForwardCall()
    {
        m_helper.reset();
        m_lease.End();
        if (QVR_Global *global = QVR_Global::PeekGlobal()) {
            delete global->m_pResModule;
            global->m_pResModule = nullptr;
        }
        QVR_Global::DestroyGlobal();
    }
    CForwardCall(const CForwardCall &) = delete;
    CForwardCall &operator=(const CForwardCall &) = delete;

    // The process's resource module, made when it has none, reads Corvane's
    // own strings when Corvane carries a string-file name, else the MUI file.
    BOOL BindResources(HMODULE corvane)
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        if (!global)
            return FALSE;
        if (!global->m_pResModule)
            global->m_pResModule = new (std::nothrow) CResModule;
        CResModule *resources = global->m_pResModule;
        if (!resources)
            return FALSE;
        return Res_BindModuleStrings(resources, corvane);
    }

    BOOL OpenStore()
    {
        if (!m_lease.Begin() || !m_lease.Session()->store)
            return FALSE;
        m_helper.reset(new (std::nothrow) CStoreHelper(m_lease.Session()->store));
        return m_helper != nullptr;
    }

    CStoreHelper *Helper() const { return m_helper.get(); }

private:
    std::lock_guard<std::mutex> m_hold;
    CProcessLease m_lease;
    std::unique_ptr<CStoreHelper> m_helper;
};

// The key is worked out on a copy: the key function zeroes the id's tail.
int MessageKey(const BYTE *entryId, ULONG length)
{
    std::vector<BYTE> copy(entryId, entryId + length);
    return Crc16_Ccitt(copy.data(), int(copy.size()));
}

// Only MMS and voice-mail messages are forwarded with the user in the loop.
BOOL IsForwardable(CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    if (!props)
        return FALSE;
    CString messageClass;
    props->GetMessageClass(&messageClass);
    return Msg_ClassIsSetting(messageClass, SETTING_STRING_MMS_CLASS_NAME) ||
           Msg_ClassIsSetting(messageClass, SETTING_STRING_VOICEMAIL_CLASS);
}

}  // namespace

extern "C" int ForwardMsgWithUI(const BYTE *entryId, ULONG length)
{
    if (!entryId || length == 0)
        return FORWARD_E_ARGUMENT;
    HMODULE corvane = GetModuleHandleW(kCorvaneModule);
    if (!corvane)
        return FORWARD_E_NOT_LOADED;
    CForwardCall call;
    if (!call.BindResources(corvane))
        return FORWARD_E_RESOURCES;
    const int key = MessageKey(entryId, length);
    if (!call.OpenStore())
        return FORWARD_E_RESOURCES;
    const std::unique_ptr<CMMSMessage> message(Msg_FindForwardSource(call.Helper(), key));
    if (!message || !IsForwardable(message.get()))
        return FORWARD_E_NOT_FOUND;
    BOOL handedOff = FALSE;
    Msg_Forward(FALSE, message.get(), &handedOff);
    return handedOff ? 0 : FORWARD_E_NOT_HANDED_OFF;
}
