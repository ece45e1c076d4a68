/*
 * Runs a message centre with three test devices and talks to it over real loopback HTTP. Requests
 * are built as PDUs, encoded to bytes and posted under the caller's path; answers and pushes are
 * decoded back into PDUs for the tests to inspect. SetUp must have started the centre before any
 * request, because each one connects to the port it reports. SendAB combines these steps into one
 * checked delivery from the first device to the second.
 */
#include "CentreFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The name must be given in lower case, as only the head is lowered. The value is cut from the
// original head, so its own case is kept; a missing header gives an empty string.
std::string HeaderValue(const std::string &head, const std::string &name)
{
    std::string lower = head;
    for (char &ch : lower)
        ch = char(tolower(static_cast<unsigned char>(ch)));
    // The leading line break makes the name match only at the start of a line. The first header is
    // found too, because the status line comes before it.
    size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos)
        return {};
    // Skips the line break (2), the name and the colon (1).
    size_t start = at + 3 + name.size();
    size_t end = head.find("\r\n", start);
    std::string value = head.substr(start, end - start);
    while (!value.empty() && value.front() == ' ')
        value.erase(0, 1);
    return value;
}

}  // namespace

// Makes one blocking request on a new connection. If connecting fails or the answer is not
// HTTP/1.1 with a complete head, the result comes back as it was constructed.
HttpResult HttpCall(uint16_t port, const std::string &method, const std::string &target,
                    const std::string &contentType, const std::string &body)
{
    HttpResult result;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return result;
    }
    // Connection: close makes the server end the connection after its answer, which is how the
    // receive loop below knows that the answer is complete.
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!contentType.empty())
        request += "Content-Type: " + contentType + "\r\n";
    // Sent even when the body is empty, so that the server knows a POST has no more to come.
    if (method == "POST")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    // send may accept only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a
    // connection closed by the server into an error instead of a signal that would kill the test
    // process.
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    std::string answer;
    char buffer[8192];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, size_t(n));
    close(fd);
    size_t headEnd = answer.find("\r\n\r\n");
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos)
        return result;
    // In "HTTP/1.1 200 OK" the code is the three characters from position 9.
    result.status = std::stoi(answer.substr(9, 3));
    // Keeps the line break after the last header, which HeaderValue needs to find where that value
    // ends.
    std::string head = answer.substr(0, headEnd + 2);
    result.contentType = HeaderValue(head, "content-type");
    result.location = HeaderValue(head, "location");
    result.body = answer.substr(headEnd + 4);
    return result;
}

std::string Bytes(const mms::Pdu &pdu)
{
    wsp::Bytes bytes = mms::EncodePdu(pdu);
    return std::string(bytes.begin(), bytes.end());
}

void CentreTest::SetUp()
{
    centre = std::make_unique<mmsc::Centre>(data.Path());
    centre->AddDevice(kA, a.Root());
    centre->AddDevice(std::string(kB) + "/TYPE=PLMN", b.Root());
    centre->AddDevice(kC, c.Root());
    // Devices are added before the start, and the port must be known afterwards because HttpCall
    // connects to it.
    ASSERT_TRUE(centre->Start(0));
    ASSERT_NE(centre->Port(), 0);
}

void CentreTest::TearDown()
{
    // Stopped here, while the data folder and the devices still exist; the fixture's members are
    // destroyed only after TearDown.
    centre->Stop();
}

HttpResult CentreTest::Post(const std::string &caller, const mms::Pdu &pdu)
{
    return PostBytes(caller, Bytes(pdu));
}

HttpResult CentreTest::PostBytes(const std::string &caller, const std::string &bytes, const std::string &contentType)
{
    // An empty caller posts to plain "/mms", so a test can send a request that names nobody.
    std::string target = caller.empty() ? std::string("/mms") : "/mms/" + caller;
    return HttpCall(centre->Port(), "POST", target, contentType, bytes);
}

HttpResult CentreTest::Get(const std::string &location)
{
    return HttpCall(centre->Port(), "GET", location);
}

std::vector<mms::Pdu> CentreTest::TakePushes(const TestDevice &device)
{
    std::vector<mms::Pdu> pushes;
    for (const std::string &body : mmsc_test::TakePushBodies(device))
        pushes.push_back(Decode(body));
    return pushes;
}

mms::Pdu CentreTest::SendRequest(std::vector<std::string> to)
{
    mms::Pdu pdu;
    pdu.messageType = mms::kSendReq;
    // The counter gives each request of a test its own id: S1, S2 and so on.
    pdu.transactionId = "S" + std::to_string(++requestsMade);
    pdu.date = 1714557600;
    pdu.from = mms::FromValue{true, {}};
    for (const std::string &address : to)
        pdu.to.push_back(mms::Utf8Text(address));
    pdu.subject = mms::Utf8Text("Hi there");
    pdu.messageClass = mms::ClassValue{0x80, {}};
    pdu.priority = 0x81;
    pdu.readReport = mms::kYes;
    pdu.applicId = "app.one";
    pdu.contentType = wsp::ParseContentType("application/vnd.wap.multipart.mixed");
    wsp::Encoder body;
    // Named variables, because each entry below is given a pointer into its text and a byte count,
    // 5 and 6 here.
    std::string text = "hello", other = "world!";
    wsp::MultipartEntry one{*wsp::ParseContentType("text/plain"), "<t1>", "t1.txt",
                            {reinterpret_cast<const uint8_t *>(text.data()), text.size()}};
    wsp::MultipartEntry two{*wsp::ParseContentType("text/plain"), "<t2>", "t2.txt",
                            {reinterpret_cast<const uint8_t *>(other.data()), other.size()}};
    wsp::EncodeMultipart(body, {one, two});
    pdu.body = body.Data();
    return pdu;
}

std::string CentreTest::SendAB(bool deliveryReport, mms::Pdu *notification)
{
    mms::Pdu request = SendRequest({std::string(kB) + "/TYPE=PLMN"});
    if (deliveryReport)
        request.deliveryReport = mms::kYes;
    HttpResult answer = Post(kA, request);
    // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
    // value; the helper therefore carries on after a failed check.
    EXPECT_EQ(answer.status, 200);
    mms::Pdu conf = Decode(answer.body);
    EXPECT_EQ(conf.responseStatus, 0x80);
    std::vector<mms::Pdu> pushes = TakePushes(b);
    // Exactly one push is expected, so pushes still waiting on this device from earlier steps must
    // be taken before calling this.
    EXPECT_EQ(pushes.size(), 1u);
    // Without a push the caller's PDU stays as it was; a null pointer means the caller does not
    // want it.
    if (notification && !pushes.empty())
        *notification = pushes.front();
    return conf.messageId.value_or("");
}

std::vector<mmsc::JournalRecord> CentreTest::Journal() const
{
    return mmsc_test::JournalOf(*centre);
}
