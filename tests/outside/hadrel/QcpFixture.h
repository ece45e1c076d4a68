// QCP files made byte by byte: a RIFF "QLCM" header, a 150-byte "fmt "
// chunk naming a codec by GUID, an optional "vrat" chunk and a "data" chunk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class QcpCodec { Qcelp1, Qcelp2, Evrc, Smv, Unknown };

struct QcpDesc {
    QcpCodec codec = QcpCodec::Evrc;
    uint16_t packetSize = 23;
    std::optional<uint32_t> vratPackets;  // a "vrat" chunk with this count
    uint32_t dataBytes = 23 * 50;
    std::string extraChunk;  // a whole chunk placed before "fmt ", when given
};

std::string MakeQcp(const QcpDesc &desc);
// A chunk: tag, little-endian size, body, and a pad byte for an odd body.
std::string RiffChunk(const char *tag, const std::string &body);
