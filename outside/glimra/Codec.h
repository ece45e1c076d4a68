// What every codec object of the library shares: the handle it travels as,
// the checks on picture sizes and the shapes of headers and tables.
#pragma once

#include <cstdint>
#include <new>

#include "glimra/Glimra.h"

namespace glimra {

// Base of every object handed out as a GLIMRA_HANDLE. The kind tag lets an
// entry refuse a handle made by another format's "Init".
class CodecObject {
public:
    explicit CodecObject(uint32_t kind) : m_kind(kind) {}
    virtual ~CodecObject() = default;
    CodecObject(const CodecObject &) = delete;
    CodecObject &operator=(const CodecObject &) = delete;

    uint32_t Kind() const { return m_kind; }

private:
    uint32_t m_kind;
};

template <typename T>
T *CodecFrom(GLIMRA_HANDLE handle)
{
    auto *object = static_cast<CodecObject *>(handle);
    return object && object->Kind() == T::kKind ? static_cast<T *>(object) : nullptr;
}

// Makes a T over the arguments and opens it; the handle is written only when
// the open succeeds.
template <typename T, typename Source, typename... Args>
int MakeCodec(GLIMRA_HANDLE *out, Source source, Args... args)
{
    if (!out || !source)
        return GLIMRA_E_ARGUMENT;
    *out = nullptr;
    T *codec = new (std::nothrow) T(source);
    if (!codec)
        return GLIMRA_E_MEMORY;
    int result = codec->Open(args...);
    if (result != GLIMRA_OK) {
        delete codec;
        return result;
    }
    *out = codec;
    return GLIMRA_OK;
}

template <typename T>
int DestroyCodec(GLIMRA_HANDLE handle)
{
    T *codec = CodecFrom<T>(handle);
    if (!codec)
        return GLIMRA_E_ARGUMENT;
    delete codec;
    return GLIMRA_OK;
}

// Bytes of one row at the 4-byte stride of the library's rows.
inline uint32_t RowStride(uint32_t width, uint32_t bitsPerPixel)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

// Bytes the pixels of one row need.
inline uint32_t RowDataBytes(uint32_t width, uint32_t bitsPerPixel)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(width) * bitsPerPixel + 7) / 8);
}

// GLIMRA_OK for 1..GLIMRA_MAX_DIMENSION on both sides.
int CheckPictureSize(int64_t width, int64_t height);

// Bytes of decoded pixels a decoder may hold: the budget's pixels at 4 bytes.
constexpr uint64_t kBudgetBytes = uint64_t(GLIMRA_MAX_PIXELS) * 4;

// Whether a picture of this size is within GLIMRA_MAX_PIXELS.
inline bool WithinBudget(uint64_t width, uint64_t height)
{
    return width * height <= GLIMRA_MAX_PIXELS;
}

// MakeCodec for a decoder that delivers its picture at full size: a
// picture over the budget is refused before its rows can be asked for.
template <typename T>
int MakeDecoder(GLIMRA_HANDLE *out, GLIMRA_STREAM *stream)
{
    int result = MakeCodec<T>(out, stream);
    if (result != GLIMRA_OK)
        return result;
    auto *decoder = static_cast<T *>(*out);
    if (WithinBudget(decoder->Width(), decoder->Height()))
        return GLIMRA_OK;
    delete decoder;
    *out = nullptr;
    return GLIMRA_E_TOO_LARGE;
}

// A decoder's header: positive height, the delivered depth and table size.
void FillInfoHeader(BITMAPINFOHEADER *header, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                    uint32_t tableEntries, uint32_t compression = 0);

// Picture size and depth an encoder is asked to write, from a caller's header.
struct EncodeShape {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t tableEntries = 0;  // biClrUsed, or 2^bpp at 8 bits or less when 0
};
int ReadEncodeShape(const BITMAPINFOHEADER *header, EncodeShape *shape);

// Answers a DecodeGetColorTab call from a table of `entries` entries.
int ReportColorTable(const RGBQUAD *table, uint32_t entries, RGBQUAD *out, int *size);

// Writes the optional outs of a GetInfoFromFile call.
void ReportInfo(int *width, int *height, int *bitsPerPixel, uint32_t w, uint32_t h, uint32_t bpp);

// Writes the optional outs of a ScanLines call.
void ReportRows(int *rowIndex, int *lines, int first, int count);

}  // namespace glimra
