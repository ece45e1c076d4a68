// Packages written through the protocol library's own writer, from part
// files a test puts on its device. Header only: the programs that use it
// link the core library, which test_support does not.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/net/Mm1Library.h"
#include "support/TestDevice.h"

// One part of a written package; an empty Content-ID or Content-Location is
// left out.
struct WrittenPart {
    std::string fileName;
    std::string contentType;
    std::string bytes;
    std::u16string contentId;
    std::u16string contentLocation;
};

// Writes the part files into \Src\ and the package through the library, with
// smil as its root when given, making the package's folder.
inline void WritePartsPackage(const TestDevice &device, const std::u16string &package,
                              const std::vector<WrittenPart> &parts, const std::string &smil,
                              const char *appId = nullptr)
{
    for (const WrittenPart &part : parts)
        device.WriteFile("Src/" + part.fileName, part.bytes);
    CMm1MimeHandle writer(Mm1_MimeNewWriter());
    ASSERT_TRUE(writer);
    for (const WrittenPart &part : parts) {
        const std::u16string name(part.fileName.begin(), part.fileName.end());
        const MIME_PART_INFO info{part.contentType.c_str(), u"\\Src", name.c_str(),
                                  part.contentId.empty() ? nullptr : part.contentId.c_str(),
                                  part.contentLocation.empty() ? nullptr : part.contentLocation.c_str(), 0};
        ASSERT_TRUE(Mm1_MimeAddPart(writer.Get(), &info)) << part.fileName;
    }
    if (!smil.empty()) {
        device.WriteFile("Src/mms.smil", smil);
        ASSERT_TRUE(Mm1_MimeAddRoot(writer.Get(), u"\\Src", u"mms.smil"));
    }
    CString folder;
    Path_SplitDirAndFile(package.c_str(), &folder, nullptr);
    ASSERT_TRUE(Path_CreateDirectoryTree(folder));
    ASSERT_TRUE(Mm1_MimeWritePackage(writer.Get(), package.c_str(), appId, nullptr));
}
