// One open push router: the pushes of one content type and application id,
// taken from the device's spool, and the event that says one is waiting.
#pragma once

#include <optional>
#include <string>

#include "platform/push.h"
#include "push/PushPdu.h"
#include "push/PushSpool.h"
#include "push/PushWatch.h"

namespace plat::push {

class PushRouter {
public:
    // applicationId: none for the content type's own pushes (platform/push.h).
    PushRouter(std::string contentType, std::optional<std::string> applicationId, const std::string &deviceRoot);
    ~PushRouter();
    PushRouter(const PushRouter &) = delete;
    PushRouter &operator=(const PushRouter &) = delete;

    // Makes the spool, the event and the watch; E_FAIL when one cannot be.
    HRESULT Start();
    HANDLE Event() const { return m_event; }
    // Takes the oldest push for this router into message, whose size the
    // caller checked; discards every unusable file met on the way. The push
    // stays held in the spool until the message is freed or returned.
    HRESULT Take(PUSHMSG *message);

private:
    bool Wants(const PushPdu &pdu) const;
    // The push of a spool file when it is for this router.
    std::optional<PushPdu> Examine(const std::string &name, std::string *bytes, bool discardUnusable) const;
    bool AnyWaiting() const;
    void OnArrival(const std::string &name);

    const std::string m_contentType;
    const std::optional<std::string> m_applicationId;
    const std::string m_deviceRoot;
    const PushSpool m_spool;
    HANDLE m_event = nullptr;
    // Last, so its thread ends before the rest goes.
    PushWatch m_watch;
};

}  // namespace plat::push
