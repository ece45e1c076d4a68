// A local MMS centre on the loopback interface: it takes m-send-req and
// m-forward-req from devices, notifies each recipient's device by WAP push,
// serves the retrieves, takes notification answers, acknowledgements and
// read reports, and relays delivery and read reports to the sender's
// device. Messages and the state of each recipient live in SQLite in the
// data folder, so they survive a restart.
//
// Who calls is told by the path: a device's MMSC URI is
// http://127.0.0.1:PORT/mms/ADDRESS (plain /mms: an unknown sender). The
// centre serves origin-form and absolute-form requests alike, so it can
// also stand as a profile's HTTP proxy.
//
// The journal (DATA/journal) keeps every request, answer and push in the
// order they happened. It is a text frame around raw bytes:
//
//   tessaly-mmsc journal 1
//   request <n> <method> <target as received>
//   header <name>: <value>          (one line per request header)
//   body <length>
//   <length raw octets>
//   answer <n> <HTTP status, or "closed" when the connection was cut>
//   header Content-Type: <type>     (when the answer has one)
//   body <length>
//   <length raw octets>
//   push <n> <recipient address>
//   body <length>
//   <length raw octets: the WSP push as spooled>
//   repeat <n> <m>                  (request n repeats the accepted request m;
//                                    no header or body lines follow)
//
// Every body's octets are followed by one "\n". <n> numbers requests; an
// answer carries its request's number (answers of concurrent requests may
// interleave), a push the number of the request that caused it. A repeat is
// written before the answer of its request.
//
// An m-send-req or m-forward-req whose caller and Transaction-ID equal those
// of a request accepted in the last 24 hours is a repeat of it: a device that
// lost the answer sends the same request again. It gets the accepted
// request's confirmation again, with the same Message-ID, and nothing is
// stored, notified or delivered a second time.
// ReadJournal() reads it back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mmsc {

// The kinds of request a fault may be aimed at.
enum class RequestKind {
    Any,
    Send,         // m-send-req
    Retrieve,     // a GET of a content location
    NotifyResp,   // m-notifyresp-ind
    Acknowledge,  // m-acknowledge-ind
    ReadReport,   // m-read-rec-ind
    Forward,      // m-forward-req
};

// What the centre does instead of serving a request.
struct Fault {
    enum class Action {
        HttpStatus,  // answer httpStatus with an empty body (3xx with a Location)
        PduStatus,   // m-send-conf/m-forward-conf with Response-Status, or
                     // m-retrieve-conf with Retrieve-Status, status and text
        Bytes,       // 200 with body as given, of contentType
        Stall,       // wait stallMs, then serve the request as usual
        StallAnswer, // serve the request as usual, then wait stallMs before answering
        Close,       // close the connection without an answer
    };
    Action action = Action::HttpStatus;
    int httpStatus = 500;
    uint8_t status = 0;
    std::string text;
    std::string body;
    std::string contentType = "application/vnd.wap.mms-message";
    int stallMs = 0;
};

struct JournalRecord {
    enum class Kind { Request, Answer, Push, Repeat };
    Kind kind = Kind::Request;
    uint64_t number = 0;
    uint64_t repeatOf = 0;  // repeat: the accepted request it repeats
    std::string method;   // request
    std::string target;   // request
    int status = 0;       // answer; 0 when closed
    bool closed = false;  // answer
    std::string address;  // push
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The header's value (names compared without case), none when absent.
    std::optional<std::string> Header(const std::string &name) const;
};

// The records of a journal file; none when it cannot be read or is not a
// well-formed journal.
std::optional<std::vector<JournalRecord>> ReadJournal(const std::string &path);

class CentreImpl;

class Centre {
public:
    // dataFolder must exist; the database and journal are made in it.
    explicit Centre(std::string dataFolder);
    ~Centre();
    Centre(const Centre &) = delete;
    Centre &operator=(const Centre &) = delete;

    // Listens on 127.0.0.1:port (0: any free port). False when the data
    // folder's database cannot be opened or the port cannot be bound.
    bool Start(uint16_t port = 0);
    // Ends serving; waits for running requests (stalls end early).
    void Stop();

    uint16_t Port() const;
    // "http://127.0.0.1:PORT/mms", and the MMSC URI of one device.
    std::string Url() const;
    std::string DeviceUrl(const std::string &address) const;
    std::string JournalPath() const;

    // The device folder (platform device root) that receives the pushes of
    // an address ("+15550002", "+15550002/TYPE=PLMN" and the like are one).
    void AddDevice(const std::string &address, const std::string &deviceRoot);

    // The next count requests of the kind get the fault instead of their
    // usual answer. Faults are taken in the order they were added.
    void AddFault(RequestKind kind, int count, const Fault &fault);
    void ClearFaults();

    // One line per request, without the newline:
    // "<UTC time> <method> <target> <PDU type or -> -> <status>[ <answer's PDU type>][ repeat]".
    void SetLog(std::function<void(const std::string &line)> log);

private:
    std::unique_ptr<CentreImpl> m_impl;
};

}  // namespace mmsc
