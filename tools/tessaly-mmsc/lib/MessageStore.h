// The centre's messages and the state of each of their recipients, in an
// SQLite database in the data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace mmsc {

struct StoredMessage {
    std::string id;           // Message-ID
    std::string source;       // the m-send-req it came from, whole
    std::string sender;       // the device address that sent or forwarded it; empty when unknown
    std::string from;         // From as delivered; empty for none
    std::vector<std::string> to;
    std::vector<std::string> cc;
    uint64_t date = 0;        // UTC seconds
    uint64_t expiry = 0;      // UTC seconds
    bool deliveryReport = false;
    bool hideSender = false;
    // The request that was accepted: who called (its URL path's address),
    // its Transaction-ID, its number in the journal and when (real UTC
    // seconds), so that the same request sent again is known as a repeat.
    std::string caller;
    std::string transactionId;
    uint64_t request = 0;
    uint64_t accepted = 0;
};

// The states a recipient goes through; the names are stored.
namespace state {
constexpr const char *kNotified = "notified";
constexpr const char *kDeferred = "deferred";
constexpr const char *kRetrieved = "retrieved";
constexpr const char *kRejected = "rejected";
constexpr const char *kExpired = "expired";
constexpr const char *kUnrecognised = "unrecognised";
constexpr const char *kUnreachable = "unreachable";
constexpr const char *kForwarded = "forwarded";
}  // namespace state

struct Recipient {
    std::string token;      // names the content location
    std::string messageId;
    std::string address;    // as in the message's To, Cc or Bcc
    std::string transactionId;
    std::string state;
    bool reportAllowed = true;
};

class MessageStore {
public:
    ~MessageStore();

    bool Open(const std::string &path);
    void Close();

    bool AddMessage(const StoredMessage &message);
    std::optional<StoredMessage> Message(const std::string &id);
    // The latest message accepted from the caller under the Transaction-ID
    // at or after the time.
    std::optional<StoredMessage> AcceptedFrom(const std::string &caller, const std::string &transactionId,
                                              uint64_t since);

    bool AddRecipient(const Recipient &recipient);
    std::optional<Recipient> ByToken(const std::string &token);
    std::optional<Recipient> ByTransaction(const std::string &transactionId);
    bool SetState(const std::string &token, const std::string &state, bool reportAllowed);

private:
    bool Exec(const char *sql);
    bool AddAcceptanceColumns();
    std::optional<Recipient> FindRecipient(const char *column, const std::string &value);

    sqlite3 *m_db = nullptr;
};

}  // namespace mmsc
