#include "transport/service/SendExports.h"

#include <memory>
#include <mutex>
#include <new>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "store/NoUiBuilder.h"

namespace {

constexpr int kClassChars = 260;

// Each call borrows the process's global object and may end it, so the
// calls of one process run one at a time.
std::mutex g_sendLock;
// Corvane's own UI strings; the code module itself carries none.
constexpr WCHAR kOwnStrings[] = u"Corvane.dll.0409.mui";

CString MessageClass(int id)
{
    CString value;
    Config_GetString(id, &value, kClassChars);
    return value;
}

BOOL SendingAllowed()
{
    return Config_GetDword(SETTING_DWORD_PUSH_POLICY) != 0;
}

BOOL IsAddress(const CString &entry)
{
    return Addr_IsValidPhoneNumber(entry, TRUE, -1, -1) || Addr_IsValidEmail(entry, TRUE, -1, -1);
}

// The contact lookup and the two name suffixes that turn the recipients
// into display names, put into the process's global object for one call.
// What the call added goes again at its end; a helper the process had
// before stays, and so do its suffix texts.
class RecipientNaming {
public:
    RecipientNaming() = default;
    ~RecipientNaming() { End(); }
    RecipientNaming(const RecipientNaming &) = delete;
    RecipientNaming &operator=(const RecipientNaming &) = delete;

    void Begin()
    {
        m_pGlobal = QVR_Global::GetGlobal();
        if (!m_pGlobal)
            return;
        m_strOldSuffix[0] = m_pGlobal->m_strSuffix[0];
        m_strOldSuffix[1] = m_pGlobal->m_strSuffix[1];
        if (!m_pGlobal->m_pContactHelper)
            StartFinder();
        CResModule strings;
        strings.SetFiles(kOwnStrings, nullptr);
        strings.LoadString(&m_pGlobal->m_strSuffix[0], IDS_NAME_SUFFIX_PHONE);
        strings.LoadString(&m_pGlobal->m_strSuffix[1], IDS_NAME_SUFFIX_EMAIL);
    }

private:
    void StartFinder()
    {
        auto *finder = new (std::nothrow) CContactFinder;
        if (!finder)
            return;
        if (!finder->Init()) {
            delete finder;
            return;
        }
        m_pGlobal->m_pContactHelper = finder;
        m_pMadeFinder = finder;
    }

    void End()
    {
        if (!m_pGlobal)
            return;
        if (m_pMadeFinder && m_pGlobal->m_pContactHelper == m_pMadeFinder) {
            delete m_pMadeFinder;
            m_pGlobal->m_pContactHelper = nullptr;
        }
        m_pGlobal->m_strSuffix[0] = m_strOldSuffix[0];
        m_pGlobal->m_strSuffix[1] = m_strOldSuffix[1];
        m_pGlobal = nullptr;
    }

    QVR_Global *m_pGlobal = nullptr;
    CContactFinder *m_pMadeFinder = nullptr;
    CString m_strOldSuffix[2];
};

// Runs the builder's steps in order until one gives a negative code; the
// draft of a failed road is deleted.
class BuildRoad {
public:
    explicit BuildRoad(CNoUiBuilder &builder) : m_builder(builder) {}

    template <typename Step>
    BuildRoad &Then(Step step)
    {
        if (m_result >= 0)
            m_result = step();
        return *this;
    }

    int Finish()
    {
        if (m_result < 0)
            m_builder.DeleteDraft();
        return m_result;
    }

private:
    CNoUiBuilder &m_builder;
    int m_result = 0;
};

// The steps both roads end with: class, content, send options, the
// messaging application when asked for, and the move to the Outbox.
template <typename Build>
int FinishMessage(CNoUiBuilder &builder, BuildRoad &road, const CString &messageClass, DWORD flags, Build build)
{
    road.Then([&] {
            builder.SetMessageClass(messageClass);
            builder.MarkVoiceMail(messageClass);
            return 0;
        })
        .Then(build)
        .Then([&] { return builder.ApplySendOptionDefaults(); })
        .Then([&] { return (flags & NOUI_OPTION_START_INBOX) ? builder.EnsureInboxRunning() : 0; })
        .Then([&] { return int(builder.MoveToOutbox()); });
    return road.Finish();
}

CString CutSubject(LPCWSTR subject)
{
    const CString text(subject);
    const DWORD most = Config_GetDword(SETTING_DWORD_MAX_SUBJECT);
    return DWORD(text.GetLength()) > most ? text.Left(int(most)) : text;
}

int CheckSlideRequest(const MMS_NOUI_INFO *info)
{
    if (!SendingAllowed())
        return SEND_E_SWITCHED_OFF;
    if (!info || !info->subject || !info->recipients || !info->slides || info->slideCount < 1)
        return SEND_E_ARGUMENT;
    if (info->cbSize != sizeof(MMS_NOUI_INFO))
        return SEND_E_SIZE_FIELD;
    return Send_CheckRecipients(info->recipients);
}

int SendSlides(const MMS_NOUI_INFO *info, const CString &messageClass, LPCWSTR names)
{
    if (const int result = CheckSlideRequest(info))
        return result;
    const std::lock_guard<std::mutex> hold(g_sendLock);
    std::unique_ptr<CNoUiBuilder> builder(new (std::nothrow) CNoUiBuilder);
    if (!builder)
        return SEND_E_RESOURCES;
    const CWaitCursor cursor;
    // Ends before the builder, which may end the global object.
    RecipientNaming naming;
    CString recipients(info->recipients);
    BuildRoad road(*builder);
    road.Then([&] {
            return builder->InitForSlides(info->slides, info->flags, info->slideCount, info->attachmentCount,
                                          info->attachments);
        })
        .Then([&] { return builder->CreateDraft(); })
        .Then([&] { return builder->SetSubject(CutSubject(info->subject)); })
        .Then([&] {
            naming.Begin();
            if (names) {
                Addr_CombineNamesAndAddresses(&recipients, names);
                builder->SetExtraFlag();
            }
            return builder->SetRecipients(recipients);
        });
    return FinishMessage(*builder, road, messageClass, info->flags, [&] {
        const int result = builder->BuildFromSlides();
        return result < 0 ? result : builder->AddAttachments();
    });
}

int SendFile(const MMS_NOUI_FILE_INFO *info, const CString &messageClass)
{
    if (!SendingAllowed())
        return SEND_E_SWITCHED_OFF;
    if (!info || !info->subject || !info->recipients || !info->path)
        return SEND_E_ARGUMENT;
    const std::lock_guard<std::mutex> hold(g_sendLock);
    std::unique_ptr<CNoUiBuilder> builder(new (std::nothrow) CNoUiBuilder);
    if (!builder)
        return SEND_E_RESOURCES;
    const CWaitCursor cursor;
    BuildRoad road(*builder);
    road.Then([&] { return builder->InitForFile(info->path, info->flags); })
        .Then([&] { return builder->CreateDraft(); })
        .Then([&] { return builder->SetSubject(info->subject); })
        .Then([&] { return builder->SetRecipients(info->recipients); });
    return FinishMessage(*builder, road, messageClass, info->flags, [&] { return builder->BuildFromFile(); });
}

BOOL IsVoiceMailShape(const MMS_NOUI_INFO &info)
{
    // A missing slide array is the worker's to report.
    const BOOL firstIsZero = !info.slides || info.slides[0].index == 0;
    return info.slideCount == 1 && firstIsZero && info.attachmentCount == 0 && !info.attachments;
}

BOOL IsVidraShape(const MMS_NOUI_INFO &info)
{
    return static_cast<int64_t>(info.slideCount) <= Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT);
}

// The shape check comes before everything else, the switch included.
int SendShaped(const MMS_NOUI_INFO *info, BOOL (*hasShape)(const MMS_NOUI_INFO &), int classId)
{
    if (!info)
        return SEND_E_ARGUMENT;
    if (!hasShape(*info))
        return SEND_E_SHAPE;
    return SendSlides(info, MessageClass(classId), nullptr);
}

}  // namespace

int Send_CheckRecipients(const CString &recipients)
{
    const int length = recipients.GetLength();
    if (length <= 1 || recipients[0] == u';')
        return SEND_E_RECIPIENTS;
    const int64_t most = Config_GetDword(SETTING_DWORD_MAX_RECIPIENTS);
    // One ';' may close the list; every other one separates two entries.
    int end = recipients[length - 1] == u';' ? length - 1 : length;
    int64_t count = 0;
    while (end >= 0) {
        int start = end - 1;
        while (start >= 0 && recipients[start] != u';')
            --start;
        const CString entry = recipients.Mid(start + 1, end - start - 1);
        if (entry.IsEmpty() || !IsAddress(entry))
            return SEND_E_RECIPIENTS;
        if (++count > most)
            return SEND_E_TOO_MANY_RECIPIENTS;
        end = start;
    }
    return 0;
}

extern "C" CORE_EXPORT int SendMessageNoUIEx(const MMS_NOUI_INFO *info)
{
    return SendSlides(info, MessageClass(SETTING_STRING_MMS_CLASS_NAME), nullptr);
}

extern "C" CORE_EXPORT int SendMessageForKindralEx(const MMS_NOUI_INFO *info, LPCWSTR names)
{
    return SendSlides(info, MessageClass(SETTING_STRING_MMS_CLASS_NAME), names);
}

extern "C" CORE_EXPORT int SendVoicemailNoUIEx(const MMS_NOUI_INFO *info)
{
    return SendShaped(info, IsVoiceMailShape, SETTING_STRING_VOICEMAIL_CLASS);
}

extern "C" CORE_EXPORT int SendVidraNoUIEx(const MMS_NOUI_INFO *info)
{
    return SendShaped(info, IsVidraShape, SETTING_STRING_VIDRA_CLASS_NAME);
}

extern "C" CORE_EXPORT int SendMessageNoUI(const MMS_NOUI_FILE_INFO *info)
{
    return SendFile(info, MessageClass(SETTING_STRING_MMS_CLASS_NAME));
}

extern "C" CORE_EXPORT int SendVoicemailNoUI(const MMS_NOUI_FILE_INFO *info)
{
    return SendFile(info, MessageClass(SETTING_STRING_VOICEMAIL_CLASS));
}
