// The package calls of the protocol library, a device to write packages on,
// and a builder for hand-made package bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TarvikTestUtil.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

// The library's package functions as typed pointers, looked up once from the loaded module. Tests
// call through them instead of linking to the functions.
struct PackageCalls {
    explicit PackageCalls(const TarvikModule &m)
        : newWriter(m.Ordinal<PFN_TARVIK_MIME_NEW_WRITER>(TARVIK_MIME_NEW_WRITER)),
          addRoot(m.Ordinal<PFN_TARVIK_MIME_ADD_ROOT>(TARVIK_MIME_ADD_ROOT)),
          addPart(m.Ordinal<PFN_TARVIK_MIME_ADD_PART>(TARVIK_MIME_ADD_PART)),
          write(m.Ordinal<PFN_TARVIK_MIME_WRITE_PACKAGE>(TARVIK_MIME_WRITE_PACKAGE)),
          openReader(m.Ordinal<PFN_TARVIK_MIME_OPEN_READER>(TARVIK_MIME_OPEN_READER)),
          extractRoot(m.Ordinal<PFN_TARVIK_MIME_EXTRACT_ROOT>(TARVIK_MIME_EXTRACT_ROOT)),
          partCount(m.Ordinal<PFN_TARVIK_MIME_PART_COUNT>(TARVIK_MIME_PART_COUNT)),
          extractPart(m.Ordinal<PFN_TARVIK_MIME_EXTRACT_PART>(TARVIK_MIME_EXTRACT_PART)),
          isForwardLocked(m.Ordinal<PFN_TARVIK_MIME_IS_FORWARD_LOCKED>(TARVIK_MIME_IS_FORWARD_LOCKED)),
          free(m.Ordinal<PFN_TARVIK_MIME_FREE>(TARVIK_MIME_FREE)),
          getAppId(m.Named<PFN_TARVIK_MIME_GET_APPID>(u"bmime_get_appid"))
    {
    }

    // Has to name every pointer: one left out here would show up as a crash in some test instead
    // of a failure in SetUp.
    bool Resolved() const
    {
        return newWriter && addRoot && addPart && write && openReader && extractRoot && partCount && extractPart &&
               isForwardLocked && free && getAppId;
    }

    PFN_TARVIK_MIME_NEW_WRITER newWriter;
    PFN_TARVIK_MIME_ADD_ROOT addRoot;
    PFN_TARVIK_MIME_ADD_PART addPart;
    PFN_TARVIK_MIME_WRITE_PACKAGE write;
    PFN_TARVIK_MIME_OPEN_READER openReader;
    PFN_TARVIK_MIME_EXTRACT_ROOT extractRoot;
    PFN_TARVIK_MIME_PART_COUNT partCount;
    PFN_TARVIK_MIME_EXTRACT_PART extractPart;
    PFN_TARVIK_MIME_IS_FORWARD_LOCKED isForwardLocked;
    PFN_TARVIK_MIME_FREE free;
    PFN_TARVIK_MIME_GET_APPID getAppId;
};

// One part as the reader reported it, with the bytes it wrote.
struct ReadPart {
    std::string contentType;
    std::u16string fileName;
    // Optional so that a header the reader reported as null stays distinct from one with empty
    // text.
    std::optional<std::u16string> contentId;
    std::optional<std::u16string> contentLocation;
    int forwardLock = 0;
    std::string bytes;
};

inline std::optional<std::u16string> OptionalText(const WCHAR *text)
{
    if (!text)
        return std::nullopt;
    return std::u16string(text);
}

// Base of the package tests: holds the loaded module and its calls, and reads a package back
// through the device's files. Results are compared as ReadPart values, which own their texts and
// bytes.
class PackageTest : public DeviceTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls a null
    // pointer.
    void SetUp() override { ASSERT_TRUE(calls.Resolved()); }

    // A device folder made on the host, and its device path.
    std::u16string Folder(const std::string &name) const
    {
        // An existing folder is no error, so ReadAll may be called again with the same name. What
        // the folder holds is kept.
        std::filesystem::create_directories(device.Host(name));
        // Widens character by character, which is right for ASCII names only.
        return u"\\" + std::u16string(name.begin(), name.end());
    }

    // The names of the files in a device folder.
    std::set<std::string> FilesIn(const std::string &folder) const
    {
        std::set<std::string> names;
        // Lists one level without descending, and subfolders appear by name as well.
        for (const auto &entry : std::filesystem::directory_iterator(device.Host(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Opens a package and reads every part into a folder; fails the test
    // when the package does not open.
    std::vector<ReadPart> ReadAll(const std::u16string &package, const std::string &folder,
                                  std::string *root = nullptr) const
    {
        std::vector<ReadPart> parts;
        void *reader = calls.openReader(package.c_str());
        // EXPECT with a return, since ASSERT cannot be used in a function that returns a value.
        // The caller gets an empty list and should check its size before indexing.
        EXPECT_NE(reader, nullptr);
        if (!reader)
            return parts;
        std::u16string dir = Folder(folder);
        // With no root in the package, *root keeps what it held, so a caller that reuses the
        // string must clear it first.
        if (root && calls.extractRoot(reader, dir.c_str(), u"mms.smil", 0))
            *root = device.ReadFile(folder + "/mms.smil");
        for (int i = 0; i < calls.partCount(reader); ++i) {
            MIME_PART_INFO info{};
            info.folder = dir.c_str();
            EXPECT_EQ(calls.extractPart(reader, i, &info), 1) << "part " << i;
            ReadPart part;
            // Copies the reported texts while the reader is still open, so the result does not
            // depend on memory that calls.free may release.
            part.contentType = info.contentType ? info.contentType : "";
            part.fileName = info.fileName ? info.fileName : u"";
            part.contentId = OptionalText(info.contentId);
            part.contentLocation = OptionalText(info.contentLocation);
            part.forwardLock = info.forwardLock;
            // Reads the file under the name the reader reported, so a wrong name shows up as wrong
            // bytes.
            part.bytes = device.ReadFile(folder + "/" + Narrow(part.fileName));
            parts.push_back(part);
        }
        calls.free(reader);
        return parts;
    }

    TarvikModule tarvik;
    // Must stay below tarvik: members are built in order of declaration, and this one takes its
    // pointers from the module.
    PackageCalls calls{tarvik};
};

// Hand-made package bytes.
inline std::string Uintvar(uint32_t value)
{
    // The last group has its high bit clear and those put before it have it set. For 300 the low
    // seven bits are 0x2C and the rest is 2, giving 82 2C. Zero still gives one octet.
    std::string groups(1, char(value & 0x7F));
    while (value >>= 7)
        groups.insert(groups.begin(), char(0x80 | (value & 0x7F)));
    return groups;
}

// The bytes go out as given, so a test can put malformed ones in; only the lengths around them are
// computed.
struct WireEntry {
    std::string type;     // Content-type-value bytes
    std::string headers;  // header bytes
    std::string data;
};

inline std::string WireBody(const std::vector<WireEntry> &entries)
{
    // The first length covers type and headers together, the second the data. One entry of type 9E
    // without headers and with data "D" becomes 01, then 01 01, then 9E 44.
    std::string body = Uintvar(uint32_t(entries.size()));
    for (const WireEntry &e : entries)
        body += Uintvar(uint32_t(e.type.size() + e.headers.size())) + Uintvar(uint32_t(e.data.size())) + e.type +
                e.headers + e.data;
    return body;
}

// "TSPK", version 1, the fields, Content-Type (the given value bytes) and
// the body.
inline std::string WirePackage(const std::string &contentType, const std::vector<WireEntry> &entries,
                               const std::string &fields = "")
{
    return std::string("TSPK\x01", 5) + fields + "\x84" + contentType + WireBody(entries);
}

// A Text-string with its terminating NUL.
inline std::string Z(const std::string &text)
{
    // Appends a string of one NUL, because adding the literal "\0" would add nothing.
    return text + std::string(1, '\0');
}

// A single octet when converted to std::string, so it needs no length in front, unlike the value
// RelatedType makes.
constexpr char kMixedType[] = "\xA3";
