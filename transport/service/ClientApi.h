// Corvane's client API: what another program calls, in its own process, to
// read the MMS limits and stored messages, hand over a package for sending,
// ask for pending messages, and register the library that the transport
// tells of the client's messages. Records and results are those of
// corvane/MmsClient.h.
#pragma once

#include "core/text/CString.h"
#include "transport/include/corvane/MmsClient.h"

extern "C" {
CORE_EXPORT MMSAPI_RESULT MMSAPI_GetMMSSetting(MMSAPI_SETTING *setting);
CORE_EXPORT MMSAPI_RESULT MMSAPI_GetMessageInfo(DWORD key, MMSAPI_MESSAGE_INFO *info);
CORE_EXPORT BOOL MMSAPI_IsSupportedType(LPCWSTR contentType);
CORE_EXPORT BOOL MMSAPI_IsSupportedCharset(LPCWSTR charset);
CORE_EXPORT MMSAPI_RESULT MMSAPI_RecvAllMessage();
CORE_EXPORT MMSAPI_RESULT MMSAPI_RemoveMessageFromBackup(DWORD key);
CORE_EXPORT MMSAPI_RESULT MMSAPI_SendMessage(const MMSAPI_SEND_INFO *info, LPCWSTR packagePath, LPCWSTR appId,
                                             DWORD *key);
CORE_EXPORT MMSAPI_RESULT MMSAPI_RegisterClient(LPCWSTR dllPath, LPCWSTR appId);
CORE_EXPORT MMSAPI_RESULT MMSAPI_UnRegisterClient(LPCWSTR appId);
}
