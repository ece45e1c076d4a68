#include "Exchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "CurlResult.h"
#include "NetSettings.h"

namespace mm1 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUserAgent[] = "Tarvik-MM1/1.0";
// How long the loop waits for the sockets before it looks at the cancel
// flag and the stall clock again.
constexpr int kPollMs = 100;
// Small upload chunks make the send's percentages rise in steps and let a
// cancel in between.
constexpr long kUploadChunk = 16 * 1024;

struct EasyFree {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct MultiFree {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
struct ListFree {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// Why the transfer was ended from this side.
enum class Stop { None, Cancelled, Stalled, TooLarge, Sink, Enough };

bool Is2xx(long status)
{
    return status >= 200 && status < 300;
}

class Run {
public:
    Run(const TransferOptions &options, const Request &request, HttpAnswer &answer)
        : m_options(options), m_request(request), m_answer(answer), m_stallMs(StallTimeoutMs())
    {
    }

    int Perform();

private:
    bool Configure();
    template <typename Value>
    void Set(CURLoption option, Value value);
    bool AddHeaders();
    int Loop(CURLM *multi);
    int Finish(CURLcode code);
    Stop Watch();
    void Report(int percent);
    int Percent(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) const;
    bool CheckLength();
    size_t Write(const char *bytes, size_t count);
    size_t Keep(const char *bytes, size_t count, bool success);
    long Status() const;

    static size_t OnWrite(char *bytes, size_t size, size_t count, void *self);
    static int OnProgress(void *self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

    const TransferOptions &m_options;
    const Request &m_request;
    HttpAnswer &m_answer;
    const DWORD m_stallMs;
    std::unique_ptr<CURL, EasyFree> m_easy;
    std::unique_ptr<curl_slist, ListFree> m_headers;
    bool m_configured = true;
    Stop m_stop = Stop::None;
    int m_sinkResult = 0;
    int m_lastPercent = -1;
    bool m_lengthChecked = false;
    curl_off_t m_length = -1;
    uint64_t m_received = 0;
    curl_off_t m_moved = -1;
    Clock::time_point m_lastMove = Clock::now();
};

int Run::Perform()
{
    m_answer = HttpAnswer{};
    m_easy.reset(curl_easy_init());
    std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!m_easy || !multi || !Configure())
        return MM1_RESULT_FAILED;
    if (curl_multi_add_handle(multi.get(), m_easy.get()) != CURLM_OK)
        return MM1_RESULT_FAILED;
    const int result = Loop(multi.get());
    curl_multi_remove_handle(multi.get(), m_easy.get());
    return result;
}

bool Run::Configure()
{
    const Road &road = m_request.road;
    Set(CURLOPT_URL, road.url.c_str());
    // Set even when empty: otherwise libcurl takes http_proxy and no_proxy
    // from the environment.
    Set(CURLOPT_PROXY, road.proxy.c_str());
    Set(CURLOPT_NOPROXY, "");
    Set(CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 0L);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    Set(CURLOPT_USERAGENT, kUserAgent);
    Set(CURLOPT_CONNECTTIMEOUT_MS, long(m_stallMs));
    Set(CURLOPT_WRITEFUNCTION, OnWrite);
    Set(CURLOPT_WRITEDATA, static_cast<void *>(this));
    Set(CURLOPT_XFERINFOFUNCTION, OnProgress);
    Set(CURLOPT_XFERINFODATA, static_cast<void *>(this));
    Set(CURLOPT_NOPROGRESS, 0L);
    if (const auto *body = m_request.postBody) {
        Set(CURLOPT_POST, 1L);
        Set(CURLOPT_UPLOAD_BUFFERSIZE, kUploadChunk);
        Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        Set(CURLOPT_POSTFIELDS, static_cast<const void *>(body->data()));
    }
    return m_configured && AddHeaders();
}

template <typename Value>
void Run::Set(CURLoption option, Value value)
{
    if (m_configured)
        m_configured = curl_easy_setopt(m_easy.get(), option, value) == CURLE_OK;
}

bool Run::AddHeaders()
{
    for (const std::string &line : m_request.headers) {
        curl_slist *grown = curl_slist_append(m_headers.get(), line.c_str());
        if (!grown)
            return false;
        m_headers.release();
        m_headers.reset(grown);
    }
    return curl_easy_setopt(m_easy.get(), CURLOPT_HTTPHEADER, m_headers.get()) == CURLE_OK;
}

int Run::Loop(CURLM *multi)
{
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return MM1_RESULT_FAILED;
        if (!running)
            break;
        // A stop asked between two callbacks ends the transfer here.
        if (m_stop != Stop::None || Watch() != Stop::None)
            return Finish(CURLE_ABORTED_BY_CALLBACK);
        if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK)
            return MM1_RESULT_FAILED;
    }
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            return Finish(message->data.result);
    }
    return MM1_RESULT_FAILED;
}

int Run::Finish(CURLcode code)
{
    const long status = Status();
    m_answer.status = status;
    char *type = nullptr;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        m_answer.contentType = type;
    switch (m_stop) {
    case Stop::Cancelled:
        return MM1_RESULT_CANCELLED;
    case Stop::Stalled:
        return MM1_RESULT_TIMEOUT;
    case Stop::TooLarge:
        return MM1_RESULT_TOO_LARGE;
    case Stop::Sink:
        return m_sinkResult;
    case Stop::Enough:
        return int(status);
    case Stop::None:
        break;
    }
    if (code != CURLE_OK)
        return ResultOfCurl(code);
    if (status < 100)
        return MM1_RESULT_FAILED;
    if (!Is2xx(status))
        return int(status);
    Report(100);
    return 0;
}

long Run::Status() const
{
    long status = 0;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return 0;
    return status;
}

// The cancel flag, and the stall clock: any byte moving either way, headers
// included, starts it again.
Stop Run::Watch()
{
    if (m_options.cancel && m_options.cancel->load()) {
        m_stop = Stop::Cancelled;
        return m_stop;
    }
    curl_off_t up = 0, down = 0;
    long headers = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(m_easy.get(), CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(m_easy.get(), CURLINFO_HEADER_SIZE, &headers);
    const curl_off_t moved = up + down + headers;
    const auto now = Clock::now();
    if (moved != m_moved) {
        m_moved = moved;
        m_lastMove = now;
    } else if (m_stallMs && now - m_lastMove > std::chrono::milliseconds(m_stallMs)) {
        m_stop = Stop::Stalled;
    }
    return m_stop;
}

void Run::Report(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent <= m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_options.progress && !m_options.progress(percent) && m_stop == Stop::None)
        m_stop = Stop::Cancelled;
}

// A send's percentage is the share of its body gone out; a retrieve's the
// share of the answer's length, else of the size the notification named.
int Run::Percent(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) const
{
    if (m_request.postBody)
        return ultotal > 0 ? int(ulnow * 100 / ultotal) : 0;
    const curl_off_t total = dltotal > 0 ? dltotal : curl_off_t(m_request.notifiedSize);
    return total > 0 ? int(std::min<curl_off_t>(dlnow, total) * 100 / total) : 0;
}

int Run::OnProgress(void *self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *run = static_cast<Run *>(self);
    if (run->m_stop != Stop::None || run->Watch() != Stop::None)
        return 1;
    run->Report(run->Percent(dltotal, dlnow, ultotal, ulnow));
    return run->m_stop == Stop::None ? 0 : 1;
}

size_t Run::OnWrite(char *bytes, size_t size, size_t count, void *self)
{
    return static_cast<Run *>(self)->Write(bytes, size * count);
}

size_t Run::Write(const char *bytes, size_t count)
{
    if (m_stop != Stop::None)
        return 0;
    const bool success = Is2xx(Status());
    if (!success || !m_request.sink)
        return Keep(bytes, count, success);
    if (!CheckLength())
        return 0;
    m_received += count;
    if (m_request.limit && m_received > m_request.limit) {
        m_stop = Stop::TooLarge;
        return 0;
    }
    if (int e = (*m_request.sink)(reinterpret_cast<const uint8_t *>(bytes), count)) {
        m_stop = Stop::Sink;
        m_sinkResult = e;
        return 0;
    }
    // Each chunk of the body moves the percentage, however many chunks one
    // read of the socket brings.
    Report(Percent(m_length, curl_off_t(m_received), 0, 0));
    return m_stop == Stop::None ? count : 0;
}

// A Content-Length over the limit ends the retrieve before any of the body
// reaches the sink.
bool Run::CheckLength()
{
    if (m_lengthChecked)
        return true;
    m_lengthChecked = true;
    curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &m_length);
    if (m_request.limit && m_length > 0 && uint64_t(m_length) > m_request.limit) {
        m_stop = Stop::TooLarge;
        return false;
    }
    return true;
}

// A POST's answer and any failure answer are kept whole up to the bound. A
// success answer past it cannot be the short PDU it should be; of a failure
// answer the start is enough, and the status is what counts.
size_t Run::Keep(const char *bytes, size_t count, bool success)
{
    std::vector<uint8_t> &body = m_answer.body;
    if (body.size() + count <= kAnswerLimit) {
        body.insert(body.end(), bytes, bytes + count);
        return count;
    }
    if (success) {
        m_stop = Stop::TooLarge;
        return 0;
    }
    body.insert(body.end(), bytes, bytes + (kAnswerLimit - body.size()));
    m_stop = Stop::Enough;
    return 0;
}

}  // namespace

int Exchange(const TransferOptions &options, const Request &request, HttpAnswer &answer)
{
    Run run(options, request, answer);
    return run.Perform();
}

}  // namespace mm1
