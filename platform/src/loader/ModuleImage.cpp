/*
 * Loads a file's bytes and builds the resource index over them as one step.
 */
#include "loader/ModuleImage.h"

namespace plat {

ModuleImage::Status ModuleImage::Attach(const std::string &path, Hold hold)
{
    if (m_file)
        return Status::Missing;
    // An engaged m_file is what marks the image attached, so both failure paths reset it.
    m_file.emplace();
    if (!(hold == Hold::Map ? m_file->Map(path) : m_file->Read(path))) {
        m_file.reset();
        return Status::Missing;
    }
    if (!m_index.Parse(m_file->Data(), m_file->Size())) {
        m_file.reset();
        return Status::Malformed;
    }
    return Status::Attached;
}

}  // namespace plat
