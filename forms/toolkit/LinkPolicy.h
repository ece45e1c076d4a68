// What the read side does with a link taken from received content: a
// hypertext link's address, an HTML hot spot's target, an SVG link's
// target. Received content never runs a program or opens a local file
// unasked, so every viewer decides through these two and nothing else.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

enum LINK_RECEIVED_KIND {
    // Empty, or only a fragment ("#..."): nothing happens and nothing is said.
    LINK_RECEIVED_NOTHING = 0,
    // "mailto:" (any case) and a valid e-mail address: the caller's e-mail
    // road, never the shell.
    LINK_RECEIVED_MAIL = 1,
    // An absolute http, https, ftp, wsp or rtsp URL with a host, at most
    // 2048 characters, without control characters.
    LINK_RECEIVED_WEB = 2,
    // One plain file name (its fragment cut off) of an existing file in
    // the document's own folder.
    LINK_RECEIVED_PART = 3,
    // Everything else: other schemes ("file:" among them), device, drive
    // and relative paths with folders, missing files, over-long targets.
    LINK_RECEIVED_REFUSED = 4,
};

// The kind of a target, blanks around it trimmed. folder is the document's
// own folder (an HTML part's, a drawing's); a viewer without one passes
// null or an empty text, and then nothing is a part. resolved, when given,
// receives the address for mail, the canonical URL for the web and the
// folder and name for a part; it is emptied for the other kinds.
LINK_RECEIVED_KIND Link_ClassifyReceived(LPCWSTR target, LPCWSTR folder, CString *resolved);
// Opens a target as its kind says: a web address through the shell, a part
// as a temporary copy (Shell_OpenTempCopy, owned by owner); a refused one
// is told to the user in a message box on owner and nothing opens. The
// shell's result for a web address or a part; 0 for the other kinds, mail
// included, which callers offer on their own e-mail road first.
BOOL Link_OpenReceived(HWND owner, LPCWSTR target, LPCWSTR folder);
