// Lengths of the sounds FFmpeg times badly or cannot read: raw AMR, whose
// length it estimates from the bit rate, and MIDI, which it cannot decode.
#pragma once

#include <cstdint>
#include <string_view>

// Raw AMR-NB ("#!AMR\n") or AMR-WB ("#!AMR-WB\n") by counting its frames,
// 20 ms each. -1 when the bytes are not such a file or a frame is cut off.
int64_t Amr_DurationMs(std::string_view bytes);
bool Amr_HasMagic(std::string_view head);

// A Standard MIDI File by its tempo map: the last event of any track, timed
// through every tempo change before it. -1 when the file does not parse.
int64_t Midi_DurationMs(std::string_view bytes);
bool Midi_HasMagic(std::string_view head);
