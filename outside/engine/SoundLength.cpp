/*
 * Computes sound lengths from the raw bytes without decoding any audio. The AMR path steps from
 * frame header to frame header and counts them. The MIDI path scans each track chunk for its last
 * tick and tempo changes, merges these over the tracks and converts ticks to milliseconds. Both
 * return -1 as soon as the structure does not hold, rather than a partial length.
 */
#include "SoundLength.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kAmrNbMagic = "#!AMR\n";
constexpr std::string_view kAmrWbMagic = "#!AMR-WB\n";
constexpr int64_t kAmrFrameMs = 20;

// Speech bytes after the table-of-contents byte, by frame type; -1 marks the
// reserved types, which no valid file holds.
constexpr int kAmrNbFrameBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, -1, -1, -1, 0};
constexpr int kAmrWbFrameBytes[16] = {17, 23, 32, 36, 40, 46, 50, 58, 60, 5, -1, -1, -1, -1, 0, 0};

constexpr int64_t kDefaultTempo = 500000;   // microseconds a quarter note

// A bounds-checked reader over the file's bytes.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    size_t Position() const { return m_pos; }
    std::optional<uint32_t> Byte() {
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        return static_cast<uint8_t>(m_bytes[m_pos++]);
    }
    // Reads all count bytes or none. The bytes 01 E0 give 480. The value is 32 bits wide, so count
    // must not exceed 4.
    std::optional<uint32_t> BigEndian(int count) {
        if (m_bytes.size() - m_pos < static_cast<size_t>(count) || m_pos > m_bytes.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | static_cast<uint8_t>(m_bytes[m_pos++]);
        return value;
    }
    // MIDI's variable-length quantity: at most four bytes.
    std::optional<uint32_t> VarLength() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            auto b = Byte();
            if (!b)
                return std::nullopt;
            // Each byte adds seven bits, high ones first, and its top bit says another follows: 81
            // 48 gives 1 * 128 + 72 = 200.
            value = (value << 7) | (*b & 0x7F);
            if (!(*b & 0x80))
                return value;
        }
        return std::nullopt;
    }
    bool Skip(uint32_t count) {
        if (m_bytes.size() - m_pos < count)
            return false;
        m_pos += count;
        return true;
    }
    // Returns fewer bytes than asked when the data runs out, so callers compare the size to notice
    // a truncated chunk or event.
    std::string_view Take(uint32_t count) {
        std::string_view part = m_bytes.substr(m_pos, count);
        m_pos += part.size();
        return part;
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

struct TrackScan {
    uint64_t endTick = 0;
    std::vector<TempoChange> tempos;
};

// Bytes of a channel message's data after its status byte.
int ChannelDataBytes(uint32_t status) {
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two. The low four bits are the channel and do not matter here.
    uint32_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Walks one track's events, adding up delta times. False on a cut-off event or on data with no
// status to apply to; the caller then rejects the whole file.
bool ScanTrack(std::string_view body, TrackScan *scan) {
    Reader r(body);
    uint64_t tick = 0;
    uint32_t running = 0;
    while (!r.AtEnd()) {
        auto delta = r.VarLength();
        auto first = delta ? r.Byte() : std::nullopt;
        if (!first)
            return false;
        // Added before the event is examined, so a tempo change is stamped with its own tick and
        // the end-of-track event's delta counts towards the length.
        tick += *delta;
        uint32_t status = *first;
        if (status == 0xFF) {
            auto type = r.Byte();
            auto length = type ? r.VarLength() : std::nullopt;
            if (!length)
                return false;
            std::string_view data = r.Take(*length);
            if (data.size() != *length)
                return false;
            if (*type == 0x51 && data.size() == 3) {
                // Three bytes, high one first, in microseconds a quarter note: 07 A1 20 is 500000,
                // or 120 beats a minute.
                uint32_t tempo = (static_cast<uint8_t>(data[0]) << 16) | (static_cast<uint8_t>(data[1]) << 8) |
                                 static_cast<uint8_t>(data[2]);
                scan->tempos.push_back({tick, tempo});
            }
            if (*type == 0x2F)
                break;
            continue;
        }
        // System exclusive data has its length in front and makes no difference to timing, so it
        // is stepped over.
        if (status == 0xF0 || status == 0xF7) {
            auto length = r.VarLength();
            if (!length || !r.Skip(*length))
                return false;
            continue;
        }
        int dataBytes;
        if (status & 0x80) {
            running = status;
            dataBytes = ChannelDataBytes(status);
        } else {
            // Running status: this byte is already the first data byte.
            if (!running)
                return false;
            // After a note-on (0x90) one more byte is left to skip; after a program change (0xC0)
            // none is.
            dataBytes = ChannelDataBytes(running) - 1;
        }
        if (!r.Skip(dataBytes))
            return false;
    }
    scan->endTick = tick;
    return true;
}

// Adds up the time of each stretch of constant tempo. At 480 ticks a quarter and an end tick of
// 1920, a change to 250000 at tick 960 gives 960 * 500000 / 480 = 1000000 and 960 * 250000 / 480 =
// 500000 microseconds, so 1500 ms.
int64_t TicksToMs(uint64_t endTick, std::vector<TempoChange> tempos, uint32_t ticksPerQuarter) {
    // Tempos arrive track by track and need ordering by tick. Stability keeps changes on the same
    // tick in file order: the earlier one spans no ticks and the last one holds.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
    double micros = 0;
    uint64_t tick = 0;
    double tempo = kDefaultTempo;
    for (const TempoChange &change : tempos) {
        // A change at or after the end affects nothing, and would make the unsigned subtraction
        // after the loop wrap.
        if (change.tick >= endTick)
            break;
        micros += static_cast<double>(change.tick - tick) * tempo / ticksPerQuarter;
        tick = change.tick;
        tempo = change.microsPerQuarter;
    }
    micros += static_cast<double>(endTick - tick) * tempo / ticksPerQuarter;
    return static_cast<int64_t>(micros / 1000.0 + 0.5);
}

}  // namespace

bool Amr_HasMagic(std::string_view head) {
    return head.starts_with(kAmrNbMagic) || head.starts_with(kAmrWbMagic);
}

int64_t Amr_DurationMs(std::string_view bytes) {
    bool wide = bytes.starts_with(kAmrWbMagic);
    if (!wide && !bytes.starts_with(kAmrNbMagic))
        return -1;
    const int *sizes = wide ? kAmrWbFrameBytes : kAmrNbFrameBytes;
    size_t pos = wide ? kAmrWbMagic.size() : kAmrNbMagic.size();
    int64_t frames = 0;
    while (pos < bytes.size()) {
        // The frame type is in bits 3 to 6 of the header byte. In AMR-NB 0x3C gives type 7, so 31
        // speech bytes follow and the next frame starts 32 bytes on.
        int size = sizes[(static_cast<uint8_t>(bytes[pos]) >> 3) & 0x0F];
        // The subtraction cannot wrap, as the loop condition guarantees that the header byte is
        // there.
        if (size < 0 || bytes.size() - pos - 1 < static_cast<size_t>(size))
            return -1;
        pos += 1 + size;
        ++frames;
    }
    return frames * kAmrFrameMs;
}

bool Midi_HasMagic(std::string_view head) {
    return head.starts_with("MThd");
}

int64_t Midi_DurationMs(std::string_view bytes) {
    Reader r(bytes);
    auto magic = r.BigEndian(4);
    auto headerLength = r.BigEndian(4);
    if (!magic || *magic != 0x4D546864 || !headerLength || *headerLength < 6)
        return -1;
    auto format = r.BigEndian(2);
    auto tracks = r.BigEndian(2);
    auto division = r.BigEndian(2);
    // A header longer than the six bytes read is allowed; the rest is skipped so that the first
    // chunk is found where it starts.
    if (!division || *division == 0 || !r.Skip(*headerLength - 6))
        return -1;
    if (!format || *format > 2)
        return -1;
    TrackScan all;
    uint32_t seen = 0;
    // Ends at the announced number of tracks or at the end of the data, so a file with fewer
    // tracks than announced is still timed, provided it has one.
    while (seen < *tracks && !r.AtEnd()) {
        auto id = r.BigEndian(4);
        auto length = r.BigEndian(4);
        if (!length)
            return -1;
        std::string_view body = r.Take(*length);
        if (body.size() != *length)
            return -1;
        // Chunks of other kinds are skipped, as readers must.
        if (*id != 0x4D54726B)
            continue;
        ++seen;
        TrackScan scan;
        if (!ScanTrack(body, &scan))
            return -1;
        // The longest track sets the length, and tempo changes found in one track apply to the
        // time line of all.
        all.endTick = std::max(all.endTick, scan.endTick);
        all.tempos.insert(all.tempos.end(), scan.tempos.begin(), scan.tempos.end());
    }
    if (seen == 0)
        return -1;
    if (*division & 0x8000) {
        // SMPTE time: frames a second times ticks a frame, tempo ignored.
        int fps = -static_cast<int8_t>(*division >> 8);
        int perFrame = *division & 0xFF;
        if (fps <= 0 || perFrame <= 0)
            return -1;
        // A division of 0xE728 means 25 frames a second of 40 ticks each, so 1000 ticks a second,
        // and 5000 ticks last 5000 ms.
        return static_cast<int64_t>(all.endTick * 1000 / (static_cast<uint64_t>(fps) * perFrame));
    }
    return TicksToMs(all.endTick, std::move(all.tempos), *division);
}
