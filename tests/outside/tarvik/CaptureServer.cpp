/*
 * Runs a tiny HTTP server on its own thread for the life of the object. The constructor binds and
 * listens before the thread starts, so a client can connect as soon as it has the URL. Serve
 * accepts one client at a time and Answer reads the request, asks the responder, records the
 * request and replies. The request list is shared with the test's thread under a lock, and the
 * stop flag is polled so that destruction need not wait for a client.
 */
#include "CaptureServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <strings.h>

namespace {

// Appends whatever arrives next. False means five seconds of silence, an error or a peer that has
// closed.
bool ReadMore(int fd, std::string &into)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0)
        return false;
    char chunk[16384];
    ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0)
        return false;
    into.append(chunk, size_t(n));
    return true;
}

void SendAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished client into an error return; otherwise SIGPIPE could end
        // the whole test process. A send may take only part of the bytes, hence the loop.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// The value of a header line, case-insensitively by name; empty when absent.
std::string HeaderValue(const std::string &headers, const std::string &name)
{
    size_t at = 0;
    while ((at = headers.find("\r\n", at)) != std::string::npos) {
        at += 2;
        // Comparing the colon too keeps a name from matching a longer one that starts the same
        // way. The search begins after the first line break, so the request line is never
        // examined.
        if (strncasecmp(headers.c_str() + at, (name + ":").c_str(), name.size() + 1) == 0) {
            size_t start = headers.find_first_not_of(' ', at + name.size() + 1);
            return headers.substr(start, headers.find("\r\n", start) - start);
        }
    }
    return std::string();
}

}  // namespace

CaptureServer::CaptureServer(Responder responder) : m_responder(std::move(responder))
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // The port was left at zero, so the system picks a free one and getsockname reads it back. A
    // server that cannot start ends the run.
    if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

CaptureServer::~CaptureServer()
{
    m_stop = true;
    // Joining before closing keeps the thread from polling a descriptor that is already closed.
    m_thread.join();
    close(m_listener);
}

std::string CaptureServer::Url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<CapturedRequest> CaptureServer::Requests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

void CaptureServer::Serve()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 50 ms limit lets an idle server notice the stop flag.
        if (poll(&p, 1, 50) <= 0)
            continue;
        int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        Answer(client);
        close(client);
    }
}

void CaptureServer::Answer(int client)
{
    std::string data;
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore(client, data))
            return;
    }
    CapturedRequest request;
    // Keeps the last header's line break, which HeaderValue needs to find the end of that value.
    request.headers = data.substr(0, headEnd + 2);
    const size_t space = data.find(' ');
    request.method = data.substr(0, space);
    // In "POST /mms HTTP/1.1" the spaces are at 4 and 9, which gives the 4 characters of "/mms".
    request.target = data.substr(space + 1, data.find(' ', space + 1) - space - 1);
    const size_t length = std::strtoul(HeaderValue(request.headers, "Content-Length").c_str(), nullptr, 10);
    // A client that sent this header may hold its body back until it sees the interim reply.
    if (strcasecmp(HeaderValue(request.headers, "Expect").c_str(), "100-continue") == 0)
        SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
    // Part of the body may have arrived together with the headers.
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < length) {
        if (!ReadMore(client, request.body))
            break;
    }
    const PreparedAnswer answer = m_responder(request);
    {
        // Recorded before the reply goes out, so a client that has its answer will find the
        // request in the list. The responder has already run, outside the lock.
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back(request);
    }
    // Any negative length means the body's true size.
    const long long announced = answer.announcedLength >= 0 ? answer.announcedLength : (long long)answer.body.size();
    SendAll(client, "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\nContent-Type: " + answer.contentType +
                        "\r\nContent-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n");
    // Sleeping in short steps lets the destructor cut a long pause short.
    for (int waited = 0; waited < answer.pauseMs && !m_stop; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SendAll(client, answer.body);
}
