// A module's resource image: its file's bytes, indexed, kept only when the
// whole file is a well-formed image.
#pragma once

#include <optional>
#include <string>

#include "loader/FileBytes.h"
#include "resource/ResourceImage.h"

namespace plat {

class ModuleImage {
public:
    enum class Status { Attached, Missing, Malformed };
    // The project's own images are mapped; a file of the device (a library
    // someone put there) may change while it is loaded, so it is read.
    enum class Hold { Map, Read };

    // Once per object: a second call leaves the first image and says Missing.
    Status Attach(const std::string &path, Hold hold = Hold::Map);
    bool IsAttached() const { return m_file.has_value(); }
    const BYTE *Data() const { return m_file ? m_file->Data() : nullptr; }
    size_t Size() const { return m_file ? m_file->Size() : 0; }
    const ResourceImage &Index() const { return m_index; }

private:
    std::optional<FileBytes> m_file;
    ResourceImage m_index;
};

}  // namespace plat
