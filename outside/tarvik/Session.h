// A session: the network its operations use and the status text of its last
// operation. The transport calls one session from several threads.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EncodedString.h"
#include "tarvik/Tarvik.h"

namespace mm1 {

class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Keeps 1 (GSM) or 2 (CDMA); false for any other value.
    bool SetNetwork(int network);
    int Network() const;
    // The status text of the last operation, owned by the session until its
    // next operation or close; null when the last operation left none.
    EncodedString *StatusText() const;
    // Replaces the status text (taking it; null empties it).
    void SetStatusText(EncodedString *text);

    // A transaction or parse begins: what the previous one handed out is
    // freed, and a transaction also empties the status text and forgets an
    // earlier cancel.
    void BeginTransaction();
    // The centre confirmed the send or forward attempt of that digest. It
    // stays pending until the session's next send or forward, or its close:
    // a caller that ends before it has kept the outcome sends it again under
    // the same Transaction-ID, which the centre knows.
    void KeepConfirmed(const std::string &digest);
    // The confirmed attempt kept, now ended (empty when none).
    std::string TakeConfirmed();
    void BeginParse();
    // Copies handed out in records and out values; they live until the next
    // Begin* or the session's close.
    const char *KeepText(const std::string &text);
    void *KeepString(EncodedString *text);

    // The progress callback of the session's operations (ordinal 10).
    void SetProgress(MM1_PROGRESS_PROC progress, void *context);
    // Calls the callback when the percentage rose since the last call of
    // this operation; false when it asked to stop or a cancel came.
    bool ReportProgress(int percent);
    // Any thread: drops the callback and ends the running operation.
    void Cancel();
    const std::atomic<bool> &CancelFlag() const { return m_cancel; }

private:
    void FreeKept();

    mutable std::mutex m_lock;
    int m_network = MM1_NETWORK_GSM;
    EncodedString *m_statusText = nullptr;
    std::vector<std::unique_ptr<std::string>> m_keptTexts;
    std::vector<std::unique_ptr<EncodedString>> m_keptStrings;
    MM1_PROGRESS_PROC m_progress = nullptr;
    void *m_progressContext = nullptr;
    int m_lastPercent = -1;
    std::atomic<bool> m_cancel{false};
    std::string m_confirmed;
};

}  // namespace mm1
