/*
 * Writes the registry rows that tie the platform's own COM classes to the modules that serve them.
 * It works on a Database directly and begins no transaction itself, so after a failure midway the
 * rows already written are the caller's to keep or roll back.
 */
#include "registry/platform_classes.h"

#include <span>
#include <string>
#include <vector>

#include "platform/pim.h"
#include "platform/xmldom.h"
#include "registry/key_path.h"
#include "registry/rows.h"

namespace plat::reg {

namespace {

constexpr int kClassesRoot = 0;

// CLSID\{clsid}\InprocServer32 with the module as its default value.
LONG AddInprocServer(Database &db, REFCLSID clsid, LPCWSTR module)
{
    WCHAR text[GUID_STRING_CHARS];
    StringFromGUID2(clsid, text, GUID_STRING_CHARS);
    std::u16string path = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    std::vector<KeyName> components;
    LONG e = SplitKeyPath(path.c_str(), &components);
    if (e != ERROR_SUCCESS)
        return e;
    std::vector<std::u16string> names;
    std::vector<Change> made;
    int64_t key = 0;
    bool created = false;
    // The list in made ends here: this function announces no change for the keys it creates.
    e = CreatePath(db, kClassesRoot, RootRow(kClassesRoot), components, &names, &key, &created, &made);
    if (e != ERROR_SUCCESS)
        return e;
    std::u16string_view name(module);
    // The view leaves out the terminating zero, but the stored string needs it. A module name of 9
    // characters gives (9 + 1) * 2 = 20 bytes.
    std::span<const BYTE> data(reinterpret_cast<const BYTE *>(name.data()), (name.size() + 1) * sizeof(WCHAR));
    std::u16string stored;
    return PutValue(db, key, MakeValueName(nullptr), REG_SZ, data, &stored);
}

}  // namespace

LONG AddPlatformClasses(Database &db)
{
    struct PlatformClass {
        const CLSID *clsid;
        LPCWSTR module;
    };
    const PlatformClass classes[] = {
        {&CLSID_PimApplication, PIM_STORE_MODULE},
        {&CLSID_DOMDocument, XML_DOM_MODULE},
    };
    for (const PlatformClass &c : classes) {
        LONG e = AddInprocServer(db, *c.clsid, c.module);
        if (e != ERROR_SUCCESS)
            return e;
    }
    return ERROR_SUCCESS;
}

}  // namespace plat::reg
