// The RIFF "QLCM" layout of a QCP file: which codec its "fmt " chunk names
// and how many packets it holds. Every chunk must lie inside the RIFF body,
// and the RIFF body inside the file.
#pragma once

#include <cstdint>

namespace hadrel {

class QcpStream;

struct QcpInfo {
    uint32_t codec;        // HADREL_CODEC_*
    uint32_t packetCount;  // small enough that its duration fits 32 bits
};

// HADREL_OK, or HADREL_E_READ / HADREL_E_FORMAT.
int ParseQcp(QcpStream &stream, QcpInfo *info);

}  // namespace hadrel
