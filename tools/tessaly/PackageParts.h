// A package's parts extracted and described as the commands list them.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// A folder of its own below the contents temp folder ("<prefix>-<process
// id>\"), removed with everything in it afterwards. Path() is empty when it
// could not be made.
class ScratchFolder {
public:
    explicit ScratchFolder(LPCWSTR prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const CString &Path() const { return m_path; }

private:
    CString m_path;
};

// Extracts part `index` of the package open in `reader` into `folder` and
// prints its "part" line: index, content type, Content-ID and
// Content-Location ("-" for none), forward lock, size and file name. False
// when the part cannot be extracted (nothing is printed then).
bool PackageParts_PrintPart(void *reader, int index, const CString &folder);
