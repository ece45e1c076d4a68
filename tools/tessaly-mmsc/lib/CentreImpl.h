// The centre's parts and the MM1 transactions it serves.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "Faults.h"
#include "HttpServer.h"
#include "Journal.h"
#include "MessageStore.h"
#include "MmsPdu.h"
#include "Mmsc.h"

namespace mmsc {

// Holds the store, the journal, the HTTP server and the fault queue together behind Centre. The
// public members are there for Centre to reach directly; whoever touches m_devices or m_log must
// hold m_configLock, while m_faults locks itself. Mutexes and an atomic make the object impossible
// to copy or move, which the server's handler relies on because it keeps a pointer to it.
class CentreImpl {
public:
    explicit CentreImpl(std::string dataFolder);

    bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const { return m_server.Port(); }
    // Built from the server's current port, so it is of use only after Start has succeeded.
    std::string Base() const;

    // The database and the journal are placed below it by adding "/mmsc.db" and "/journal".
    const std::string m_folder;
    FaultQueue m_faults;
    std::mutex m_configLock;  // devices and log
    std::map<std::string, std::string> m_devices;  // address key -> device root
    // May be empty, in which case Log drops the line.
    std::function<void(const std::string &)> m_log;

private:
    HttpAnswer Handle(const HttpRequest &request);
    // Decides between a fault and the real transaction; the stalls are handled here, outside
    // m_serveLock.
    HttpAnswer Answer(const HttpRequest &request, RequestKind kind, uint64_t number);
    HttpAnswer ServeLocked(const HttpRequest &request, uint64_t number);
    // Builds the answer without running the transaction, so Serve never sees the request.
    HttpAnswer FaultAnswer(const Fault &fault, const HttpRequest &request, RequestKind kind);
    void Stall(int milliseconds) const;
    void Log(const HttpRequest &request, const HttpAnswer &answer);

    // Transactions (Transactions.cpp), run one at a time.
    HttpAnswer Serve(const HttpRequest &request, uint64_t number);
    HttpAnswer ServePost(const HttpRequest &request, const std::string &caller, uint64_t number);
    std::optional<HttpAnswer> Repeat(const mms::Pdu &pdu, const std::string &caller, uint64_t number);
    HttpAnswer Send(const mms::Pdu &pdu, const std::string &source, const std::string &caller, uint64_t number);
    HttpAnswer Retrieve(const std::string &path);
    HttpAnswer NotifyResponse(const mms::Pdu &pdu, uint64_t number);
    HttpAnswer Acknowledge(const mms::Pdu &pdu, uint64_t number);
    HttpAnswer ReadReport(const mms::Pdu &pdu, const std::string &caller, uint64_t number);
    HttpAnswer Forward(const mms::Pdu &pdu, const std::string &caller, uint64_t number);

    void Deliver(const StoredMessage &message, const std::string &address, const mms::Pdu &source,
                 const mms::TimeValue &expiry, uint64_t number);
    void Notify(const StoredMessage &message, const Recipient &recipient, const std::string &deviceRoot,
                const mms::Pdu &source, const mms::TimeValue &expiry, uint64_t number);
    void Report(const StoredMessage &message, const Recipient &recipient, uint8_t status, uint64_t number);
    void Push(const std::string &address, const std::string &deviceRoot, const mms::Pdu &pdu, uint64_t number);
    std::optional<std::string> DeviceOf(const std::string &address);
    std::optional<Recipient> RecipientAt(const std::string &location);
    std::string NewId(const char *prefix);

    MessageStore m_store;
    Journal m_journal;
    // Declared after the store and the journal, so it is destroyed before them.
    HttpServer m_server;
    // Held for the whole of Serve, which makes the transactions run one after another although
    // each connection has its own thread.
    std::mutex m_serveLock;
    // Atomic because Stop sets it on one thread while Stall reads it on others.
    std::atomic<bool> m_stopping{false};
    std::mt19937_64 m_random;
    uint8_t m_pushTid = 0;
};

// Answers built by the transactions and the fault controls.
HttpAnswer PduAnswer(const mms::Pdu &pdu);
// For a PDU that is already encoded; the other overload encodes first and then comes here.
HttpAnswer PduAnswer(wsp::Bytes bytes);
HttpAnswer EmptyAnswer(int status);
HttpAnswer ConfAnswer(uint8_t type, const std::optional<std::string> &transactionId, uint8_t status,
                      const std::string &text, const std::string &messageId);
HttpAnswer NotFoundAnswer(uint8_t status, const std::string &text);

constexpr const char *kMmsType = "application/vnd.wap.mms-message";

}  // namespace mmsc
