/*
 * Reads and writes the PCM WAVE files that stand for the device's microphone and speaker, kept in
 * the folder that AudioFolder makes. The microphone is one file, replaced whole by a rename.
 * Speaker takes are numbered files that TakeWriter claims exclusively and then grows, writing the
 * samples first and the header's sizes after them. Reading goes through ParsePcmWave, which walks
 * the chunks and widens 8-bit samples; ReadPcmWave then accepts 16-bit files only. The Test_
 * functions let a test set the microphone and read the takes back.
 */
#include "audio/WaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <string_view>

#include "internal/ByteReader.h"
#include "internal/Device.h"
#include "platform/testing.h"

namespace plat::audio {

namespace {

// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header; the samples start right
// after them.
constexpr size_t kHeaderBytes = 44;
constexpr std::string_view kTakePrefix = "speaker-";
constexpr std::string_view kTakeSuffix = ".wav";
// The RIFF sizes are 32-bit; a take stops growing before they would wrap.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

// Low byte first, as RIFF wants it, whatever the host's byte order.
void PutWord(std::string &out, WORD v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void PutDword(std::string &out, DWORD v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((v >> shift) & 0xFF));
}

std::string Header(DWORD rate, WORD channels, DWORD dataBytes)
{
    std::string h;
    h += "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 bytes, so a take without samples says
    // 36.
    PutDword(h, DWORD(kHeaderBytes - 8 + dataBytes));
    h += "WAVEfmt ";
    PutDword(h, 16);
    PutWord(h, 1);
    PutWord(h, channels);
    PutDword(h, rate);
    // Bytes per second: 48000 Hz stereo gives 192000, with a block of 4 bytes below.
    PutDword(h, rate * channels * 2);
    PutWord(h, WORD(channels * 2));
    PutWord(h, 16);
    h += "data";
    PutDword(h, dataBytes);
    return h;
}

// The number of a take's file name, 0 for any other name.
unsigned TakeNumber(std::string_view name)
{
    // The length test comes first and asks for at least one character between prefix and suffix.
    // Without it the length passed to substr could wrap and digits[0] could read an empty view.
    if (name.size() <= kTakePrefix.size() + kTakeSuffix.size() || !name.starts_with(kTakePrefix) ||
        !name.ends_with(kTakeSuffix))
        return 0;
    std::string_view digits = name.substr(kTakePrefix.size(), name.size() - kTakePrefix.size() - kTakeSuffix.size());
    unsigned n = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The digits must be used up and may not start with 0, so each number has one name:
    // "speaker-7.wav" gives 7, while "speaker-07.wav" and "speaker-7a.wav" give 0.
    return error == std::errc() && end == digits.data() + digits.size() && digits[0] != '0' ? n : 0;
}

std::map<unsigned, std::string> Takes()
{
    // Keyed by number, so take 10 comes after take 9, which sorting by name would turn round.
    // Create relies on the last key being the highest.
    std::map<unsigned, std::string> takes;
    std::string folder = AudioFolder();
    std::error_code ec;
    if (folder.empty())
        return takes;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        unsigned n = TakeNumber(entry.path().filename().string());
        if (n)
            takes.emplace(n, entry.path().string());
    }
    return takes;
}

}  // namespace

std::string AudioFolder()
{
    std::string folder = DeviceFile("audio");
    std::error_code ec;
    // The error is not looked at, because the stat below decides: what counts is that a directory
    // stands there now.
    std::filesystem::create_directories(folder, ec);
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

std::string MicrophonePath()
{
    return DeviceFile("audio/microphone.wav");
}

std::string NoMicrophoneMarker()
{
    return DeviceFile("audio/no-microphone");
}

bool MicrophonePresent()
{
    const std::string marker = NoMicrophoneMarker();
    return marker.empty() || ::access(marker.c_str(), F_OK) != 0;
}

bool ParsePcmWave(std::span<const BYTE> bytes, PcmSound *sound, WORD *bits)
{
    ByteReader r(bytes);
    if (r.Dword() != 0x46464952 /* RIFF */)
        return false;
    r.Dword();
    if (r.Dword() != 0x45564157 /* WAVE */ || !r.Ok())
        return false;
    bool haveFormat = false;
    // A chunk header takes 8 bytes; fewer at the end of the file end the search.
    while (r.Ok() && r.Remaining() >= 8) {
        DWORD id = r.Dword();
        DWORD size = r.Dword();
        if (id == 0x20746D66 /* "fmt " */) {
            ByteReader f = r.Sub(size);
            WORD tag = f.Word();
            sound->channels = f.Word();
            sound->rate = f.Dword();
            f.Dword();
            WORD align = f.Word();
            *bits = f.Word();
            // The block size must agree with the other fields, 4 for 16-bit stereo. On this return
            // the sound's rate and channels have already been overwritten, so callers cannot count
            // on an untouched result after false.
            if (!f.Ok() || tag != 1 || (*bits != 8 && *bits != 16) || sound->channels == 0 ||
                align != sound->channels * (*bits / 8))
                return false;
            haveFormat = true;
        } else if (id == 0x61746164 /* data */) {
            // The sample width comes from the format chunk, so data that precedes it cannot be
            // read.
            if (!haveFormat)
                return false;
            // 8-bit samples are unsigned around 128.
            size_t bytesPerSample = *bits / 8;
            // A chunk that claims 1000 bytes with 600 left gives 300 16-bit samples. The division
            // also drops an odd last byte.
            size_t count = std::min<size_t>(size, r.Remaining()) / bytesPerSample;
            sound->samples.resize(count);
            // In 8-bit sound 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
            for (size_t i = 0; i < count; ++i)
                sound->samples[i] = bytesPerSample == 2 ? r.Short() : int16_t((int(r.Byte()) - 128) * 256);
            return true;
        } else {
            r.Skip(size);
        }
        // RIFF pads chunks to an even length, so a chunk of 5 bytes takes up 6. A pad byte missing
        // at the very end is tolerated.
        if (size % 2 && r.Remaining())
            r.Skip(1);
    }
    return false;
}

bool ReadPcmWave(const std::string &path, PcmSound *sound)
{
    HostFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    if (!fd || !ReadUpTo(fd.Get(), kMaxWaveBytes, &bytes))
        return false;
    WORD bits = 0;
    return ParsePcmWave({reinterpret_cast<const BYTE *>(bytes.data()), bytes.size()}, sound, &bits) && bits == 16;
}

bool WriteMicrophone(const int16_t *samples, size_t count)
{
    std::string path = MicrophonePath();
    if (AudioFolder().empty())
        return false;
    // Written beside and renamed, so a recorder never reads half a file.
    std::string temp = path + ".new";
    HostFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // The order matters: the rename happens only after all bytes are written. If any step fails,
    // the old microphone stays and the new file is removed.
    if (fd && WriteAll(fd.Get(), PcmWaveBytes(8000, 1, samples, count)) && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

std::string PcmWaveBytes(DWORD rate, WORD channels, const int16_t *samples, size_t count)
{
    std::string bytes = Header(rate, channels, DWORD(std::min<uint64_t>(count * 2, kMaxDataBytes)));
    for (size_t i = 0; i < count && i * 2 < kMaxDataBytes; ++i)
        PutWord(bytes, WORD(samples[i]));
    return bytes;
}

std::vector<std::string> SpeakerTakePaths()
{
    std::vector<std::string> paths;
    for (auto &[n, path] : Takes())
        paths.push_back(path);
    return paths;
}

bool TakeWriter::Create(DWORD rate, WORD channels)
{
    std::string folder = AudioFolder();
    if (folder.empty())
        return false;
    auto takes = Takes();
    // One past the highest number, leaving gaps alone: after takes 1, 2 and 5 comes 6, so a new
    // take sorts last.
    unsigned n = takes.empty() ? 1 : takes.rbegin()->first + 1;
    // Another process may take the number first; the next one is then tried.
    for (int attempt = 0; attempt < 1000; ++attempt, ++n) {
        std::string path = folder + "/" + std::string(kTakePrefix) + std::to_string(n) + std::string(kTakeSuffix);
        // O_EXCL makes the host refuse a name that exists, so two processes cannot claim the same
        // take.
        HostFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The header goes in at once with a data size of 0, so the take is a valid, empty WAVE
        // file before its first append.
        if (!WriteAll(fd.Get(), Header(rate, channels, 0)))
            return false;
        // The descriptor is kept only after the header is written; until then Append does nothing.
        m_fd = std::move(fd);
        m_dataBytes = 0;
        return true;
    }
    return false;
}

void TakeWriter::Append(const BYTE *bytes, size_t count)
{
    if (!m_fd || !count)
        return;
    count = size_t(std::min<uint64_t>(count, kMaxDataBytes - m_dataBytes));
    // A failed or short write leaves m_dataBytes as it was, so the next append writes over the
    // same place. Two appends of 1600 bytes go to offsets 44 and 1644.
    if (::pwrite(m_fd.Get(), bytes, count, off_t(kHeaderBytes + m_dataBytes)) != ssize_t(count))
        return;
    m_dataBytes += count;
    WriteSizes();
}

void TakeWriter::WriteSizes()
{
    // Runs after the samples are written, so the sizes do not cover bytes that are not there yet.
    // After 3200 bytes the RIFF size is 3236 and the data size 3200.
    std::string riff, data;
    PutDword(riff, DWORD(kHeaderBytes - 8 + m_dataBytes));
    PutDword(data, DWORD(m_dataBytes));
    // The RIFF size at offset 4, the data chunk's at 40. A take whose header
    // cannot be written keeps the sizes of its last good append.
    if (::pwrite(m_fd.Get(), riff.data(), 4, 4) == 4)
        (void)!::pwrite(m_fd.Get(), data.data(), 4, 40);
}

}  // namespace plat::audio

PLATFORM_API void Test_SetMicrophone(const int16_t *samples, size_t count)
{
    // Null removes the microphone's file but leaves the marker alone, so MicrophonePresent answers
    // as before.
    if (!samples) {
        ::unlink(plat::audio::MicrophonePath().c_str());
        return;
    }
    plat::audio::WriteMicrophone(samples, count);
}

PLATFORM_API void Test_SetMicrophonePresent(bool present)
{
    using namespace plat::audio;
    const std::string marker = NoMicrophoneMarker();
    if (marker.empty() || AudioFolder().empty())
        return;
    if (present) {
        ::unlink(marker.c_str());
        return;
    }
    // The file's existence is the whole message; nothing is written into it.
    plat::HostFd fd(::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
}

PLATFORM_API std::vector<TEST_SPEAKER_TAKE> Test_ReadSpeakerTakes()
{
    std::vector<TEST_SPEAKER_TAKE> takes;
    for (const std::string &path : plat::audio::SpeakerTakePaths()) {
        plat::audio::PcmSound sound;
        // A take that cannot be read still gets its entry, so the result lines up with
        // SpeakerTakePaths.
        plat::audio::ReadPcmWave(path, &sound);
        takes.push_back({sound.rate, sound.channels, std::move(sound.samples)});
    }
    return takes;
}
