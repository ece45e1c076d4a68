/*
 * Registers the platform's own COM classes in a registry being made, one CLSID key with its server
 * module for each row of a small table. The first failure ends the loop and is returned, leaving
 * earlier rows to the caller's transaction.
 */
#include "registry/PlatformClasses.h"

#include <span>
#include <string>

#include "platform/pim.h"
#include "platform/xmldom.h"
#include "registry/Rows.h"

namespace plat::reg {

namespace {

constexpr int kClassesRoot = 0;

// CLSID\{clsid}\InprocServer32 with the module as its default value.
LONG AddInprocServer(Database &db, REFCLSID clsid, LPCWSTR module)
{
    WCHAR text[GUID_STRING_CHARS];
    StringFromGUID2(clsid, text, GUID_STRING_CHARS);
    // StringFromGUID2 writes the braces too, so the text goes into the path as it is.
    std::u16string path = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    std::u16string_view name(module);
    // REG_SZ data counts bytes and includes the terminator: a module name of 7 characters gives 16
    // bytes.
    std::span<const BYTE> data(reinterpret_cast<const BYTE *>(name.data()), (name.size() + 1) * sizeof(WCHAR));
    return SeedValue(db, kClassesRoot, path.c_str(), nullptr, REG_SZ, data);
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
