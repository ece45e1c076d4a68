// A stream of the caller's C runtime, read only through the operations the
// caller handed over, and closed with the reader.
#pragma once

#include <cstdint>

#include "hadrel/Hadrel.h"

namespace hadrel {

class QcpStream {
public:
    QcpStream(const HADREL_FILE_OPS &ops, CRT_FILE *file) : m_ops(ops), m_file(file) {}
    ~QcpStream() { m_ops.close(m_file); }
    QcpStream(const QcpStream &) = delete;
    QcpStream &operator=(const QcpStream &) = delete;

    // Whether the stream's size could be learnt (seek to the end, tell).
    bool Size(uint64_t *size);
    // Whether exactly `count` bytes were read at `offset`.
    bool ReadAt(uint64_t offset, void *buffer, size_t count);

private:
    HADREL_FILE_OPS m_ops;
    CRT_FILE *m_file;
};

}  // namespace hadrel
