// The road a request takes from the profile and the MDN header filter: no
// network involved.
#include <gtest/gtest.h>

#include <string>

#include "MdnHeaders.h"
#include "Road.h"
#include "TransferTestUtil.h"

namespace {

// The url and proxy are compared only when the result is 0; rows that are refused leave them
// empty.
struct CentreCase {
    const char *what;
    std::string mmscUri;
    std::string gateway;
    DWORD port;
    DWORD httpsPort;
    int result;
    std::string url;
    std::string proxy;
};

TEST(RoadTest, CentreAddressAndGatewayFromTheProfile)
{
    const CentreCase cases[] = {
        {"direct", "http://mmsc.example/mms", "", 0, 443, 0, "http://mmsc.example/mms", ""},
        {"gateway and port", "http://mmsc.example/mms", "10.0.0.1", 8080, 443, 0, "http://mmsc.example/mms",
         "http://10.0.0.1:8080"},
        {"gateway without port", "http://mmsc.example/mms", "http://gw.example", 0, 443, 0,
         "http://mmsc.example/mms", "http://gw.example:80"},
        {"https takes the profile's port", "https://mmsc.example/mms", "", 0, 8443, 0,
         "https://mmsc.example:8443/mms", ""},
        {"https keeps its own port", "https://mmsc.example:9443/mms", "", 0, 8443, 0,
         "https://mmsc.example:9443/mms", ""},
        {"http ignores the https port", "http://mmsc.example/mms", "", 0, 8443, 0, "http://mmsc.example/mms", ""},
        {"no scheme is http", "mmsc.example/mms", "", 0, 443, 0, "http://mmsc.example/mms", ""},
        {"no address", "", "", 0, 443, MM1_RESULT_UNREACHABLE, "", ""},
        {"file scheme", "file:///etc/passwd", "", 0, 443, MM1_RESULT_FAILED, "", ""},
        {"ftp scheme", "ftp://mmsc.example/mms", "", 0, 443, MM1_RESULT_FAILED, "", ""},
        {"space in address", "http://mmsc.example/m ms", "", 0, 443, MM1_RESULT_FAILED, "", ""},
        {"socks gateway", "http://mmsc.example/mms", "socks5://gw", 1080, 443, MM1_RESULT_FAILED, "", ""},
        {"gateway with its own port", "http://mmsc.example/mms", "gw:81", 80, 443, MM1_RESULT_FAILED, "", ""},
        {"gateway with user", "http://mmsc.example/mms", "u@gw", 80, 443, MM1_RESULT_FAILED, "", ""},
        {"IPv6 gateway", "http://mmsc.example/mms", "[::1]", 3128, 443, 0, "http://mmsc.example/mms",
         "http://[::1]:3128"},
    };
    for (const CentreCase &c : cases) {
        SCOPED_TRACE(c.what);
        MM1_CONFIG profile = Profile(c.mmscUri, c.gateway, c.port);
        // The https port travels in portOrTimeout; the port given to Profile is the gateway's.
        profile.portOrTimeout = c.httpsPort;
        mm1::Road road;
        ASSERT_EQ(mm1::RoadToCentre(&profile, road), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(road.url, c.url);
        EXPECT_EQ(road.proxy, c.proxy);
    }
}

TEST(RoadTest, ProfileFieldsAreReadWithinTheirBounds)
{
    // Every byte of the address field used, no NUL: the next field is not
    // part of the address.
    MM1_CONFIG profile = Profile("");
    const std::string full = "http://" + std::string(sizeof(profile.mmscUri) - 7, 'a');
    std::memcpy(profile.mmscUri, full.data(), sizeof(profile.mmscUri));
    // A marker that the address itself does not contain. A reader that runs on past the field
    // would carry it into the url.
    profile.reserved388[0] = 'X';
    mm1::Road road;
    ASSERT_EQ(mm1::RoadToCentre(&profile, road), 0);
    // Only the start is compared, so something added after the address, such as a path, does not
    // fail the test.
    EXPECT_EQ(road.url.substr(0, full.size()), full);
    EXPECT_EQ(road.url.find('X'), std::string::npos);
}

TEST(RoadTest, WapOneAndMissingProfileHaveNoRoad)
{
    MM1_CONFIG profile = Profile("http://mmsc.example/mms");
    profile.wap2 = 0;
    mm1::Road road;
    // A profile with wap2 off counts as unreachable, whereas a null profile is a failure. Both
    // functions have to make the same distinction.
    EXPECT_EQ(mm1::RoadToCentre(&profile, road), MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(mm1::RoadToLocation(&profile, "http://mmsc.example/m1", road), MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(mm1::RoadToCentre(nullptr, road), MM1_RESULT_FAILED);
    EXPECT_EQ(mm1::RoadToLocation(nullptr, "http://mmsc.example/m1", road), MM1_RESULT_FAILED);
}

TEST(RoadTest, OnlyPlainHttpLocationsAreFetched)
{
    // Stricter than the centre address: a location without a scheme is refused here, while
    // RoadToCentre takes it as http. The scheme matches in either case. The string of 24 is the 22
    // characters of the address, a NUL and an x, so a check that stopped at the NUL would wrongly
    // accept it.
    const struct {
        std::string location;
        bool fetchable;
    } cases[] = {
        {"http://mmsc.example/m1", true},
        {"HTTPS://mmsc.example/m1?x=1", true},
        {"file:///etc/passwd", false},
        {"file:/etc/passwd", false},
        {"ftp://mmsc.example/m1", false},
        {"mmsc.example/m1", false},
        {"http://mmsc.example/m 1", false},
        {"http://mmsc.example/m1\r\nX: y", false},
        {std::string("http://mmsc.example/m1\0x", 24), false},
        {"http://mmsc.example/\x80", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(mm1::IsFetchable(c.location), c.fetchable);
    }
    MM1_CONFIG profile = Profile("http://mmsc.example/mms", "gw.example", 8080);
    profile.portOrTimeout = 8443;
    mm1::Road road;
    EXPECT_EQ(mm1::RoadToLocation(&profile, "file:///etc/passwd", road), MM1_RESULT_FAILED);
    // A location gets the same treatment as the centre: the profile's https port is added and the
    // gateway becomes the proxy.
    ASSERT_EQ(mm1::RoadToLocation(&profile, "https://mmsc.example/m1", road), 0);
    EXPECT_EQ(road.url, "https://mmsc.example:8443/m1");
    EXPECT_EQ(road.proxy, "http://gw.example:8080");
}

TEST(RoadTest, MdnHeaderNamesAndValuesAreChecked)
{
    // A CR or LF in a value would end the header line and let the rest pass as another header, so
    // such values are refused whole, not trimmed. Names with a space, a colon or a letter outside
    // ASCII fail too. Host and the headers that frame the body are refused whatever the value, in
    // lower case as well.
    const struct {
        std::u16string name;
        std::u16string value;
        const char *line;  // null: not sent
    } cases[] = {
        {u"X-MDN", u"15550001", "X-MDN: 15550001"},
        {u"X-Nvx-MDN", u"+1 555 0001", "X-Nvx-MDN: +1 555 0001"},
        {u"X-MDN", u"1555\r\nX-Injected: 1", nullptr},
        {u"X-MDN", u"1555\n", nullptr},
        {u"X-MDN", u"1555\x01", nullptr},
        {u"X-MDN", u"caf\u00e9", nullptr},
        {u"X-MDN", u"", nullptr},
        {u"X MDN", u"1555", nullptr},
        {u"X-MDN:", u"1555", nullptr},
        {u"X-\u00dcDN", u"1555", nullptr},
        {u"", u"1555", nullptr},
        {u"Host", u"evil.example", nullptr},
        {u"content-length", u"0", nullptr},
        {u"Transfer-Encoding", u"chunked", nullptr},
    };
    for (const auto &c : cases) {
        const auto line = mm1::MdnHeaderLine(c.name, c.value);
        SCOPED_TRACE(c.line ? c.line : "(refused)");
        // Stops here on a mismatch, so the optional is not dereferenced below when it is empty.
        ASSERT_EQ(line.has_value(), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(*line, c.line);
        }
    }
}

}  // namespace
