// How a module name given to the loader becomes the files it looks for.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat {

// A module is named by its file name: the folder is ignored and letters compare
// without case. A name without an extension means a ".dll", as on the device.
class ModuleName {
public:
    // False for text that cannot name a module file (empty, "." or "..", longer
    // than a path).
    static bool Parse(LPCWSTR text, ModuleName *out);

    // The file name as given ("Tarvik.dll").
    const std::u16string &Display() const { return m_display; }
    // The folded name every table is keyed by ("tarvik.dll").
    const std::u16string &Key() const { return m_key; }
    // The shared library that implements it ("libtarvik.so").
    std::string SharedObject() const;
    // The resource image of a data-file module, or a code module's own
    // resources ("tarvik.dll.res").
    std::string ResourceFile() const;

private:
    std::u16string m_display;
    std::u16string m_key;
};

}  // namespace plat
