// Servers on loopback for the transfer tests: an HTTP server that records
// what arrives and answers as told (late, stalled, or cut off), and a raw
// socket that takes a request and closes without a word.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct MHD_Daemon;

struct SeenRequest {
    std::string method;
    std::string url;                             // as on the request line
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct CannedAnswer {
    unsigned status = 200;
    std::string contentType = "application/vnd.wap.mms-message";
    std::string body = "answer";
    std::vector<std::pair<std::string, std::string>> headers;
    bool chunked = false;          // no Content-Length
    int delayMs = 0;               // before the answer starts
    size_t stallAfter = SIZE_MAX;  // body bytes sent before the body stalls for good
    size_t cutAfter = SIZE_MAX;    // body bytes sent before the connection is closed
};

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path
    std::string Url(const std::string &path) const;
    void Answer(const CannedAnswer &answer);
    std::vector<SeenRequest> Requests() const;

    // Called by the daemon's connection threads.
    CannedAnswer Canned() const;
    void Record(SeenRequest request);
    // Sleeps up to ms, less when the server stops; false once stopping.
    bool Sleep(int ms) const;

private:
    MHD_Daemon *m_daemon = nullptr;
    uint16_t m_port = 0;
    CannedAnswer m_answer;
    mutable std::mutex m_lock;
    std::vector<SeenRequest> m_requests;
    std::atomic<bool> m_stopping{false};
};

// Accepts connections, reads what comes, and closes each one unanswered.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    uint16_t Port() const { return m_port; }
    int Accepted() const { return m_accepted.load(); }

private:
    void Serve();

    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// A loopback port nothing listens on.
uint16_t ClosedPort();
