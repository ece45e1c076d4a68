// The life count of the store's server and the base of its objects that
// answer one interface (and the interfaces it derives from).
#pragma once

#include <type_traits>

#include "internal/ComServer.h"

namespace plat::pim {

// Objects and server locks alive in this server.
ServerLife &Life();

template <class... Interfaces>
using PimObject = RefCounted<Life, Interfaces...>;

template <class Interface>
class ComObject : public PimObject<Interface> {
public:
    explicit ComObject(const IID &own) : m_own(own) {}

protected:
    virtual bool Answers(REFIID iid) const
    {
        if (iid == IID_IUnknown || iid == m_own)
            return true;
        return std::is_base_of_v<IDispatch, Interface> && iid == IID_IDispatch;
    }
    void *Find(REFIID iid) override { return Answers(iid) ? static_cast<Interface *>(this) : nullptr; }

private:
    IID m_own;
};

}  // namespace plat::pim
