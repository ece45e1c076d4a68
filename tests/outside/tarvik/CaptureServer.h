// A one-connection-at-a-time HTTP server on loopback that records each
// request and gives the next of its prepared answers, so a test sees the
// exact bytes the library sent and controls what comes back.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CapturedRequest {
    std::string method;
    std::string target;
    std::string headers;  // the header lines as sent
    std::string body;
};

struct PreparedAnswer {
    int status = 200;
    std::string contentType = "application/vnd.wap.mms-message";
    std::string body;
    // Sent before the body: a Content-Length larger than the body, and a
    // pause after the headers, let a test stall or cut a transfer.
    long long announcedLength = -1;
    int pauseMs = 0;
};

using Responder = std::function<PreparedAnswer(const CapturedRequest &request)>;

class CaptureServer {
public:
    explicit CaptureServer(Responder responder);
    ~CaptureServer();
    CaptureServer(const CaptureServer &) = delete;
    CaptureServer &operator=(const CaptureServer &) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string &path = "/mms") const;
    std::vector<CapturedRequest> Requests() const;

private:
    void Serve();
    void Answer(int client);

    Responder m_responder;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<CapturedRequest> m_requests;
    std::thread m_thread;
};
