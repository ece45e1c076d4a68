// tessaly push FILE: delivers a push to the device as the network would. The
// file (a host file, since a push comes from outside the device) is either a
// WSP Push PDU, spooled as it is, or a bare MMS PDU, which is wrapped first in
// a connectionless push with the MMS content type and application id.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/testing.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

constexpr unsigned char kMmsMessageTypeField = 0x8C;
// A bare MMS PDU carries no WSP transaction; its push goes out with TID 0.
constexpr BYTE kWrappedTransactionId = 0;

// At most one octet past the spool's limit, so a huge file is not read whole.
bool ReadBounded(const std::string &path, std::string *bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(PUSH_MAX_BYTES + 1, '\0');
    in.read(bytes->data(), std::streamsize(bytes->size()));
    if (in.bad())
        return false;
    bytes->resize(size_t(in.gcount()));
    return true;
}

// X-Mms-Message-Type first, with a token value; a connectionless push has
// its PDU type (0x06, 0x07) second instead.
bool IsMmsPdu(const std::string &bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == kMmsMessageTypeField &&
           static_cast<unsigned char>(bytes[1]) >= 0x80;
}


int Push(const std::string &file)
{
    std::string bytes;
    if (!ReadBounded(file, &bytes)) {
        std::fprintf(stderr, "push: cannot read %s\n", file.c_str());
        return 2;
    }
    std::string push = IsMmsPdu(bytes) ? Test_WrapMmsPush(bytes, kWrappedTransactionId) : bytes;
    std::string name;
    DWORD err = Test_SubmitPush(nullptr, push, &name);
    if (err == ERROR_SUCCESS) {
        std::printf("queued %s\n", name.c_str());
        return 0;
    }
    if (err == ERROR_INVALID_DATA)
        std::fprintf(stderr, "push: not a push or MMS PDU\n");
    else if (err == ERROR_INSUFFICIENT_BUFFER)
        std::fprintf(stderr, "push: larger than %u bytes\n", unsigned(PUSH_MAX_BYTES));
    else
        std::fprintf(stderr, "push: cannot write the push spool (error %u)\n", unsigned(err));
    return 1;
}

}  // namespace

void AddPushCommand(Command &root)
{
    auto file = std::make_shared<std::string>();
    root.Add("push", "queues a WAP push, or an MMS PDU wrapped in one, as the push router receives it", {"FILE"},
             [file](const Command &) { return Push(*file); })
        .Argument("FILE", "the push or PDU, a path of the host", file.get());
}
