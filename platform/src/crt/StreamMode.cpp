/*
 * Turns an fopen-style mode string into a StreamMode; *out is written only when the whole string
 * is accepted.
 */
#include "crt/Stream.h"

#include "platform/files.h"

namespace plat {

bool ParseStreamMode(std::u16string_view mode, StreamMode *out)
{
    if (mode.empty())
        return false;
    bool binary = false;
    bool update = false;
    // After the first letter 'b' and '+' may come in either order, once each: "rb+" and "r+b"
    // parse alike, "rbb" and "rt" fail.
    for (char16_t c : mode.substr(1)) {
        if (c == u'b' && !binary)
            binary = true;
        else if (c == u'+' && !update)
            update = true;
        else
            return false;
    }
    StreamMode parsed;
    parsed.text = !binary;
    switch (mode[0]) {
    case u'r':
        parsed.access = GENERIC_READ;
        parsed.disposition = OPEN_EXISTING;
        break;
    case u'w':
        parsed.access = GENERIC_WRITE;
        parsed.disposition = CREATE_ALWAYS;
        break;
    case u'a':
        parsed.access = GENERIC_WRITE;
        parsed.disposition = OPEN_ALWAYS;
        parsed.append = true;
        // "a+" reads from the beginning; its writes still go to the end.
        parsed.startAtEnd = !update;
        break;
    default:
        return false;
    }
    // Only the access widens: "w+" still empties the file and "r+" still needs it to exist.
    if (update)
        parsed.access = GENERIC_READ | GENERIC_WRITE;
    *out = parsed;
    return true;
}

}  // namespace plat
