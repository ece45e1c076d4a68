// The opaque handles of package writers and readers carry a type tag, so a
// call handed the other kind of handle (or a freed one) refuses it.
#pragma once

#include <cstdint>

namespace mm1 {

class MimeHandle {
public:
    enum class Kind : uint32_t {
        None = 0,
        Writer = 0x5754534Bu,  // "KSTW"
        Reader = 0x5254534Bu,  // "KSTR"
    };

    MimeHandle(const MimeHandle &) = delete;
    MimeHandle &operator=(const MimeHandle &) = delete;

    // The handle as T when it carries T's tag, else null.
    template <typename T>
    static T *As(void *handle)
    {
        auto *tagged = static_cast<MimeHandle *>(handle);
        if (!tagged || tagged->m_kind != T::kKind)
            return nullptr;
        return static_cast<T *>(tagged);
    }

protected:
    explicit MimeHandle(Kind kind) : m_kind(kind) {}
    ~MimeHandle() { m_kind = Kind::None; }

private:
    Kind m_kind;
};

}  // namespace mm1
