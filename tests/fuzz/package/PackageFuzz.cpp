// A received message's package as `tessaly package list` reads it (the
// library's reader, every part and the presentation extracted) and as a
// stored message is opened (unpacked into its part folder: text converted,
// protected parts installed, slides imported).
#include <cstdint>

#include "FuzzDevice.h"
#include "PackageFile.h"
#include "core/files/PathUtils.h"
#include "core/net/Mm1Library.h"
#include "platform/loader.h"
#include "store/MimePackage.h"

namespace {

constexpr LPCWSTR kPackage = u"\\Fuzz\\message.dat";
constexpr LPCWSTR kListFolder = u"\\Fuzz\\list\\";
constexpr LPCWSTR kPartFolder = u"\\Fuzz\\parts\\";

void List(const uint8_t *data, size_t size)
{
    package::DecodePackage({data, size});
    char appId[TARVIK_APPID_CAPACITY];
    char replyAppId[TARVIK_APPID_CAPACITY];
    Mm1_MimeGetAppId(kPackage, appId, replyAppId);
    CMm1MimeHandle reader(Mm1_MimeOpenReader(kPackage));
    if (!reader)
        return;
    Path_CreateDirectoryTree(kListFolder);
    Mm1_MimeIsForwardLocked(reader.Get());
    Mm1_MimeExtractRoot(reader.Get(), kListFolder, PACKAGE_ROOT_FILE, 0);
    const int count = Mm1_MimePartCount(reader.Get());
    for (int index = 0; index < count; index++) {
        MIME_PART_INFO info{};
        info.folder = kListFolder;
        Mm1_MimeExtractPart(reader.Get(), index, &info);
    }
}

void Unpack()
{
    Path_CreateDirectoryTree(kPartFolder);
    CMsgContent content;
    BOOL pushMail = FALSE;
    content.LoadPackage(kPackage, kPartFolder, &pushMail, FALSE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The QCP reader is loaded and freed for every sound; one more load keeps
    // it for the run, as libFuzzer goes on counting in every library it saw.
    [[maybe_unused]] static const HMODULE reader = LoadLibraryW(u"Hadrel.dll");
    FuzzDevice_RemoveFolder("Fuzz");
    if (!FuzzDevice_WriteFile(kPackage, data, size))
        return 0;
    List(data, size);
    Unpack();
    return 0;
}
