/*
 * Runs a libmicrohttpd daemon on the loopback address and turns its callbacks into one m_handler
 * call per complete request. The library calls Dispatch several times for a request: with the
 * headers, then with pieces of the body, and last with no data. Serve gathers these in a
 * PendingRequest kept in *state, and Completed frees it. Each connection has its own thread, so
 * the handler must allow calls at the same time.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <strings.h>

namespace mmsc {

namespace {

// A message larger than this is not an MMS a device could send.
constexpr size_t kMaxBody = 8 * 1024 * 1024;
// Has to be an unsigned int, as the library reads this option from variable arguments.
constexpr unsigned kIdleSeconds = 60;

// Created by Serve on the first call for a request and owned through *state until Completed.
struct PendingRequest {
    HttpRequest request;
};

MHD_Result CollectHeader(void *context, MHD_ValueKind, const char *key, const char *value)
{
    static_cast<HeaderList *>(context)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

MHD_Result Dispatch(void *context, MHD_Connection *connection, const char *url, const char *method, const char *,
                    const char *upload, size_t *uploadSize, void **state)
{
    auto *server = static_cast<HttpServer *>(context);
    return server->Serve(connection, url, method, upload, uploadSize, state) ? MHD_YES : MHD_NO;
}

// Also runs when a connection breaks off early; deleting a null state does nothing.
void Completed(void *, MHD_Connection *, void **state, MHD_RequestTerminationCode)
{
    delete static_cast<PendingRequest *>(*state);
    *state = nullptr;
}

// A listening socket on the loopback address only.
int Listen(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int yes = 1;
    // Lets a restarted server bind the same port while old connections are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// With port 0 the system picks a free port, and only the socket can tell which.
uint16_t BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

}  // namespace

// Names are compared without regard to case and the first match wins. A missing header and an
// empty one both give an empty string.
std::string HttpRequest::Header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

HttpServer::~HttpServer()
{
    Stop();
}

bool HttpServer::Start(uint16_t port)
{
    if (m_daemon)
        return true;
    int fd = Listen(port);
    if (fd < 0)
        return false;
    // Set before the daemon starts, because a request may be handled before MHD_start_daemon
    // returns.
    m_port = BoundPort(fd);
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD;
    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Dispatch, this, MHD_OPTION_LISTEN_SOCKET, fd,
                                MHD_OPTION_NOTIFY_COMPLETED, &Completed, nullptr, MHD_OPTION_CONNECTION_TIMEOUT,
                                kIdleSeconds, MHD_OPTION_END);
    if (!m_daemon) {
        close(fd);
        m_port = 0;
        return false;
    }
    return true;
}

void HttpServer::Stop()
{
    if (!m_daemon)
        return;
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

int HttpServer::Serve(void *connectionHandle, const char *url, const char *method, const char *upload,
                      size_t *uploadSize, void **state)
{
    auto *connection = static_cast<MHD_Connection *>(connectionHandle);
    auto *pending = static_cast<PendingRequest *>(*state);
    // The first call brings only the headers. Returning without an answer tells the library to go
    // on to the body.
    if (!pending) {
        pending = new PendingRequest;
        pending->request.method = method ? method : "";
        pending->request.target = url ? url : "";
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &pending->request.headers);
        *state = pending;
        return 1;
    }
    if (*uploadSize != 0) {
        std::string &body = pending->request.body;
        // Can't wrap round, because the body is never let past kMaxBody. With 10 bytes of room and
        // a piece of 15, ten are kept and tooLarge is set; a body of exactly 8 MiB doesn't set it.
        size_t room = kMaxBody - body.size();
        if (*uploadSize > room)
            pending->request.tooLarge = true;
        body.append(upload, std::min(*uploadSize, room));
        *uploadSize = 0;
        return 1;
    }
    HttpAnswer answer = m_handler(pending->request);
    // Returning 0 becomes MHD_NO in Dispatch, and the library closes the connection without a
    // response.
    if (answer.close)
        return 0;
    MHD_Response *response =
        MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return 0;
    if (!answer.contentType.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    if (!answer.location.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_LOCATION, answer.location.c_str());
    MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
    // Gives up only this function's reference; a queued response keeps its own until it is sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

}  // namespace mmsc
