#include "store/MessageText.h"

#include <memory>
#include <new>

#include "core/net/Mm1Library.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"

namespace {

// Removes one existing reply or forward prefix: everything up to and
// including the first ':' when the text before it, leading white space
// aside, is one of the two prefixes. Leading blanks go with the prefix, so
// "  Re: Hi" loses all of "  Re:".
void RemoveExistingPrefix(const CString &forwardPrefix, const CString &replyPrefix, BOOL space, CString *subject)
{
    const int colon = subject->Find(u':');
    if (colon < 0)
        return;
    CString head = subject->Left(colon + 1);
    head.TrimLeft();
    if (_wcsicmp(head, forwardPrefix) != 0 && _wcsicmp(head, replyPrefix) != 0)
        return;
    subject->Delete(0, colon + 1);
    if (space && !subject->IsEmpty() && (*subject)[0] == u' ')
        subject->Delete(0);
}

}  // namespace

void Msg_ApplyReplyForwardPrefix(int kind, const CString &forwardPrefix, const CString &replyPrefix,
                                 CString *subject)
{
    if (!subject)
        return;
    if (kind != MSG_PREFIX_REPLY && kind != MSG_PREFIX_REPLY_ALL && kind != MSG_PREFIX_FORWARD)
        return;
    const BOOL space = Config_GetDword(SETTING_DWORD_NEED_ADD_SPACE_AFTER_FW_RE) != 0;
    RemoveExistingPrefix(forwardPrefix, replyPrefix, space, subject);
    CString prefixed = kind == MSG_PREFIX_FORWARD ? forwardPrefix : replyPrefix;
    if (space)
        prefixed += u' ';
    *subject = prefixed + *subject;
}

BOOL Package_ReadApplicationId(LPCWSTR packagePath, CString *id)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[TARVIK_APPID_CAPACITY]());
    if (!buffer || !id)
        return FALSE;
    Mm1_MimeGetAppId(packagePath, buffer.get(), nullptr);
    // The package may come from anyone: never read past the buffer.
    buffer[TARVIK_APPID_CAPACITY - 1] = '\0';
    *id = CString(static_cast<LPCSTR>(buffer.get()));
    id->TrimLeft();
    id->TrimRight();
    return TRUE;
}

BOOL Msg_StoreApplicationId(CMMSMessage *message)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return 0;
    CString package, id;
    message->GetPackagePath(&package);
    if (!Package_ReadApplicationId(package, &id) || id.IsEmpty())
        return 0;
    props->SetAppIdPresent();
    props->SetApplicationId(id);
    return 1;
}

CString *Path_GetNotifyTempFile(CString *out, BOOL newMessage)
{
    if (!out)
        return out;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, out);
    if (out->IsEmpty() || (*out)[out->GetLength() - 1] != u'\\')
        *out += u'\\';
    *out += newMessage ? u"NotifyTempNewMsg\\temp" : u"NotifyTempRecvOk\\temp";
    return out;
}
