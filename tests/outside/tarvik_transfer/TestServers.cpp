/*
 * Runs servers on the loopback address that answer, fail or stay silent as a test asks. For
 * HttpTestServer, OnRequest gathers a request over several calls, records it and queues the canned
 * answer, whose body FeedBody then supplies piece by piece. Connections have their own threads, so
 * the answer and the recorded requests are shared under m_lock, and m_stopping ends waits when the
 * server is destroyed. SilentServer accepts connections and closes them without a reply, and
 * ClosedPort yields a port with no listener.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct Pending {
    SeenRequest request;
};

MHD_Result CollectHeader(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    // Names are stored in lower case so that a lookup does not depend on the sender's spelling. A
    // header that is repeated keeps its last value.
    std::string name = key;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    (*static_cast<std::map<std::string, std::string> *>(cls))[name] = value ? value : "";
    return MHD_YES;
}

// Body of a canned answer, fed in small chunks so stalls and cuts land
// inside it.
struct BodyFeed {
    const HttpTestServer *server;
    CannedAnswer answer;
};

ssize_t FeedBody(void *cls, uint64_t pos, char *buf, size_t max)
{
    auto *feed = static_cast<BodyFeed *>(cls);
    const CannedAnswer &a = feed->answer;
    // The cut is tested before the stall, and both before the end of the body, so a cut at exactly
    // the body's size still breaks the transfer.
    if (pos >= a.cutAfter)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    if (pos >= a.stallAfter) {
        // Holds the connection open without data until the server stops. The error then lets the
        // connection's thread finish.
        while (feed->server->Sleep(50)) {
        }
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    if (pos >= a.body.size())
        return MHD_CONTENT_READER_END_OF_STREAM;
    // A piece never crosses the cut or stall point. With a body of 10000 and a cut at 5000, pieces
    // of 4096 and 904 go out if max allows, and the next call, at 5000, fails.
    const size_t end = std::min({a.body.size(), a.cutAfter, a.stallAfter, size_t(pos) + 4096});
    const size_t count = std::min(max, end - size_t(pos));
    std::memcpy(buf, a.body.data() + pos, count);
    return ssize_t(count);
}

void FreeFeed(void *cls)
{
    delete static_cast<BodyFeed *>(cls);
}

MHD_Result Answer(MHD_Connection *connection, const HttpTestServer &server)
{
    // A copy, so a later change of the canned answer does not alter a response already under way.
    const CannedAnswer a = server.Canned();
    if (a.delayMs && !server.Sleep(a.delayMs))
        return MHD_NO;
    // An unknown size makes the library use chunked coding. Otherwise the full size is announced
    // even when the body will be cut, so the client can tell that octets are missing.
    const uint64_t size = a.chunked ? MHD_SIZE_UNKNOWN : a.body.size();
    MHD_Response *response =
        MHD_create_response_from_callback(size, 4096, FeedBody, new BodyFeed{&server, a}, FreeFeed);
    if (!response)
        return MHD_NO;
    if (!a.contentType.empty())
        MHD_add_response_header(response, "Content-Type", a.contentType.c_str());
    for (const auto &[name, value] : a.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, a.status, response);
    // Gives up this function's reference only. The queued response keeps its own, and FreeFeed
    // deletes the feed when the last one goes.
    MHD_destroy_response(response);
    return queued;
}

MHD_Result OnRequest(void *cls, MHD_Connection *connection, const char *url, const char *method, const char *,
                     const char *upload, size_t *uploadSize, void **state)
{
    auto *server = static_cast<HttpTestServer *>(cls);
    auto *pending = static_cast<Pending *>(*state);
    // The library calls this handler repeatedly for one request: first with the headers, then for
    // each piece of body, and last with no upload data. The null state marks the first call, which
    // must not answer yet.
    if (!pending) {
        pending = new Pending;
        pending->request.method = method;
        pending->request.url = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &pending->request.headers);
        *state = pending;
        return MHD_YES;
    }
    if (*uploadSize) {
        pending->request.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    // Recorded before the answer is queued, so a client that has its reply can rely on finding the
    // request in Requests().
    server->Record(pending->request);
    return Answer(connection, *server);
}

void OnCompleted(void *, MHD_Connection *, void **state, MHD_RequestTerminationCode)
{
    // Runs for broken-off requests as well, so the Pending object is freed here and not after the
    // answer.
    delete static_cast<Pending *>(*state);
    *state = nullptr;
}

}  // namespace

HttpTestServer::HttpTestServer()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address leaves the port at zero, so the system picks a free one, read back below. With a
    // thread for each connection, a delay or stall holds up only its own client.
    m_daemon = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr,
                                nullptr, OnRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                                MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, nullptr, MHD_OPTION_END);
    if (!m_daemon)
        throw std::runtime_error("no HTTP test server");
    m_port = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
}

HttpTestServer::~HttpTestServer()
{
    // Must come first: stopping the daemon waits for the connection threads, and one in a stall
    // would otherwise never return.
    m_stopping = true;
    MHD_stop_daemon(m_daemon);
}

std::string HttpTestServer::Url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpTestServer::Answer(const CannedAnswer &answer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_answer = answer;
}

CannedAnswer HttpTestServer::Canned() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_answer;
}

std::vector<SeenRequest> HttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

void HttpTestServer::Record(SeenRequest request)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back(std::move(request));
}

// True means that the full time passed, false that the server is stopping. The flag is looked at
// about every 10 ms, so shutdown does not wait for a long delay.
bool HttpTestServer::Sleep(int ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stopping.load()) {
        if (std::chrono::steady_clock::now() >= end)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

namespace {

int LoopbackListener(uint16_t *port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("no loopback socket");
    *port = ntohs(address.sin_port);
    return s;
}

}  // namespace

SilentServer::SilentServer()
{
    m_socket = LoopbackListener(&m_port);
    m_thread = std::thread([this] { Serve(); });
}

SilentServer::~SilentServer()
{
    m_stopping = true;
    // The thread is joined before the socket is closed, so Serve cannot poll a descriptor that is
    // gone or reused.
    m_thread.join();
    close(m_socket);
}

void SilentServer::Serve()
{
    while (!m_stopping.load()) {
        pollfd p{m_socket, POLLIN, 0};
        // The short timeout lets the loop notice m_stopping even if nobody connects.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int c = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        ++m_accepted;
        char buffer[4096];
        pollfd r{c, POLLIN, 0};
        // Waits up to a second for the request and reads some of it before closing. Closing with
        // unread data would typically reset the connection instead of ending it in order.
        if (poll(&r, 1, 1000) > 0)
            (void)!read(c, buffer, sizeof(buffer));
        close(c);
    }
}

uint16_t ClosedPort()
{
    uint16_t port = 0;
    // The listener existed just long enough to get a free port number. Connections to it are
    // refused as long as no other program takes the port.
    close(LoopbackListener(&port));
    return port;
}
