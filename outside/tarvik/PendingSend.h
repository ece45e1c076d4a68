// Sends and forwards whose confirmation never arrived. A request whose
// answer is lost may have been accepted by the centre all the same, so the
// next attempt of the same message goes out under the same Transaction-ID
// and the centre can answer it as a repeat instead of delivering it again.
//
// An attempt is named by the SHA-256 digest of what makes it that message;
// the entries live below HKLM "\SOFTWARE\Velmora\Tessaly\Config\mm1\PendingSend",
// one subkey per digest in hex with "TransactionId" (REG_SZ) and "Since"
// (DWORD, UTC seconds of the platform clock when it was first sent).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mm1 {

// A new Transaction-ID: "T" and 16 hex digits of the system's random
// source, so no other process or earlier run makes the same one.
std::string NewTransactionId();

// The hex SHA-256 digest of the parts, each framed by its length so that
// moving bytes from one part to the next changes the digest; none when the
// crypto library fails.
std::optional<std::string> AttemptDigest(const std::vector<std::span<const uint8_t>> &parts);

// The Transaction-ID of the attempt with the digest: the one stored by an
// unconfirmed earlier attempt, else a new one, stored before it is handed
// out. Entries older than seven days are dropped first.
std::string PendingTransactionId(const std::string &digest);

// The attempt is over: the centre answered it (with any status) and its
// caller had the time to keep the outcome. The next attempt of the same
// message is a new transaction.
void ForgetPendingSend(const std::string &digest);

}  // namespace mm1
