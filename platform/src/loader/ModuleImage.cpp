#include "loader/ModuleImage.h"

namespace plat {

ModuleImage::Status ModuleImage::Attach(const std::string &path)
{
    if (m_file)
        return Status::Missing;
    m_file.emplace();
    if (!m_file->Map(path)) {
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
