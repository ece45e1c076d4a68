/*
 * Serves class-factory requests for CLSID_DOMDocument and unload queries, both tied to one
 * ServerLife, through a table of ordinals, names and addresses.
 */
#include "xmldom/XmlModule.h"

#include "xmldom/ComBase.h"
#include "xmldom/Document.h"

namespace plat::xmldom {

namespace {

using Factory = ClassFactory<Life, NewDocument>;

template <typename Fn>
void *Entry(Fn *fn)
{
    // A function pointer does not convert to void * implicitly.
    return reinterpret_cast<void *>(fn);
}

}  // namespace

ServerLife &Life()
{
    // Built on the first call, so static initialisation order cannot matter.
    static ServerLife life;
    return life;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    return GetFactory<Factory>(clsid, CLSID_DOMDocument, iid, out);
}

HRESULT CanUnloadNow()
{
    return Life().CanUnloadNow();
}

// The zero row marks the end, since the header's extern declaration gives no length.
const MODULE_ORDINAL_EXPORT kModuleExports[] = {
    {kOrdinalGetClassObject, "DllGetClassObject", Entry(&GetClassObject)},
    {kOrdinalCanUnloadNow, "DllCanUnloadNow", Entry(&CanUnloadNow)},
    {0, nullptr, nullptr},
};

}  // namespace plat::xmldom
