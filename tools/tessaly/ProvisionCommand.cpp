// tessaly provision: a provisioning document from a host file, applied as
// one from the network is, through the configuration manager.
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/cfgmgr.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

// The most a document within the manager's limit can take as UTF-8, with a
// byte-order mark; a larger file is not read whole.
constexpr size_t kMaxFileBytes = 4 * CFGMGR_MAX_DOCUMENT_CHARS + 3;

bool ReadCapped(const std::string &path, std::string *bytes, bool *tooLarge)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes->resize(kMaxFileBytes + 1);
    file.read(bytes->data(), std::streamsize(bytes->size()));
    bytes->resize(size_t(file.gcount()));
    *tooLarge = bytes->size() > kMaxFileBytes;
    return !file.bad();
}

// UTF-16 with its byte-order mark, else UTF-8 (with or without one).
std::u16string Decode(const std::string &bytes)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool little = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    bool big = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (little || big) {
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(little ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1));
        return text;
    }
    bool mark = bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
    return Widen(std::string_view(bytes).substr(mark ? 3 : 0));
}

int Provision(const std::string &path)
{
    std::string bytes;
    bool tooLarge = false;
    if (!ReadCapped(path, &bytes, &tooLarge)) {
        std::fprintf(stderr, "provision: cannot read \"%s\"\n", path.c_str());
        return 1;
    }
    if (tooLarge) {
        std::fprintf(stderr, "provision: document: over %u characters\n", unsigned(CFGMGR_MAX_DOCUMENT_CHARS));
        return 1;
    }
    LPWSTR answer = nullptr;
    HRESULT hr = DMProcessConfigXML(Decode(bytes).c_str(), CFGFLAG_PROCESS, &answer);
    std::string text = Utf8(answer);
    LocalFree(answer);
    if (FAILED(hr)) {
        std::fprintf(stderr, "provision: %s\n", text.empty() ? "refused" : text.c_str());
        return 1;
    }
    std::printf("%s\n", text.c_str());
    return 0;
}

}  // namespace

void AddProvisionCommand(Command &root)
{
    auto file = std::make_shared<std::string>();
    root.Add("provision", "applies a provisioning document (UTF-8, or UTF-16 with its byte-order mark)", {"FILE"},
             [file](const Command &) { return Provision(*file); })
        .Argument("FILE", "a host file holding a wap-provisioningdoc", file.get());
}
