// tessaly forward KEY: asks Corvane for a compose window that forwards a
// stored message, as another program asks it: by the message's entry id,
// through the platform loader and the export's name.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "store/MessageForward.h"
#include "store/MmsMessage.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/CorvaneModule.h"
#include "tools/tessaly/StoreLogon.h"
#include "transport/service/ForwardExports.h"

namespace {

// The entry id of the message with that key, read through a logon that
// ends before Corvane logs on itself; empty when there is none.
std::vector<BYTE> EntryIdOfKey(int key)
{
    ScopedLogon logon;
    if (!logon.Store())
        return {};
    CStoreHelper helper(logon.Store());
    const std::unique_ptr<CMMSMessage> message(Msg_FindForwardSource(&helper, key));
    SBinary id{};
    if (!message || !message->GetProps() || !message->GetProps()->GetEntryId(&id))
        return {};
    std::vector<BYTE> bytes(id.lpb, id.lpb + id.cb);
    SBinary_Free(&id);
    return bytes;
}


int Forward(const std::string &keyText)
{
    int key = 0;
    const std::vector<BYTE> id = ParseMessageKey(keyText, &key) ? EntryIdOfKey(key) : std::vector<BYTE>();
    if (id.empty()) {
        std::fprintf(stderr, "forward: no message with key %s\n", keyText.c_str());
        return 1;
    }
    const CorvaneModule corvane;
    const auto forward = corvane.Find<PFN_FORWARDMSGWITHUI>(FORWARDMSGWITHUI_EXPORT_NAME);
    if (!forward) {
        std::fprintf(stderr, "forward: Corvane.dll has no ForwardMsgWithUI\n");
        return 1;
    }
    const int result = forward(id.data(), ULONG(id.size()));
    std::printf("%d\n", result);
    return result == 0 ? 0 : 1;
}

}  // namespace

void AddForwardCommand(Command &root)
{
    auto key = std::make_shared<std::string>();
    root.Add("forward", "forwards a stored message through Corvane's ForwardMsgWithUI and prints its result",
             {"KEY"}, [key](const Command &) { return Forward(*key); })
        .Argument("KEY", "the message's key", key.get());
}
