// A host file mapped read-only for as long as the object lives.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

namespace plat {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // False when the file cannot be opened or mapped; the object stays empty.
    bool Map(const std::string &path);
    bool IsMapped() const { return m_data != nullptr; }
    const BYTE *Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const BYTE *m_data = nullptr;
    size_t m_size = 0;
    // An empty file cannot be mapped; it still is an image, of no bytes.
    bool m_owned = false;
};

}  // namespace plat
