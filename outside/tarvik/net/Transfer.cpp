#include "Transfer.h"

#include <curl/curl.h>

#include "Exchange.h"
#include "MdnHeaders.h"
#include "Road.h"

namespace mm1 {
namespace {

// libcurl's global state is set up once, when the library is loaded, before
// any thread can start a transfer.
class CurlGlobal {
public:
    CurlGlobal() : m_ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CurlGlobal()
    {
        if (m_ok)
            curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal &) = delete;
    CurlGlobal &operator=(const CurlGlobal &) = delete;

    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

const CurlGlobal g_curl;

constexpr char kMmsType[] = "application/vnd.wap.mms-message";

std::vector<std::string> HeadersWith(int network, std::vector<std::string> lines)
{
    for (std::string &line : MdnHeaderLines(network))
        lines.push_back(std::move(line));
    return lines;
}

}  // namespace

int Post(const TransferOptions &options, const std::vector<uint8_t> &pdu, HttpAnswer &answer)
{
    answer = HttpAnswer{};
    if (!g_curl.Ok())
        return MM1_RESULT_FAILED;
    Request request;
    if (int e = RoadToCentre(options.profile, request.road))
        return e;
    request.postBody = &pdu;
    // No "Expect: 100-continue": gateways that do not know it would hold
    // every large send for a second.
    request.headers = HeadersWith(options.network, {std::string("Content-Type: ") + kMmsType, "Expect:"});
    return Exchange(options, request, answer);
}

int Get(const TransferOptions &options, const std::string &location, uint64_t limit, uint64_t notifiedSize,
        const BodySink &sink, HttpAnswer &answer)
{
    answer = HttpAnswer{};
    if (!g_curl.Ok())
        return MM1_RESULT_FAILED;
    Request request;
    if (int e = RoadToLocation(options.profile, location, request.road))
        return e;
    request.headers = HeadersWith(options.network, {std::string("Accept: ") + kMmsType + ", */*"});
    request.sink = &sink;
    request.limit = limit;
    request.notifiedSize = notifiedSize;
    return Exchange(options, request, answer);
}

}  // namespace mm1
