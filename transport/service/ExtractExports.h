// Corvane's calls for programs that work with stored messages and with the
// custom message folders: a stored message's media files into a folder
// tree, the store property that names a custom folder, and the unread
// messages of all custom folders. The custom folders are the "foldername"
// nodes of the file of setting CharacterXmlPath, in their order.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"

enum : int {
    EXTRACT_E_ARGUMENT = -1001,      // a null out pointer
    EXTRACT_E_RESOURCES = -1002,     // no memory
    EXTRACT_E_DISK_FULL = -1009,
    EXTRACT_E_FAILED = -1010,        // not decoded, not copied, or no such folder
    EXTRACT_E_NO_DESTINATION = -1011,
    EXTRACT_E_NOT_OURS = -1012,      // no message, or not of the system's classes
    EXTRACT_E_NO_FOLDER = -1013,     // a folder of the tree cannot be made
    EXTRACT_E_NODE = -1024,          // a folder node cannot be read
    EXTRACT_E_LIST = -1025,          // the folder file cannot be loaded or queried
};

enum : int {
    EXTRACT_NO_LIST = 2,             // the folder file does not exist
    EXTRACT_NO_STORE = 8,            // no memory or no store session
};

extern "C" {
// One folder "SlideN" per slide (N from 1) and "Attach" for the parts no
// slide shows, under destination; files already there are overwritten.
CORE_EXPORT int UnwrapMessage(IMessage *message, LPCWSTR destination);
CORE_EXPORT int GetFolderId(LPCWSTR name, DWORD *tag);
CORE_EXPORT int GetUnreadMobileNewsCount(int *sum);
}
