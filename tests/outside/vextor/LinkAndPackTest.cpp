// Links raised by taps and keys, packing, and what a drawing may not reach.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "VextorTestSupport.h"

namespace vt {
namespace {

// Two links side by side on a 200x100 drawing: "first" over x 0..50,
// "second" over x 100..150.
const std::string kLinks = std::string(kHeader) +
                           "width=\"200\" height=\"100\">"
                           "<a xlink:href=\"http://example.com/first\"><rect width=\"50\" height=\"50\" fill=\"red\"/></a>"
                           "<a href=\"#second\"><rect x=\"100\" width=\"50\" height=\"50\" fill=\"blue\"/></a>"
                           "</svg>";

// The callback is a plain function and cannot capture anything, so the object that collects the
// events travels in the view field of the context.
struct Events {
    std::vector<std::pair<int, std::u16string>> raised;

    // The code argument carries a pointer to the link's target as zero-terminated UTF-16 text. The
    // text is copied at once, so the record does not depend on how long the library keeps it.
    static int Record(VX_CALLBACK_CONTEXT *context, int kind, WPARAM code)
    {
        auto *self = static_cast<Events *>(context->view);
        self->raised.push_back({kind, reinterpret_cast<const char16_t *>(code)});
        return 1;
    }
};

// The frame has the same size as the drawing, so until a test pans or zooms, a position in the
// frame is also a position in the drawing.
class LinkTest : public VextorTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the lines below need its library and player. If
        // one of the ASSERTs here fails, the test body is not run.
        VextorTest::SetUp();
        context.view = &events;
        ASSERT_NE(library->OpenFile(player, Place("links.svg", kLinks).c_str()), nullptr);
        ASSERT_EQ(library->SetCallback(player, VX_EVENT_LINK, Events::Record, &context), 0);
        ASSERT_EQ(library->SetDisplayParam(player, frame.Display()), 0);
        ASSERT_EQ(library->Play(player), 0);
    }

    // Row 20 lies inside both rectangles, which are 50 high, so only the two x values decide which
    // link is hit.
    void Tap(int downX, int upX)
    {
        EXPECT_EQ(library->SetEvent(player, WM_LBUTTONDOWN, downX, 20), 0);
        EXPECT_EQ(library->SetEvent(player, WM_LBUTTONUP, upX, 20), 0);
    }

    void Key(int key) { EXPECT_EQ(library->SetEvent(player, WM_KEYDOWN, key, 0), 0); }

    Frame frame{200, 100};
    Events events;
    VX_CALLBACK_CONTEXT context{};
};

// A link is raised only when button down and button up fall on the same link. Moving from 10 to 20
// stays within the first and from 120 to 140 within the second, so five taps leave two events.
TEST_F(LinkTest, ATapOnOneLinkRaisesItsTarget)
{
    Tap(10, 20);
    Tap(120, 140);
    Tap(10, 120);   // down and up over different links
    Tap(70, 70);    // between them
    Tap(180, 180);  // beside both
    ASSERT_EQ(events.raised.size(), 2u);
    EXPECT_EQ(events.raised[0], (std::pair<int, std::u16string>{2, u"http://example.com/first"}));
    EXPECT_EQ(events.raised[1], (std::pair<int, std::u16string>{2, u"#second"}));
}

TEST_F(LinkTest, KeysMoveTheFocusAndReturnActivatesIt)
{
    Key(VX_KEY_ACTIVATE);  // nothing focused yet
    // The first rectangle ends at column 49, so column 50 is just outside it, where the focus
    // frame will be drawn.
    EXPECT_TRUE(frame.IsWhite(50, 10));
    Key(VX_KEY_NEXT);
    // The focused link is framed.
    EXPECT_EQ(frame.Pixel(50, 10), (std::vector<int>{0x40, 0x40, 0x40}));
    // Column 99 is just left of the second link, and stays white because only one link is framed
    // at a time.
    EXPECT_TRUE(frame.IsWhite(99, 10));
    Key(VX_KEY_ACTIVATE);
    Key(VX_KEY_DOWN);
    Key(VX_KEY_ACTIVATE);
    Key(VX_KEY_DOWN);  // wraps to the first
    Key(VX_KEY_ACTIVATE);
    // The focus is on the first link here, so going back wraps round to the second. Five
    // activations leave four targets, since the one without a focus raised nothing.
    Key(VX_KEY_PREVIOUS);
    Key(VX_KEY_ACTIVATE);
    std::vector<std::u16string> targets;
    for (const auto &e : events.raised)
        targets.push_back(e.second);
    EXPECT_EQ(targets, (std::vector<std::u16string>{u"http://example.com/first", u"#second",
                                                    u"http://example.com/first", u"#second"}));
}

TEST_F(LinkTest, LinksFollowThePan)
{
    // The first link now covers columns 60 to 110. A tap at 70 meets what was drawn at 10, while
    // 70 itself lay between the links before the pan.
    ASSERT_EQ(library->Pan(player, 60, 0), 0);
    Tap(10, 10);  // the first link has moved away
    Tap(70, 70);
    ASSERT_EQ(events.raised.size(), 1u);
    EXPECT_EQ(events.raised[0].second, u"http://example.com/first");
}

TEST_F(LinkTest, LinksFollowTheZoom)
{
    // Twice the size about the top left corner: the first link reaches to 100.
    ASSERT_EQ(library->ZoomByPoint(player, 0, 0, 2), 0);
    // Both columns were beyond the first link at its normal size, where it ended at 50, so a hit
    // proves that the zoom was taken into account.
    Tap(70, 90);
    Tap(110, 110);  // past it
    ASSERT_EQ(events.raised.size(), 1u);
    EXPECT_EQ(events.raised[0].second, u"http://example.com/first");
}

// Read as binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string.
std::string Slurp(const std::string &hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Zero means that the command ran and succeeded; a tool that is not installed gives another value.
int Shell(const std::string &command) { return std::system(command.c_str()); }

using PackTest = VextorTest;

// The source is Latin-1 with an entity for the colour, comments, a DOCTYPE and a stylesheet line.
// Packing must turn the byte E9 into the UTF-8 pair C3 A9, put "red" in place of the entity and
// drop the rest, but keep the animation.
TEST_F(PackTest, WritesCleanUtf8ThatRendersTheSame)
{
    const std::string drawing =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" "
        "[<!ENTITY colour \"red\">]>\n"
        "<?xml-stylesheet href=\"style.css\"?>\n"
        "<!-- made by hand -->\n" +
        std::string(kHeader) +
        "width=\"40\" height=\"30\"><!-- inside --><title>Caf\xE9</title><text y=\"28\">Caf\xE9</text>"
        "<rect width=\"20\" height=\"20\" fill=\"&colour;\"><animate attributeName=\"x\" to=\"20\" dur=\"1s\"/>"
        "</rect></svg>\n";
    std::u16string source = Place("in.svg", drawing);
    VX_FILE file = library->OpenFile(player, source.c_str());
    ASSERT_NE(file, nullptr);
    // SelectFile answers 1 on success, unlike the calls around it, which answer 0.
    ASSERT_EQ(library->SelectFile(player, file), 1);
    // The test never creates this folder, and Pack has to fail and not make it.
    ASSERT_EQ(library->Pack(player, u"\\My Documents\\out\\packed.svg", u"\\My Documents\\out", 7, 1), -1);
    ASSERT_EQ(library->Pack(player, u"\\My Documents\\packed.svg", u"\\My Documents", 7, 1), 0);

    std::string host = device.Host("My Documents/packed.svg");
    std::string packed = Slurp(host);
    EXPECT_EQ(packed.find("<!--"), std::string::npos);
    EXPECT_EQ(packed.find("DOCTYPE"), std::string::npos);
    EXPECT_EQ(packed.find("xml-stylesheet"), std::string::npos);
    // These searches must find something, so an empty or missing file cannot pass on the strength
    // of the three absences above.
    EXPECT_NE(packed.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(packed.find("Caf\xC3\xA9"), std::string::npos);
    EXPECT_NE(packed.find("fill=\"red\""), std::string::npos);
    EXPECT_NE(packed.find("<animate"), std::string::npos);
    // The file only has to be well formed: --noout prints nothing and --nonet keeps the checker
    // off the network. The quotes are needed for the space in the folder name.
    EXPECT_EQ(Shell("xmllint --noout --nonet '" + host + "' 2>/dev/null"), 0);

    Frame original(40, 30), copy(40, 30);
    ASSERT_EQ(library->GetFirstFrame(player, source.c_str(), original.Display()), 0);
    ASSERT_EQ(library->GetFirstFrame(player, u"\\My Documents\\packed.svg", copy.Display()), 0);
    // Shows that the drawing really was rendered; otherwise two blank frames would count as equal.
    EXPECT_TRUE(original.IsRed(5, 5));
    EXPECT_EQ(original.Bytes(), copy.Bytes());
}

// A listening socket on the loopback that tells whether anyone connected.
class Listener {
public:
    // The port is left at zero, so the system picks a free one and getsockname tells which. If any
    // step fails m_port stays 0, which the test checks before going on.
    Listener() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) == 0 && listen(m_socket, 4) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_socket); }
    int Port() const { return m_port; }
    // The system completes connections while the socket listens, even if nobody accepts them, so
    // one look at the end finds an earlier contact. The socket does not block, so accept fails at
    // once when none is waiting. Each call takes one connection off the queue.
    bool Contacted() const
    {
        int peer = accept(m_socket, nullptr, nullptr);
        if (peer < 0)
            return false;
        close(peer);
        return true;
    }

private:
    int m_socket;
    int m_port = 0;
};

using SafetyTest = VextorTest;

// The drawing tries every road at once: entities naming a file and an address, images naming both,
// and an animation that sets an image's source to a file only while playing.
TEST_F(SafetyTest, ADrawingReadsNoOtherFileAndReachesNoNetwork)
{
    Listener listener;
    ASSERT_NE(listener.Port(), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(listener.Port());
    // A red picture on the host that the drawing names as a file.
    std::string red = device.Root() + "/red.svg";
    std::ofstream(red) << kHeader << "width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    std::string secret = device.Root() + "/secret.txt";
    std::ofstream(secret) << "TOPSECRET";
    const std::string drawing = "<!DOCTYPE svg [<!ENTITY leak SYSTEM \"file://" + secret +
                                "\"><!ENTITY remote SYSTEM \"" + url + "/entity\">]>" + kHeader +
                                "width=\"40\" height=\"20\"><text x=\"0\" y=\"15\">&leak;&remote;</text>"
                                "<image width=\"20\" height=\"20\" xlink:href=\"file://" +
                                red + "\"/><image x=\"20\" width=\"20\" height=\"20\" href=\"" + url +
                                "/red.svg\"/><image y=\"0\" width=\"40\" height=\"20\"><set attributeName=\"xlink:href\" to=\"file://" +
                                red + "\"/></image></svg>";
    VX_FILE file = library->OpenFile(player, Place("unsafe.svg", drawing).c_str());
    ASSERT_NE(file, nullptr);
    Frame frame(40, 20);
    ASSERT_EQ(library->GetFirstFrame(player, u"\\My Documents\\unsafe.svg", frame.Display()), 0);
    // Row 5 crosses all three images, which together cover columns 0 to 39, so a picture loaded by
    // any of them would show as red.
    for (LONG x = 0; x < 40; x++)
        EXPECT_FALSE(frame.IsRed(x, 5)) << x;
    // Packing writes entities out as text, so it could carry the contents of the file even if the
    // rendered frame showed nothing.
    ASSERT_EQ(library->Pack(player, u"\\My Documents\\packed.svg", u"\\My Documents", 7, 1), 0);
    std::string packed = device.ReadFile("My Documents/packed.svg");
    EXPECT_EQ(packed.find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(packed.find("ENTITY"), std::string::npos);
    // Asked last, so that it covers opening, rendering and packing together.
    EXPECT_FALSE(listener.Contacted());
}

}  // namespace
}  // namespace vt
