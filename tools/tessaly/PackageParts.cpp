/*
 * Provides a temporary folder that lasts as long as its object, and extracts single package parts
 * into a given folder to print each as one tab-separated line.
 */
#include "tools/tessaly/PackageParts.h"

#include <cstdio>
#include <string>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/net/Mm1Library.h"
#include "tools/tessaly/Commands.h"

namespace {

std::string OrDash(const std::string &text)
{
    return text.empty() ? "-" : text;
}

}  // namespace

ScratchFolder::ScratchFolder(LPCWSTR prefix)
{
    CString temp;
    if (!Path_GetContentTempFolder(&temp))
        return;
    // The process id keeps two running processes apart: prefix "package-list" in process 52 gives
    // "package-list-52\".
    CString name(prefix);
    name.AppendFormat(u"-%u\\", unsigned(GetCurrentProcessId()));
    // The path is stored only once the folder exists, so an empty path also tells the destructor
    // there is nothing to delete.
    if (Path_CreateDirectoryTree(temp + name))
        m_path = temp + name;
}

ScratchFolder::~ScratchFolder()
{
    if (!m_path.IsEmpty())
        File_DeleteTree(m_path);
}

bool PackageParts_PrintPart(void *reader, int index, const CString &folder)
{
    MIME_PART_INFO info{};
    info.folder = folder;
    if (!Mm1_MimeExtractPart(reader, index, &info))
        return false;
    // Measured after the extraction, which fills in the file name and writes the file.
    const unsigned size = unsigned(File_GetSize(folder + info.fileName));
    std::printf("part %d\t%s\t%s\t%s\t%d\t%u\t%s\n", index, info.contentType ? info.contentType : "",
                OrDash(Utf8(info.contentId)).c_str(), OrDash(Utf8(info.contentLocation)).c_str(),
                info.forwardLock ? 1 : 0, size, Utf8(info.fileName).c_str());
    return true;
}
