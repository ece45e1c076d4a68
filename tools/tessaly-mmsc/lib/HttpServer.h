// The centre's HTTP side: libmicrohttpd on 127.0.0.1, one thread per
// connection (so a stalled answer holds up only its own client), each
// request collected whole and handed to one handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Journal.h"

struct MHD_Daemon;

namespace mmsc {

struct HttpRequest {
    std::string method;
    std::string target;  // as received: origin-form or absolute-form
    HeaderList headers;
    std::string body;
    bool tooLarge = false;  // the body went past the bound and was cut

    std::string Header(const std::string &name) const;
};

struct HttpAnswer {
    int status = 200;
    bool close = false;  // drop the connection without an answer
    std::string contentType;
    std::string location;
    std::string body;
    bool repeat = false;  // the confirmation of an accepted request, given again
};

class HttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;

    explicit HttpServer(Handler handler) : m_handler(std::move(handler)) {}
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const { return m_port; }

    // libmicrohttpd's entry; public for its C callback only.
    int Serve(void *connection, const char *url, const char *method, const char *upload, size_t *uploadSize,
              void **state);

private:
    Handler m_handler;
    MHD_Daemon *m_daemon = nullptr;
    uint16_t m_port = 0;
};

}  // namespace mmsc
