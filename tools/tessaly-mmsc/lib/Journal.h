// The writer of the centre's journal (format in Mmsc.h): records appended
// in order and flushed one by one, so a reader sees every finished record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mmsc {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class Journal {
public:
    ~Journal();

    // Opens (or continues) the journal; request numbers go on from the
    // last one it holds.
    bool Open(const std::string &path);
    void Close();

    // Returns the request's number.
    uint64_t Request(const std::string &method, const std::string &target, const HeaderList &headers,
                     const std::string &body);
    void Answer(uint64_t number, int status, bool closed, const std::string &contentType, const std::string &body);
    void Push(uint64_t number, const std::string &address, const std::string &push);
    // Request number repeats the accepted request of.
    void Repeat(uint64_t number, uint64_t of);

private:
    void Body(const std::string &body);
    void Line(const std::string &line);

    std::mutex m_lock;
    FILE *m_file = nullptr;
    uint64_t m_last = 0;
};

}  // namespace mmsc
