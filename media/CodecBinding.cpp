/*
 * Turns each picture codec call into a call through an address looked up by name in a library
 * loaded at run time. A wrapper names its format's table and an entry number; Call makes the
 * tables if there are none, the table loads the library if needed and finds or reuses the address,
 * and the entry's result comes back unchanged. The module handle sits in the global object but the
 * tables sit in a slot of this module, so a load counter ties cached addresses to the load they
 * came from. Nothing counts calls in progress, so the library may only be freed when no entry is
 * running.
 */
#include "media/CodecBinding.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <new>

#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/windows.h"

// The library reads the system's stream record in place.
static_assert(sizeof(IO_STREAM) == sizeof(GLIMRA_STREAM));
// Equal size alone would not notice two fields of the same width changing places, so the offsets
// are compared as well. AsCodecStream rests on these checks.
static_assert(offsetof(IO_STREAM, handle) == offsetof(GLIMRA_STREAM, handle));
static_assert(offsetof(IO_STREAM, kind) == offsetof(GLIMRA_STREAM, kind));
static_assert(offsetof(IO_STREAM, size) == offsetof(GLIMRA_STREAM, size));
static_assert(offsetof(IO_STREAM, position) == offsetof(GLIMRA_STREAM, position));

namespace {

constexpr WCHAR kLibraryName[] = u"Glimra.dll";

// Gives the address of the handle field rather than its value, so that Load can store a new module
// through it. Null means there is no global object, which callers treat as the library not being
// there.
HMODULE *SharedHandle()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? &global->m_hCodecLib : nullptr;
}

HMODULE LoadedModule()
{
    HMODULE *handle = SharedHandle();
    return handle ? *handle : nullptr;
}

// Without a global object there is no module to free, and none is made
// just to find that out.
void FreeSharedModule()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (!global || !global->m_hCodecLib)
        return;
    FreeLibrary(global->m_hCodecLib);
    // Load takes any non-null handle as a loaded library, so the field has to be emptied along
    // with the free; otherwise the next call would look up names in a module that is gone.
    global->m_hCodecLib = nullptr;
}

// Raised each time the library is loaded afresh. The global object that
// holds the module can be destroyed and made again, so a handle being there
// does not mean it is the one an address was found in.
std::atomic<unsigned> g_loadGeneration{0};

// One format's entry names and the addresses found for them. Addresses count
// only for the load they were found in, so one from before an unload is never
// called.
template <size_t N>
class CCodecTable : public CCodecModule {
public:
    explicit CCodecTable(const std::array<LPCWSTR, N> &names) : CCodecModule(kLibraryName), m_names(names)
    {
        // Before C++20 a default-made atomic holds no defined value, so the entries are set to
        // null before Entry can read one.
        Clear();
    }

    // Gives the address for one entry number, from the cache when it holds one and by name
    // otherwise. The index is not checked and must be below N; the format enums supply it. Null
    // means that the library did not load or has no such name.
    FARPROC Entry(size_t index)
    {
        if (!Load())
            return nullptr;
        // Read after Load, because Load may just have raised the counter; a value read earlier
        // would belong to the load before.
        unsigned generation = g_loadGeneration.load(std::memory_order_acquire);
        // The exchange records the current load and tells which one the cache was filled under.
        // Example: addresses were found under load 1, then the library was freed and loaded again,
        // making 2. The exchange hands back 1, which differs from 2, so the old addresses are
        // dropped and the name is looked up again.
        if (m_generation.exchange(generation, std::memory_order_acq_rel) != generation)
            Clear();
        FARPROC cached = m_entries[index].load(std::memory_order_acquire);
        if (cached)
            return cached;
        // A failed lookup is kept as null and tried again next time.
        FARPROC found = GetProcAddressW(LoadedModule(), m_names[index]);
        // Threads that miss at the same time each do the lookup and each store what they found;
        // the last store stays.
        m_entries[index].store(found, std::memory_order_release);
        return found;
    }

    // Forgets the addresses but leaves m_generation alone: after an unload, the next successful
    // Load raises the counter by itself.
    void Clear()
    {
        for (auto &entry : m_entries)
            entry.store(nullptr, std::memory_order_relaxed);
    }

private:
    // A reference, not a copy, so the name array must outlive the table. The constant arrays below
    // do, as they last as long as the module.
    const std::array<LPCWSTR, N> &m_names;
    std::array<std::atomic<FARPROC>, N> m_entries;
    // Starts at the largest unsigned value while the load counter starts at 0. The first Entry
    // therefore sees a difference even if the counter is still 0 because the handle was already
    // there.
    std::atomic<unsigned> m_generation{~0u};
};

// The values are positions in kJpegNames, so the two lists must keep the same order. Example:
// JPEG_DECODE_SCAN_LINES is 4, and kJpegNames[4] is "JPEG_DecodeScanLines". A swap would still
// compile and call the wrong entry. The last enumerator is no entry but the count.
enum JpegEntry {
    JPEG_DECODE_INIT, JPEG_DECODE_UNINIT, JPEG_DECODE_SET_DIMENSION, JPEG_DECODE_GET_INFO_HEADER,
    JPEG_DECODE_SCAN_LINES, JPEG_ENCODE_INIT, JPEG_ENCODE_SCAN_LINES, JPEG_ENCODE_SET_QUALITY,
    JPEG_ENCODE_UNINIT, JPEG_GET_INFO_FROM_FILE, JPEG_ENCODE_SET_EXIF_DATA, JPEG_ENTRIES
};
// Sized by the count in the enum: one name too many does not compile, but one too few does, and
// leaves a null name at the end.
constexpr std::array<LPCWSTR, JPEG_ENTRIES> kJpegNames = {
    u"JPEG_DecodeInit", u"JPEG_DecodeUninit", u"JPEG_DecodeSetDimension", u"JPEG_DecodeGetInfoHeader",
    u"JPEG_DecodeScanLines", u"JPEG_EncodeInit", u"JPEG_EncodeScanLines", u"JPEG_EncodeSetQuality",
    u"JPEG_EncodeUninit", u"JPEG_GetInfoFromFile", u"JPEG_EncodeSetExifData"};

// The order differs from the JPEG list, with the set-dimension entry last. That does no harm,
// since a number is only used with its own format's names; a new entry must be put at the same
// place in both lists.
enum BmpEntry {
    BMP_DECODE_INIT, BMP_DECODE_UNINIT, BMP_DECODE_GET_INFO_HEADER, BMP_DECODE_GET_COLOR_TAB,
    BMP_DECODE_GET_MASK, BMP_DECODE_SCAN_LINES, BMP_ENCODE_INIT, BMP_ENCODE_UNINIT, BMP_ENCODE_SET_COLOR_TAB,
    BMP_ENCODE_SCAN_LINES, BMP_GET_INFO_FROM_FILE, BMP_DECODE_SET_DIMENSION, BMP_ENTRIES
};
constexpr std::array<LPCWSTR, BMP_ENTRIES> kBmpNames = {
    u"BMP_DecodeInit", u"BMP_DecodeUninit", u"BMP_DecodeGetInfoHeader", u"BMP_DecodeGetColorTab",
    u"BMP_DecodeGetMask", u"BMP_DecodeScanLines", u"BMP_EncodeInit", u"BMP_EncodeUninit",
    u"BMP_EncodeSetColorTab", u"BMP_EncodeScanLines", u"BMP_GetInfoFromFile", u"BMP_DecodeSetDimension"};

// GIF works by frames, so it has entries for a global record, a frame record and a frame index
// where the other formats have an info header.
enum GifEntry {
    GIF_DECODE_INIT, GIF_DECODE_GET_GLOB_INFO, GIF_DECODE_SET_FRAME_INDEX, GIF_DECODE_GET_FRAME_INFO,
    GIF_DECODE_GET_COLOR_TAB, GIF_DECODE_SCAN_LINES, GIF_DECODE_UNINIT, GIF_ENCODE_INIT,
    GIF_ENCODE_SET_GLOBAL_INFO, GIF_ENCODE_SET_FRAME_INFO, GIF_ENCODE_SET_COLOR_TAB, GIF_ENCODE_SCAN_LINES,
    GIF_ENCODE_UNINIT, GIF_GET_DURATION, GIF_GET_GIF_INFO, GIF_ENCODE_SET_LOOP, GIF_ENTRIES
};
constexpr std::array<LPCWSTR, GIF_ENTRIES> kGifNames = {
    u"GIF_DecodeInit", u"GIF_DecodeGetGlobInfo", u"GIF_DecodeSetFrameIndex", u"GIF_DecodeGetFrameInfo",
    u"GIF_DecodeGetColorTab", u"GIF_DecodeScanLines", u"GIF_DecodeUninit", u"GIF_EncodeInit",
    u"GIF_EncodeSetGlobalInfo", u"GIF_EncodeSetFrameInfo", u"GIF_EncodeSetColorTab", u"GIF_EncodeScanLines",
    u"GIF_EncodeUninit", u"GIF_GetDuration", u"GIF_GetGifInfo", u"GIF_EncodeSetLoop"};

enum WbmpEntry {
    WBMP_DECODE_INIT, WBMP_DECODE_GET_INFO_HEADER, WBMP_DECODE_GET_COLOR_TAB, WBMP_DECODE_SCAN_LINES,
    WBMP_DECODE_UNINIT, WBMP_ENCODE_INIT, WBMP_ENCODE_UNINIT, WBMP_ENCODE_SCAN_LINES, WBMP_GET_INFO_FROM_FILE,
    WBMP_DECODE_SET_DIMENSION, WBMP_ENTRIES
};
constexpr std::array<LPCWSTR, WBMP_ENTRIES> kWbmpNames = {
    u"WBMP_DecodeInit", u"WBMP_DecodeGetInfoHeader", u"WBMP_DecodeGetColorTab", u"WBMP_DecodeScanLines",
    u"WBMP_DecodeUninit", u"WBMP_EncodeInit", u"WBMP_EncodeUninit", u"WBMP_EncodeScanLines",
    u"WBMP_GetInfoFromFile", u"WBMP_DecodeSetDimension"};

enum PngEntry {
    PNG_DECODE_INIT, PNG_DECODE_GET_INFO_HEADER, PNG_DECODE_GET_COLOR_TAB, PNG_DECODE_GET_PNG_INFO,
    PNG_DECODE_SCAN_LINES, PNG_DECODE_UNINIT, PNG_ENCODE_INIT, PNG_ENCODE_SCAN_LINES, PNG_ENCODE_UNINIT,
    PNG_DECODE_SET_DIMENSION, PNG_GET_INFO_FROM_FILE, PNG_ENCODE_SET_COLOR_TAB, PNG_ENTRIES
};
constexpr std::array<LPCWSTR, PNG_ENTRIES> kPngNames = {
    u"PNG_DecodeInit", u"PNG_DecodeGetInfoHeader", u"PNG_DecodeGetColorTab", u"PNG_DecodeGetPngInfo",
    u"PNG_DecodeScanLines", u"PNG_DecodeUninit", u"PNG_EncodeInit", u"PNG_EncodeScanLines",
    u"PNG_EncodeUninit", u"PNG_DecodeSetDimension", u"PNG_GetInfoFromFile", u"PNG_EncodeSetColorTab"};

// Each member builds its own loader and so reads the folder setting when the set is made. A folder
// changed later has no effect on these tables, not even after Codec_UnloadLibrary, which keeps
// them; Codec_DestroyBindings makes the next use read it again.
struct CodecTables {
    CCodecTable<JPEG_ENTRIES> jpeg{kJpegNames};
    CCodecTable<BMP_ENTRIES> bmp{kBmpNames};
    CCodecTable<GIF_ENTRIES> gif{kGifNames};
    CCodecTable<WBMP_ENTRIES> wbmp{kWbmpNames};
    CCodecTable<PNG_ENTRIES> png{kPngNames};
};

// The tables of this module, made on first use. They go with the module:
// a library that holds them and is unloaded leaves nothing behind. The
// codec library's handle is the global object's and goes with it.
class CTablesSlot {
public:
    // Being constexpr, it lets g_tables be set up before any code runs, so a wrapper called from
    // another file's static initialiser finds a valid empty slot.
    constexpr CTablesSlot() = default;
    // Take leaves null behind, so a set that Codec_DestroyBindings has already removed is not
    // deleted a second time.
    ~CTablesSlot() { delete Take(); }
    CTablesSlot(const CTablesSlot &) = delete;
    CTablesSlot &operator=(const CTablesSlot &) = delete;

    // The acquire pairs with the release in Fill: a thread that sees the pointer also sees the
    // finished tables behind it.
    CodecTables *Load() const { return m_tables.load(std::memory_order_acquire); }
    // Puts made in the empty slot; false (made not kept) when it was filled.
    bool Fill(CodecTables *&expected, CodecTables *made)
    {
        // On failure the exchange writes the pointer it found into expected, which is how Tables
        // gets hold of the set that won.
        return m_tables.compare_exchange_strong(expected, made, std::memory_order_acq_rel);
    }
    // Empties the slot and hands ownership to the caller, who has to delete the result.
    CodecTables *Take() { return m_tables.exchange(nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<CodecTables *> m_tables{nullptr};
};

CTablesSlot g_tables;

// Makes the tables on first use without a lock: several threads may each build a set, but only one
// is kept and the rest are deleted by their makers. Null means there was no memory, and the
// wrappers then answer CODEC_E_MISSING.
CodecTables *Tables()
{
    CodecTables *tables = g_tables.Load();
    if (tables)
        return tables;
    auto *made = new (std::nothrow) CodecTables;
    if (!made)
        return nullptr;
    // `tables` is null at this point, which is the value Fill needs to find in the slot.
    if (g_tables.Fill(tables, made))
        return made;
    delete made;  // another thread was first; `tables` holds its tables
    return tables;
}

// Reinterprets the caller's record without copying it, so whatever the library changes in it, the
// caller sees.
GLIMRA_STREAM *AsCodecStream(IO_STREAM *stream)
{
    return reinterpret_cast<GLIMRA_STREAM *>(stream);
}

// The path shared by all wrappers. The member pointer selects the format's table and index the
// entry in it. No memory, no global object, no library and no such name all give the same
// CODEC_E_MISSING, so a caller cannot tell them apart.
template <typename Fn, typename Table, typename... Args>
int Call(Table CodecTables::*table, size_t index, Args... args)
{
    CodecTables *tables = Tables();
    if (!tables)
        return CODEC_E_MISSING;
    FARPROC proc = (tables->*table).Entry(index);
    if (!proc)
        return CODEC_E_MISSING;
    // A looked-up address carries no type, so Fn alone decides how the arguments are passed. A
    // wrapper naming the wrong Fn can compile and still break at run time.
    return ProcAs<Fn *>(proc)(args...);
}

// Taking JpegEntry instead of a plain number makes the compiler turn down an entry of another
// format, which would otherwise pick an unrelated name from this table.
template <typename Fn, typename... Args>
int Jpeg(JpegEntry entry, Args... args)
{
    return Call<Fn>(&CodecTables::jpeg, entry, args...);
}

template <typename Fn, typename... Args>
int Bmp(BmpEntry entry, Args... args)
{
    return Call<Fn>(&CodecTables::bmp, entry, args...);
}

template <typename Fn, typename... Args>
int Gif(GifEntry entry, Args... args)
{
    return Call<Fn>(&CodecTables::gif, entry, args...);
}

template <typename Fn, typename... Args>
int Wbmp(WbmpEntry entry, Args... args)
{
    return Call<Fn>(&CodecTables::wbmp, entry, args...);
}

template <typename Fn, typename... Args>
int Png(PngEntry entry, Args... args)
{
    return Call<Fn>(&CodecTables::png, entry, args...);
}

}  // namespace

// Without a name the path stays empty, and Load then never tries to load anything itself.
CCodecModule::CCodecModule(LPCWSTR fileName)
{
    if (!fileName || !*fileName)
        return;
    Config_GetFolder(SETTING_FOLDER_IMAGE_DECODER, &m_path);
    // The name is appended as it is; no separator is put between folder and name here.
    m_path += fileName;
}

// Does not free the library, because the handle is shared through the global object and other
// tables may still use it.
CCodecModule::~CCodecModule() = default;

// Succeeds whenever the shared handle is set, whoever loaded it, even if this object's own path is
// empty. A failed load leaves the handle null, so the next call tries again.
BOOL CCodecModule::Load()
{
    HMODULE *handle = SharedHandle();
    if (!handle)
        return FALSE;
    if (!*handle && !m_path.IsEmpty()) {
        *handle = LoadLibraryW(m_path);
        // Counted only when a load succeeded. The raise is what makes every table drop its older
        // addresses on its next Entry call.
        if (*handle)
            g_loadGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    return *handle != nullptr;
}

// Keeps no cache, unlike CCodecTable::Entry, so each call does a fresh lookup. The address is good
// only until the library is freed.
FARPROC CCodecModule::GetProc(LPCWSTR name)
{
    if (!Load())
        return nullptr;
    return GetProcAddressW(LoadedModule(), name);
}

// Removes the set from the slot before deleting it, so later callers find the slot empty and build
// a new one. A pointer obtained from Codec_Module is dead after this. If no tables were made, the
// module is left loaded as well.
void Codec_DestroyBindings()
{
    CodecTables *tables = g_tables.Take();
    if (!tables)
        return;
    delete tables;
    FreeSharedModule();
}

// Keeps the tables and only empties their caches, unlike Codec_DestroyBindings, and frees the
// module even if no tables exist.
void Codec_UnloadLibrary()
{
    // Looks in the slot directly, since Tables would build a whole set just to clear it.
    if (CodecTables *tables = g_tables.Load()) {
        tables->jpeg.Clear();
        tables->bmp.Clear();
        tables->gif.Clear();
        tables->wbmp.Clear();
        tables->png.Clear();
    }
    FreeSharedModule();
}

// May build the tables but does not load the library. The slot still owns the object, so the
// caller must not delete it; null means no memory.
const CCodecModule *Codec_Module()
{
    CodecTables *tables = Tables();
    return tables ? &tables->jpeg : nullptr;
}

// ---- JPEG ----

int Codec_JPEG_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle)
{
    // When the answer is CODEC_E_MISSING nothing has been written to *handle, so the result must
    // be checked before the handle is used.
    return Jpeg<JPEG_DecodeInit_Fn>(JPEG_DECODE_INIT, AsCodecStream(stream), handle);
}

// Must be called before Codec_UnloadLibrary. Afterwards this call would load the library anew and
// pass it a handle from the earlier load.
int Codec_JPEG_DecodeUninit(GLIMRA_HANDLE handle)
{
    return Jpeg<JPEG_DecodeUninit_Fn>(JPEG_DECODE_UNINIT, handle);
}

// Width and height go by pointer, so the entry can hand back other values than those asked for.
int Codec_JPEG_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    return Jpeg<JPEG_DecodeSetDimension_Fn>(JPEG_DECODE_SET_DIMENSION, handle, width, height);
}

int Codec_JPEG_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    return Jpeg<JPEG_DecodeGetInfoHeader_Fn>(JPEG_DECODE_GET_INFO_HEADER, handle, header);
}

int Codec_JPEG_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    return Jpeg<JPEG_DecodeScanLines_Fn>(JPEG_DECODE_SCAN_LINES, handle, rows, lineCount, rowIndex, lines);
}

int Codec_JPEG_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return Jpeg<JPEG_EncodeInit_Fn>(JPEG_ENCODE_INIT, AsCodecStream(stream), header, handle);
}

// Here the caller states the row index by value, whereas the decoding call takes a pointer to it.
int Codec_JPEG_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    return Jpeg<JPEG_EncodeScanLines_Fn>(JPEG_ENCODE_SCAN_LINES, handle, rowIndex, lineCount, rows, lines);
}

int Codec_JPEG_EncodeSetQuality(GLIMRA_HANDLE handle, int quality)
{
    return Jpeg<JPEG_EncodeSetQuality_Fn>(JPEG_ENCODE_SET_QUALITY, handle, quality);
}

int Codec_JPEG_EncodeUninit(GLIMRA_HANDLE handle)
{
    return Jpeg<JPEG_EncodeUninit_Fn>(JPEG_ENCODE_UNINIT, handle);
}

// Works on the stream alone, with no handle, so no init and uninit pair is needed around it.
int Codec_JPEG_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    return Jpeg<JPEG_GetInfoFromFile_Fn>(JPEG_GET_INFO_FROM_FILE, AsCodecStream(stream), width, height,
                                         bitsPerPixel);
}

int Codec_JPEG_EncodeSetExifData(GLIMRA_HANDLE handle, const BYTE *data, int length)
{
    return Jpeg<JPEG_EncodeSetExifData_Fn>(JPEG_ENCODE_SET_EXIF_DATA, handle, data, length);
}

// ---- BMP ----

int Codec_BMP_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return Bmp<BMP_DecodeInit_Fn>(BMP_DECODE_INIT, AsCodecStream(stream), handle);
}

int Codec_BMP_DecodeUninit(GLIMRA_HANDLE handle)
{
    return Bmp<BMP_DecodeUninit_Fn>(BMP_DECODE_UNINIT, handle);
}

int Codec_BMP_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    return Bmp<BMP_DecodeGetInfoHeader_Fn>(BMP_DECODE_GET_INFO_HEADER, handle, header);
}

int Codec_BMP_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    return Bmp<BMP_DecodeGetColorTab_Fn>(BMP_DECODE_GET_COLOR_TAB, handle, table, size);
}

// No count goes along, so the caller's array must have room for all the masks the entry writes.
int Codec_BMP_DecodeGetMask(GLIMRA_HANDLE handle, DWORD *masks)
{
    return Bmp<BMP_DecodeGetMask_Fn>(BMP_DECODE_GET_MASK, handle, masks);
}

int Codec_BMP_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    return Bmp<BMP_DecodeScanLines_Fn>(BMP_DECODE_SCAN_LINES, handle, rows, lineCount, rowIndex, lines);
}

int Codec_BMP_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return Bmp<BMP_EncodeInit_Fn>(BMP_ENCODE_INIT, AsCodecStream(stream), header, handle);
}

int Codec_BMP_EncodeUninit(GLIMRA_HANDLE handle)
{
    return Bmp<BMP_EncodeUninit_Fn>(BMP_ENCODE_UNINIT, handle);
}

// Unlike the GIF wrapper this passes no number of entries, so the table must be as long as the
// library expects for the picture.
int Codec_BMP_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table)
{
    return Bmp<BMP_EncodeSetColorTab_Fn>(BMP_ENCODE_SET_COLOR_TAB, handle, table);
}

int Codec_BMP_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    return Bmp<BMP_EncodeScanLines_Fn>(BMP_ENCODE_SCAN_LINES, handle, rowIndex, lineCount, rows, lines);
}

int Codec_BMP_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    return Bmp<BMP_GetInfoFromFile_Fn>(BMP_GET_INFO_FROM_FILE, AsCodecStream(stream), width, height,
                                       bitsPerPixel);
}

int Codec_BMP_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    return Bmp<BMP_DecodeSetDimension_Fn>(BMP_DECODE_SET_DIMENSION, handle, width, height);
}

// ---- GIF ----

int Codec_GIF_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return Gif<GIF_DecodeInit_Fn>(GIF_DECODE_INIT, AsCodecStream(stream), handle);
}

int Codec_GIF_DecodeGetGlobInfo(GLIMRA_HANDLE handle, GIF_GLOBAL_INFO *info)
{
    return Gif<GIF_DecodeGetGlobInfo_Fn>(GIF_DECODE_GET_GLOB_INFO, handle, info);
}

// The colour table and scan line calls take no frame number, so the frame they work on can only
// come from state kept behind the handle.
int Codec_GIF_DecodeSetFrameIndex(GLIMRA_HANDLE handle, int frameIndex)
{
    return Gif<GIF_DecodeSetFrameIndex_Fn>(GIF_DECODE_SET_FRAME_INDEX, handle, frameIndex);
}

int Codec_GIF_DecodeGetFrameInfo(GLIMRA_HANDLE handle, GIF_FRAME_INFO *info, int frameIndex)
{
    return Gif<GIF_DecodeGetFrameInfo_Fn>(GIF_DECODE_GET_FRAME_INFO, handle, info, frameIndex);
}

int Codec_GIF_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    return Gif<GIF_DecodeGetColorTab_Fn>(GIF_DECODE_GET_COLOR_TAB, handle, table, size);
}

int Codec_GIF_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    return Gif<GIF_DecodeScanLines_Fn>(GIF_DECODE_SCAN_LINES, handle, rows, lineCount, rowIndex, lines);
}

int Codec_GIF_DecodeUninit(GLIMRA_HANDLE handle)
{
    return Gif<GIF_DecodeUninit_Fn>(GIF_DECODE_UNINIT, handle);
}

// Takes GIF_ENCODE_PARAMS where the other encoders take a bitmap header.
int Codec_GIF_EncodeInit(IO_STREAM *stream, const GIF_ENCODE_PARAMS *params, GLIMRA_HANDLE *handle)
{
    return Gif<GIF_EncodeInit_Fn>(GIF_ENCODE_INIT, AsCodecStream(stream), params, handle);
}

int Codec_GIF_EncodeSetGlobalInfo(GLIMRA_HANDLE handle, const GIF_GLOBAL_INFO *info)
{
    return Gif<GIF_EncodeSetGlobalInfo_Fn>(GIF_ENCODE_SET_GLOBAL_INFO, handle, info);
}

int Codec_GIF_EncodeSetFrameInfo(GLIMRA_HANDLE handle, const GIF_FRAME_INFO *info)
{
    return Gif<GIF_EncodeSetFrameInfo_Fn>(GIF_ENCODE_SET_FRAME_INFO, handle, info);
}

int Codec_GIF_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table, int entries)
{
    return Gif<GIF_EncodeSetColorTab_Fn>(GIF_ENCODE_SET_COLOR_TAB, handle, table, entries);
}

int Codec_GIF_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    return Gif<GIF_EncodeScanLines_Fn>(GIF_ENCODE_SCAN_LINES, handle, rowIndex, lineCount, rows, lines);
}

int Codec_GIF_EncodeUninit(GLIMRA_HANDLE handle)
{
    return Gif<GIF_EncodeUninit_Fn>(GIF_ENCODE_UNINIT, handle);
}

int Codec_GIF_GetDuration(IO_STREAM *stream, int *total)
{
    return Gif<GIF_GetDuration_Fn>(GIF_GET_DURATION, AsCodecStream(stream), total);
}

int Codec_GIF_GetGifInfo(IO_STREAM *stream, DWORD *values)
{
    return Gif<GIF_GetGifInfo_Fn>(GIF_GET_GIF_INFO, AsCodecStream(stream), values);
}

// Whether a loop is present and how often it runs are separate values, so a count of 0 can be told
// from having no loop at all.
int Codec_GIF_EncodeSetLoop(GLIMRA_HANDLE handle, int loopPresent, int loopCount)
{
    return Gif<GIF_EncodeSetLoop_Fn>(GIF_ENCODE_SET_LOOP, handle, loopPresent, loopCount);
}

// ---- WBMP ----

int Codec_WBMP_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return Wbmp<WBMP_DecodeInit_Fn>(WBMP_DECODE_INIT, AsCodecStream(stream), handle);
}

int Codec_WBMP_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    return Wbmp<WBMP_DecodeGetInfoHeader_Fn>(WBMP_DECODE_GET_INFO_HEADER, handle, header);
}

int Codec_WBMP_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    return Wbmp<WBMP_DecodeGetColorTab_Fn>(WBMP_DECODE_GET_COLOR_TAB, handle, table, size);
}

int Codec_WBMP_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    return Wbmp<WBMP_DecodeScanLines_Fn>(WBMP_DECODE_SCAN_LINES, handle, rows, lineCount, rowIndex, lines);
}

int Codec_WBMP_DecodeUninit(GLIMRA_HANDLE handle)
{
    return Wbmp<WBMP_DecodeUninit_Fn>(WBMP_DECODE_UNINIT, handle);
}

// There is no wrapper for setting a WBMP colour table, so the header is all the encoder is given
// before its rows.
int Codec_WBMP_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return Wbmp<WBMP_EncodeInit_Fn>(WBMP_ENCODE_INIT, AsCodecStream(stream), header, handle);
}

int Codec_WBMP_EncodeUninit(GLIMRA_HANDLE handle)
{
    return Wbmp<WBMP_EncodeUninit_Fn>(WBMP_ENCODE_UNINIT, handle);
}

int Codec_WBMP_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    return Wbmp<WBMP_EncodeScanLines_Fn>(WBMP_ENCODE_SCAN_LINES, handle, rowIndex, lineCount, rows, lines);
}

int Codec_WBMP_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    return Wbmp<WBMP_GetInfoFromFile_Fn>(WBMP_GET_INFO_FROM_FILE, AsCodecStream(stream), width, height,
                                         bitsPerPixel);
}

int Codec_WBMP_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    return Wbmp<WBMP_DecodeSetDimension_Fn>(WBMP_DECODE_SET_DIMENSION, handle, width, height);
}

// ---- PNG ----

int Codec_PNG_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return Png<PNG_DecodeInit_Fn>(PNG_DECODE_INIT, AsCodecStream(stream), handle);
}

int Codec_PNG_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    return Png<PNG_DecodeGetInfoHeader_Fn>(PNG_DECODE_GET_INFO_HEADER, handle, header);
}

int Codec_PNG_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    return Png<PNG_DecodeGetColorTab_Fn>(PNG_DECODE_GET_COLOR_TAB, handle, table, size);
}

// Fills a record of PNG's own, in addition to the info header that PNG shares with JPEG, BMP and
// WBMP.
int Codec_PNG_DecodeGetPngInfo(GLIMRA_HANDLE handle, PNG_DECODE_INFO *info)
{
    return Png<PNG_DecodeGetPngInfo_Fn>(PNG_DECODE_GET_PNG_INFO, handle, info);
}

int Codec_PNG_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    return Png<PNG_DecodeScanLines_Fn>(PNG_DECODE_SCAN_LINES, handle, rows, lineCount, rowIndex, lines);
}

int Codec_PNG_DecodeUninit(GLIMRA_HANDLE handle)
{
    return Png<PNG_DecodeUninit_Fn>(PNG_DECODE_UNINIT, handle);
}

int Codec_PNG_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return Png<PNG_EncodeInit_Fn>(PNG_ENCODE_INIT, AsCodecStream(stream), header, handle);
}

int Codec_PNG_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    return Png<PNG_EncodeScanLines_Fn>(PNG_ENCODE_SCAN_LINES, handle, rowIndex, lineCount, rows, lines);
}

int Codec_PNG_EncodeUninit(GLIMRA_HANDLE handle)
{
    return Png<PNG_EncodeUninit_Fn>(PNG_ENCODE_UNINIT, handle);
}

int Codec_PNG_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    return Png<PNG_DecodeSetDimension_Fn>(PNG_DECODE_SET_DIMENSION, handle, width, height);
}

int Codec_PNG_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    return Png<PNG_GetInfoFromFile_Fn>(PNG_GET_INFO_FROM_FILE, AsCodecStream(stream), width, height,
                                       bitsPerPixel);
}

// As with BMP, the table's length is not passed on.
int Codec_PNG_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table)
{
    return Png<PNG_EncodeSetColorTab_Fn>(PNG_ENCODE_SET_COLOR_TAB, handle, table);
}
