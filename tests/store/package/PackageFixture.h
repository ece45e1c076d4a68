// Packages made through the protocol library's own writer, read back through
// its reader, and the DRM payloads a sender puts into them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "store/MimePackage.h"
#include "support/CStringText.h"
#include "support/PackageWriter.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace package_test {

constexpr int kInsertUtf8Bom = 57;

constexpr char kDrmMessageType[] = "application/vnd.oma.drm.message";
constexpr char kDrmContentType[] = "application/vnd.oma.drm.content";

// Pictures whose bytes hold NULs and line ends, so nothing may treat them as text.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\r\n\r\n\x00\x7F\xFF\xD9", 20);
const std::string kOtherJpeg("\xFF\xD8\xFF\xE1\x00\x08Exif\x00\n\xFF\xD9", 14);

// A device path from a test's "Folder/file" or "\\Folder\\file".
inline std::u16string DevicePath(std::string path)
{
    for (char &c : path)
        c = c == '/' ? '\\' : c;
    if (path.empty() || path[0] != '\\')
        path = "\\" + path;
    return Widen(path);
}

// FF FE and the units, as part folders keep text.
inline std::string Ucs2File(const std::u16string &text)
{
    std::string bytes("\xFF\xFE", 2);
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// A forward-lock DRM message holding one picture, or other content.
inline std::string ForwardLockMessage(const std::string &data, const std::string &type = "image/jpeg")
{
    return "--b7\r\nContent-Type: " + type + "\r\nContent-Transfer-Encoding: binary\r\n\r\n" + data +
           "\r\n--b7--\r\n";
}

struct SourcePart {
    std::string fileName;
    std::string contentType;
    std::string contentId;
    std::string bytes;
};

// One part as the library's reader gives it back.
struct PackedPart {
    std::string contentType;
    std::u16string fileName;
    std::u16string contentLocation;
    int forwardLock = 0;
    std::string bytes;
};

struct PackedPackage {
    bool opened = false;
    bool hasRoot = false;
    std::vector<PackedPart> parts;
};

class PackageTest : public DeviceTest {
protected:
    void SetUp() override
    {
        Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1, FALSE);
        Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 0, FALSE);
    }

    // Writes the part files into \Src\ and the package through the library,
    // with smil as its root when given.
    void WritePackage(const std::string &packagePath, const std::vector<SourcePart> &parts,
                      const std::string &smil = "", const char *appId = nullptr)
    {
        std::vector<WrittenPart> written;
        for (const SourcePart &part : parts)
            written.push_back({part.fileName, part.contentType, part.bytes, Widen(part.contentId), u""});
        WritePartsPackage(device, DevicePath(packagePath), written, smil, appId);
    }

    // Everything the library's reader makes of a package, unpacked into a
    // folder of its own.
    PackedPackage ReadBack(const std::string &packagePath)
    {
        static int readings = 0;
        const std::string folder = "Check" + std::to_string(++readings);
        const std::u16string deviceFolder = u"\\" + Widen(folder) + u"\\";
        PackedPackage package;
        Path_CreateDirectoryTree(deviceFolder.c_str());
        CMm1MimeHandle reader(Mm1_MimeOpenReader(DevicePath(packagePath).c_str()));
        if (!reader)
            return package;
        package.opened = true;
        package.hasRoot = Mm1_MimeExtractRoot(reader.Get(), deviceFolder.c_str(), u"mms.smil", 0) != 0;
        for (int i = 0; i < Mm1_MimePartCount(reader.Get()); i++) {
            MIME_PART_INFO info{};
            info.folder = deviceFolder.c_str();
            if (!Mm1_MimeExtractPart(reader.Get(), i, &info))
                break;
            PackedPart part{info.contentType, info.fileName,
                            info.contentLocation ? info.contentLocation : u"", info.forwardLock, ""};
            part.bytes = device.ReadFile(folder + "/" + std::string(part.fileName.begin(), part.fileName.end()));
            package.parts.push_back(part);
        }
        return package;
    }

    // Unpacks into the folder, made first, as a stored message is opened.
    int Load(CMsgContent &content, const std::string &packagePath, const std::string &folder,
             BOOL *pushMail = nullptr, BOOL checkSpace = FALSE)
    {
        const std::u16string deviceFolder = DevicePath(folder);
        Path_CreateDirectoryTree(deviceFolder.c_str());
        return content.LoadPackage(DevicePath(packagePath).c_str(), deviceFolder.c_str(), pushMail, checkSpace);
    }

    static std::vector<MMS_PART *> Parts(const CMsgContent &content)
    {
        std::vector<MMS_PART *> parts;
        for (LIST_NODE *node = content.m_parts.m_pHead; node; node = node->pNext)
            parts.push_back(static_cast<MMS_PART *>(node->data));
        return parts;
    }

    static std::vector<std::u16string> FileNames(const CMsgContent &content)
    {
        std::vector<std::u16string> names;
        for (const MMS_PART *part : Parts(content))
            names.push_back(S(part->fileName));
        return names;
    }

    static std::vector<std::u16string> FileNames(const PackedPackage &package)
    {
        std::vector<std::u16string> names;
        for (const PackedPart &part : package.parts)
            names.push_back(part.fileName);
        return names;
    }
};

}  // namespace package_test
