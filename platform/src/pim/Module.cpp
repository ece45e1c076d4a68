/*
 * Hands out the class factory, whose objects come from NewApplication, and answers unload requests
 * from the one ServerLife they share.
 */
#include "pim/Module.h"

#include "pim/Application.h"
#include "pim/ComObject.h"

namespace plat::pim {

namespace {

HRESULT NewApplication(REFIID iid, void **out)
{
    return Answer(new Application, iid, out);
}

using Factory = ClassFactory<Life, NewApplication>;

}  // namespace

ServerLife &Life()
{
    // Built on the first call, which C++ makes thread-safe.
    static ServerLife life;
    return life;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    return GetFactory<Factory>(clsid, CLSID_PimApplication, iid, out);
}

HRESULT CanUnloadNow()
{
    return Life().CanUnloadNow();
}

}  // namespace plat::pim
