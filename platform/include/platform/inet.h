// The URL functions of the module "Wininet.Dll": canonicalising a URL and
// cracking it into its components. Both work on the text alone; nothing here
// touches the network.
#pragma once

#include "platform/types.h"

typedef WORD INTERNET_PORT;

enum INTERNET_SCHEME : int {
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_FTP = 1,
    INTERNET_SCHEME_GOPHER = 2,
    INTERNET_SCHEME_HTTP = 3,
    INTERNET_SCHEME_HTTPS = 4,
    INTERNET_SCHEME_FILE = 5,
    INTERNET_SCHEME_NEWS = 6,
    INTERNET_SCHEME_MAILTO = 7,
    INTERNET_SCHEME_SOCKS = 8,
};

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_DEFAULT_GOPHER_PORT 70
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

// Canonicalising flags.
#define ICU_NO_ENCODE 0x20000000u           // leave unsafe characters as they are
#define ICU_DECODE 0x10000000u              // turn every %XX into its character first
#define ICU_NO_META 0x08000000u             // keep "." and ".." path segments
#define ICU_ENCODE_SPACES_ONLY 0x04000000u  // encode blanks and nothing else
#define ICU_BROWSER_MODE 0x02000000u        // leave what follows '?' or '#' alone

// Cracking flags. ICU_ESCAPE decodes %XX in the components it copies (it
// needs buffers); ICU_USERNAME asks for the logon user name where the URL
// has none, and the device has no logon, so it changes nothing.
#define ICU_ESCAPE 0x80000000u
#define ICU_USERNAME 0x40000000u

#define INTERNET_MAX_URL_LENGTH 2084

#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L

// Per component: a null pointer with a non-zero length asks for a pointer
// into the URL and its length; a buffer with its size in characters asks for
// a terminated copy (the length then receives the characters copied); a null
// pointer with length 0 leaves the component out.
struct URL_COMPONENTSW {
    DWORD dwStructSize;
    LPWSTR lpszScheme;
    DWORD dwSchemeLength;
    INTERNET_SCHEME nScheme;
    LPWSTR lpszHostName;
    DWORD dwHostNameLength;
    INTERNET_PORT nPort;
    LPWSTR lpszUserName;
    DWORD dwUserNameLength;
    LPWSTR lpszPassword;
    DWORD dwPasswordLength;
    LPWSTR lpszUrlPath;
    DWORD dwUrlPathLength;
    LPWSTR lpszExtraInfo;
    DWORD dwExtraInfoLength;
};
typedef URL_COMPONENTSW *LPURL_COMPONENTSW;

extern "C" {
// *length: the buffer's size in characters; on success the characters
// written without the terminator; with ERROR_INSUFFICIENT_BUFFER the size
// needed with it. A text without a scheme fails.
PLATFORM_API BOOL InternetCanonicalizeUrlW(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags);
// length 0 for a terminated URL. The port is the URL's, else the scheme's
// default (0 for a scheme without one).
PLATFORM_API BOOL InternetCrackUrlW(LPCWSTR url, DWORD length, DWORD flags, LPURL_COMPONENTSW parts);
}
