/*
 * Checks the RIFF header against the real file size, then walks the chunk headers once and records
 * where the known chunks lie, reading no bodies yet. Only afterwards are the format fields and the
 * packet count read, so the chunks may come in any order. Offsets are absolute file positions held
 * in 64 bits, and each step passes its error code straight up.
 */
#include "QcpParser.h"

#include <cstring>
#include <optional>

#include "QcpStream.h"

namespace hadrel {

namespace {

constexpr uint64_t kRiffHeaderSize = 12;
constexpr uint64_t kChunkHeaderSize = 8;
// major and minor version, codec GUID, codec version, 80-byte name, average
// bit rate, packet size, block size, sampling rate, sample size, rate count,
// eight rate-map pairs, five reserved words.
constexpr uint32_t kFmtSize = 150;
constexpr size_t kFmtGuidOffset = 2;
// 2 version bytes + 16 of GUID + 2 of codec version + 80 of name + 2 of bit rate = 102.
constexpr size_t kFmtPacketSizeOffset = 102;
constexpr uint32_t kVratSize = 8;

// GUIDs as they lie in the file: first three fields little-endian.
struct CodecGuid {
    uint8_t bytes[16];
    uint32_t codec;
};
constexpr CodecGuid kCodecGuids[] = {
    // 5E7F6D41-B115-11D0-BA91-00805FB4B97E
    {{0x41, 0x6D, 0x7F, 0x5E, 0x15, 0xB1, 0xD0, 0x11, 0xBA, 0x91, 0x00, 0x80, 0x5F, 0xB4, 0xB9, 0x7E},
     HADREL_CODEC_QCELP},
    // 5E7F6D42-B115-11D0-BA91-00805FB4B97E
    {{0x42, 0x6D, 0x7F, 0x5E, 0x15, 0xB1, 0xD0, 0x11, 0xBA, 0x91, 0x00, 0x80, 0x5F, 0xB4, 0xB9, 0x7E},
     HADREL_CODEC_QCELP},
    // E689D48D-9076-46B5-91EF-736A5100CEB4
    {{0x8D, 0xD4, 0x89, 0xE6, 0x76, 0x90, 0xB5, 0x46, 0x91, 0xEF, 0x73, 0x6A, 0x51, 0x00, 0xCE, 0xB4},
     HADREL_CODEC_EVRC},
    // 8D7C2B75-A797-ED49-985E-D53C8CC75F84
    {{0x75, 0x2B, 0x7C, 0x8D, 0x97, 0xA7, 0x49, 0xED, 0x98, 0x5E, 0xD5, 0x3C, 0x8C, 0xC7, 0x5F, 0x84},
     HADREL_CODEC_SMV},
};

uint32_t Le32(const uint8_t *p)
{
    // The top byte is cast before its shift because a promoted int would run into the sign bit for
    // values of 0x80 and up.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsTag(const uint8_t *p, const char *tag) { return std::memcmp(p, tag, 4) == 0; }

std::optional<uint32_t> CodecOfGuid(const uint8_t *guid)
{
    for (const CodecGuid &known : kCodecGuids) {
        if (std::memcmp(known.bytes, guid, sizeof known.bytes) == 0)
            return known.codec;
    }
    return std::nullopt;
}

// The body is the absolute offset just past the 8-byte header; the size is as stored, without the
// padding byte.
struct Chunk {
    uint64_t body;
    uint32_t size;
};

// What the chunk walk found; the first chunk of each kind counts.
struct ChunkMap {
    std::optional<Chunk> fmt;
    std::optional<Chunk> vrat;
    std::optional<Chunk> data;
};

void Remember(std::optional<Chunk> *slot, const Chunk &chunk)
{
    if (!*slot)
        *slot = chunk;
}

int WalkChunks(QcpStream &stream, uint64_t riffEnd, ChunkMap *map)
{
    uint64_t pos = kRiffHeaderSize;
    // Fewer than 8 bytes left over at the end cannot hold a header and are ignored. Each round
    // advances by at least 8, so the walk ends even on zero-sized chunks.
    while (pos + kChunkHeaderSize <= riffEnd) {
        uint8_t header[kChunkHeaderSize];
        if (!stream.ReadAt(pos, header, sizeof header))
            return HADREL_E_READ;
        Chunk chunk{pos + kChunkHeaderSize, Le32(header + 4)};
        // The sum is 64-bit, so a stored size of 0xFFFFFFFF cannot wrap round and pass. A 150-byte
        // chunk at 12 has its body at 20 and the next header at 170.
        if (chunk.body + chunk.size > riffEnd)
            return HADREL_E_FORMAT;
        if (IsTag(header, "fmt "))
            Remember(&map->fmt, chunk);
        else if (IsTag(header, "vrat"))
            Remember(&map->vrat, chunk);
        else if (IsTag(header, "data"))
            Remember(&map->data, chunk);
        // RIFF bodies are padded to an even length.
        pos = chunk.body + chunk.size + (chunk.size & 1u);
    }
    return HADREL_OK;
}

int ReadFormat(QcpStream &stream, const Chunk &fmt, uint32_t *codec, uint16_t *packetSize)
{
    // A longer chunk is accepted; only its first 150 bytes are read.
    if (fmt.size < kFmtSize)
        return HADREL_E_FORMAT;
    uint8_t body[kFmtSize];
    if (!stream.ReadAt(fmt.body, body, sizeof body))
        return HADREL_E_READ;
    std::optional<uint32_t> known = CodecOfGuid(body + kFmtGuidOffset);
    if (!known)
        return HADREL_E_FORMAT;
    *codec = *known;
    *packetSize = Le16(body + kFmtPacketSizeOffset);
    return HADREL_OK;
}

// The "vrat" chunk's second word is the file's size in packets.
int CountFromVrat(QcpStream &stream, const Chunk &vrat, uint32_t *count)
{
    if (vrat.size < kVratSize)
        return HADREL_E_FORMAT;
    uint8_t body[kVratSize];
    if (!stream.ReadAt(vrat.body, body, sizeof body))
        return HADREL_E_READ;
    *count = Le32(body + 4);
    return HADREL_OK;
}

int CountPackets(QcpStream &stream, const ChunkMap &map, uint16_t packetSize, uint32_t *count)
{
    // A "vrat" chunk takes precedence even when it is too short: that is an error, with no
    // fallback to the data size.
    if (map.vrat)
        return CountFromVrat(stream, *map.vrat, count);
    // Zero is refused here because the size divides below. A trailing partial packet is not
    // counted: 1000 bytes at 35 a packet give 28.
    if (!map.data || packetSize == 0)
        return HADREL_E_FORMAT;
    *count = map.data->size / packetSize;
    return HADREL_OK;
}

}  // namespace

int ParseQcp(QcpStream &stream, QcpInfo *info)
{
    uint64_t fileSize = 0;
    uint8_t riff[kRiffHeaderSize];
    if (!stream.Size(&fileSize))
        return HADREL_E_READ;
    if (fileSize < kRiffHeaderSize)
        return HADREL_E_FORMAT;
    if (!stream.ReadAt(0, riff, sizeof riff))
        return HADREL_E_READ;
    if (!IsTag(riff, "RIFF") || !IsTag(riff + 8, "QLCM"))
        return HADREL_E_FORMAT;
    // The stored size leaves out the tag and itself, hence the 8. Bytes after the RIFF body are
    // tolerated and never walked.
    uint64_t riffEnd = kChunkHeaderSize + Le32(riff + 4);
    if (riffEnd > fileSize)
        return HADREL_E_FORMAT;

    ChunkMap map;
    int result = WalkChunks(stream, riffEnd, &map);
    if (result != HADREL_OK)
        return result;
    if (!map.fmt)
        return HADREL_E_FORMAT;
    uint16_t packetSize = 0;
    // Writes the codec straight into the caller's record, so a later failure can leave it partly
    // filled.
    result = ReadFormat(stream, *map.fmt, &info->codec, &packetSize);
    if (result != HADREL_OK)
        return result;
    result = CountPackets(stream, map, packetSize, &info->packetCount);
    if (result != HADREL_OK)
        return result;
    // The duration must fit its 32-bit word.
    if (info->packetCount > UINT32_MAX / HADREL_PACKET_MS)
        return HADREL_E_FORMAT;
    return HADREL_OK;
}

}  // namespace hadrel
