// The bytes of a host file, held for as long as the object lives: mapped
// read-only, or read into memory when the file may change under us.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

namespace plat {

class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // False when the file cannot be opened or mapped; the object stays empty.
    // A mapped file must not shrink while it is held: reading what is gone
    // kills the process.
    bool Map(const std::string &path);
    // False when the file cannot be opened or read; the object stays empty.
    bool Read(const std::string &path);
    bool IsHeld() const { return m_data != nullptr; }
    const BYTE *Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const BYTE *m_data = nullptr;
    size_t m_size = 0;
    // An empty file cannot be mapped; it still is an image, of no bytes.
    bool m_mapped = false;
    std::string m_copy;
};

}  // namespace plat
