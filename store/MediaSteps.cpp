/*
 * Prepares media files for a slide and works out how long the slide plays. Pictures are copied
 * into the part folder and shrunk until they fit the room left; texts are copied to a private work
 * folder and rewritten there. Durations come from measuring each medium by its kind and are
 * weighed against bounds taken from the settings. Three holder classes tie the SVG player, the
 * text work folder and the borrowed store session to an object's lifetime, so an early return in a
 * caller still gives them back.
 */
#include "store/MediaSteps.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "media/GifAnim.h"
#include "media/ImageDispatch.h"
#include "media/MediaEngine.h"
#include "media/PhotoFiles.h"
#include "media/SvgFiles.h"
#include "media/SvgView.h"
#include "platform/crt.h"
#include "store/MsgContent.h"
#include "store/SlideModel.h"
#include "store/SmilMeasure.h"
#include "store/StoreSession.h"

namespace {

constexpr int kLeastSlideDuration = 2000;
constexpr int kMostSlideDuration = 600000;
constexpr int kShrinkQuality = 90;
// One entry for each halving, so the length of this table is also the number of attempts.
const int kHalvingQualities[] = {90, 70, 50};
// Fresh work folders are numbered; this many taken ones is a broken device.
constexpr int kMaxWorkFolders = 10000;

bool IsPlainPicture(MEDIA_TYPE type)
{
    return Media_Kind(type) == MEDIA_KIND_PICTURE && Media_Subtype(type) >= 1 && Media_Subtype(type) <= 5;
}

// Every answer other than DRM_CHECK_NONE counts as protected, which keeps such a file from being
// re-encoded.
bool IsProtected(LPCWSTR path)
{
    return Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE;
}

// Measuring a protected file must never use up one of its counts.
void PrepareDrmRequest(LPCWSTR path)
{
    if (IsProtected(path))
        Drm_SetOpenOptions(FALSE, nullptr, FALSE);
}

int SoundLoadMs(LPCWSTR path)
{
    QVR_AudioEngine *engine = QVR_Global::InitAudioInstance();
    if (!engine)
        return -1;
    // The open options must be set before the engine opens the file; after the load they would
    // come too late for it.
    PrepareDrmRequest(path);
    const int ms = engine->LoadFile(path, nullptr, 1);
    engine->UnloadFile();
    return ms;
}

int PictureMs(LPCWSTR path, MEDIA_TYPE type)
{
    // Among pictures only GIF and SVG have a play time. Other formats give 0, and an SVG file that
    // cannot be read gives -1.
    if (type == MEDIA_TYPE_GIF)
        return Gif_GetDurationMs(path);
    if (type != MEDIA_TYPE_SVG)
        return 0;
    int playTime = 0;
    return Svg_GetFileInfo(path, nullptr, nullptr, &playTime, nullptr) ? playTime : -1;
}

// Halves the picture's sides, each time at a lower quality, until it fits.
int HalveUntilFits(const CString &path, MEDIA_TYPE type, DWORD room)
{
    for (int quality : kHalvingQualities) {
        // The size is read again on each pass because the last pass rewrote the file: 1600 x 1200
        // is given the limits 800 x 600, 400 x 300 and 200 x 150. A side below 2 would halve to 0,
        // so the loop gives up there.
        SIZE size{};
        if (!Image_GetFileInfo(path, &size, nullptr, type) || size.cx < 2 || size.cy < 2)
            return MEDIA_STEP_NOT_SHRUNK;
        if (!Image_ShrinkFileToLimit(&path, size.cx / 2, size.cy / 2, quality))
            return MEDIA_STEP_NOT_SHRUNK;
        if (Media_FitsIn(room, File_GetSize(path)))
            return MEDIA_STEP_OK;
    }
    return MEDIA_STEP_NOT_SHRUNK;
}

int PrepareSvg(const CString &copy, DWORD room, CSvgPlayerHold *svgPlayer)
{
    // The player is tried before the size, so a drawing that fails on both counts reports
    // MEDIA_STEP_NO_PLAYER.
    if (!svgPlayer || !svgPlayer->Load())
        return MEDIA_STEP_NO_PLAYER;
    return Media_FitsIn(room, File_GetSize(copy)) ? MEDIA_STEP_OK : MEDIA_STEP_TOO_LARGE;
}

// Text as the part folder keeps it: every line ended by CR LF, a lone CR
// left as it is.
std::vector<BYTE> EncodeUcs2WithCrLf(const CString &text)
{
    // The text starts with the mark FF FE, and each unit follows low byte first.
    std::vector<BYTE> bytes{0xFF, 0xFE};
    auto put = [&bytes](WCHAR unit) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    };
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const WCHAR unit = text[i];
        // The CR of a CR LF pair is dropped here and put back with its LF, so pairs are not
        // doubled: "a\r\nb\nc\rd" becomes "a\r\nb\r\nc\rd".
        if (unit == u'\r' && i + 1 < length && text[i + 1] == u'\n')
            continue;
        if (unit == u'\n')
            put(u'\r');
        put(unit);
    }
    return bytes;
}

// An empty slot gives 0, which cannot win the caller's maximum. The file name is appended directly
// to partFolder, which therefore has to end in a backslash.
int MeasureSlot(const MMS_SLIDE *slide, int slot, const CString &partFolder, int stillPicture)
{
    const MMS_SLIDE_MEDIA *media = slide->media[slot];
    if (!media || !media->part)
        return 0;
    const CString path = partFolder + MmsPart_GetFileName(media->part);
    if (slot == SLIDE_SLOT_IMAGE) {
        const MEDIA_TYPE type = media->part->type;
        return type == MEDIA_TYPE_GIF || type == MEDIA_TYPE_SVG ? Media_MeasureMs(path) : stillPicture;
    }
    return Media_MeasureMs(path);
}

// The engines came up in the global object, so they go with it.
void DestroyGlobalWithEngines()
{
    QVR_Global::UninitAudioInstance();
    QVR_Global::UninitAudioNotifyInstance();
    QVR_Global::UninitVideoInstance();
    QVR_Global::DestroyGlobal();
}

}  // namespace

BOOL Media_FitsIn(DWORD room, DWORD size)
{
    // The sum is made in 64 bits: in 32 bits a size of 0xFFFFFF00 plus 1024 would wrap to 768 and
    // seem to fit. With a room of 100000 the largest size that fits is 98976.
    return static_cast<uint64_t>(room) >= static_cast<uint64_t>(size) + MEDIA_PART_MARGIN;
}

BOOL Text_RewriteUcs2(LPCWSTR path, int bom)
{
    if (bom == TEXT_BOM_UTF16LE)
        return TRUE;
    int code;
    if (bom == TEXT_BOM_UTF16BE)
        code = TEXT_CODE_UCS2BE;
    else if (bom == TEXT_BOM_UTF8)
        code = TEXT_CODE_UTF8;
    else
        return FALSE;
    CString text;
    if (!Text_LoadFile(&text, path, code))
        return FALSE;
    // The text is fully in memory before the same path is opened for writing, which empties the
    // file.
    const std::vector<BYTE> bytes = EncodeUcs2WithCrLf(text);
    CRT_FILE *file = Crt_wfopen(path, u"wb");
    if (!file)
        return FALSE;
    const bool written = Crt_fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and the close counts towards success because
    // buffered bytes may reach the disk only then.
    const bool closed = Crt_fclose(file) == 0;
    return written && closed;
}

CSvgPlayerHold::~CSvgPlayerHold()
{
    if (m_bLoaded)
        CSvgView::ReleaseInstance();
}

BOOL CSvgPlayerHold::Load()
{
    // A hold takes the shared view once however often Load is called, which matches the single
    // release in the destructor. After a failed load the next call tries again.
    if (m_bLoaded)
        return TRUE;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_SVG_DECODER, &folder);
    m_bLoaded = CSvgView::GetInstance(Path_WithBackslash(folder)) != nullptr;
    return m_bLoaded;
}

int Media_PreparePicture(LPCWSTR source, LPCWSTR partFolder, DWORD room, BOOL mayHalve,
                         CSvgPlayerHold *svgPlayer, CString *copy)
{
    if (!source || !copy)
        return MEDIA_STEP_NO_COPY;
    const MEDIA_TYPE type = Media_TypeFromExtension(source, FALSE);
    if (type == MEDIA_TYPE_SVG) {
        *copy = source;
        return PrepareSvg(*copy, room, svgPlayer);
    }
    CString target;
    if (!Part_MakeUniqueName(source, partFolder, target) || !File_Copy(source, target, FALSE))
        return MEDIA_STEP_NO_COPY;
    *copy = target;
    // A protected picture is never re-encoded: that would break its lock.
    const bool shrinkable = IsPlainPicture(type) && !IsProtected(source);
    if (shrinkable) {
        int limit[2];
        Config_GetCaptureSize(limit);
        // The result is not checked, since the size test below decides on the file as it now
        // stands.
        Image_ShrinkFileToLimit(&target, limit[0], limit[1], kShrinkQuality);
    }
    if (Media_FitsIn(room, File_GetSize(target)))
        return MEDIA_STEP_OK;
    if (!shrinkable || !mayHalve)
        return MEDIA_STEP_TOO_LARGE;
    return HalveUntilFits(target, type, room);
}

CTextWorkCopy::~CTextWorkCopy()
{
    // The folder is set only once this object has created it, so a folder that was already there
    // is never deleted.
    if (!m_strFolder.IsEmpty())
        File_DeleteTree(m_strFolder);
}

int CTextWorkCopy::Make(LPCWSTR source)
{
    CString folder, name, extension, temp;
    // An object makes one copy only; a second call fails and leaves the first folder in place.
    if (!m_strFolder.IsEmpty() || !source || !Path_Split(source, &folder, &name, &extension) ||
        !Path_GetContentTempFolder(&temp))
        return MEDIA_STEP_NO_COPY;
    for (int n = 0; n < kMaxWorkFolders && m_strFolder.IsEmpty(); ++n) {
        CString candidate = temp;
        candidate.AppendFormat(u"text%d", n);
        // Creating the folder is also the claim on its number: a taken "text0" leads on to
        // "text1", while any other error ends the search at once.
        if (CreateDirectoryW(candidate, nullptr))
            m_strFolder = candidate + u"\\";
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            return MEDIA_STEP_NO_COPY;
    }
    if (m_strFolder.IsEmpty())
        return MEDIA_STEP_NO_COPY;
    m_strPath = m_strFolder + name + u"_temp" + extension;
    return File_Copy(source, m_strPath, TRUE) ? MEDIA_STEP_OK : MEDIA_STEP_NO_COPY;
}

int CTextWorkCopy::Reencode()
{
    // Works on the copy in place, so Make must have succeeded first.
    const int bom = File_GetTextBom(m_strPath);
    if (bom == TEXT_BOM_NONE)
        return MEDIA_STEP_NO_MARK;
    return Text_RewriteUcs2(m_strPath, bom) ? MEDIA_STEP_OK : MEDIA_STEP_NOT_ENCODED;
}

int Media_MeasureMs(LPCWSTR path)
{
    // The kind follows from the file name's extension, not from the contents.
    const MEDIA_TYPE type = Media_TypeFromExtension(path, FALSE);
    switch (Media_Kind(type)) {
    case MEDIA_KIND_SOUND:
        return SoundLoadMs(path);
    case MEDIA_KIND_VIDEO:
        return SmilMeasure_VideoLength(path);
    case MEDIA_KIND_PICTURE:
        return PictureMs(path, type);
    default:
        return 0;
    }
}

int Media_SlideDurationMs(LPCWSTR path)
{
    const int fallback = static_cast<int>(Smil_GetDefaultSlideDuration());
    // A failed measurement, 0 or below, loses to the default here, so callers need no check of
    // their own.
    return std::max(fallback, Media_MeasureMs(path));
}

void Slide_GetDurationBounds(int *lo, int *hi)
{
    // The settings may contradict each other: SlideDuration 5000 with MaxDuration 3000 gives lo
    // 3000 and hi 5000. The cap at INT32_MAX keeps a huge setting from turning negative in the
    // cast.
    const DWORD slide = std::max<DWORD>(Config_GetDword(SETTING_DWORD_SLIDE_DURATION), kLeastSlideDuration);
    const DWORD most = std::min<DWORD>(Config_GetDword(SETTING_DWORD_MAX_DURATION), kMostSlideDuration);
    const int a = static_cast<int>(std::min<DWORD>(slide, INT32_MAX));
    const int b = static_cast<int>(most);
    if (lo)
        *lo = std::min(a, b);
    if (hi)
        *hi = std::max(a, b);
}

void Slide_ApplyDuration(MMS_SLIDE *slide, LPCWSTR partFolder, int requested)
{
    if (!slide)
        return;
    int lo = 0, hi = 0;
    Slide_GetDurationBounds(&lo, &hi);
    if (requested >= lo && requested <= hi) {
        slide->duration = requested;
        return;
    }
    const CString folder = partFolder ? partFolder : u"";
    // Starting from the slide's own duration means that adding a medium never shortens it. With lo
    // 5000, a slide at 5000, a still picture and a sound of 12000 give 12000; hi does not limit
    // this result.
    int longest = slide->duration;
    for (int slot : {SLIDE_SLOT_IMAGE, SLIDE_SLOT_AUDIO, SLIDE_SLOT_VIDEO})
        longest = std::max(longest, MeasureSlot(slide, slot, folder, lo));
    slide->duration = longest;
}

CProcessLease::~CProcessLease()
{
    End();
}

BOOL CProcessLease::Begin(BOOL destroyMadeGlobal)
{
    // A lease already held is kept as it is, and the new argument is ignored.
    if (m_pSession)
        return TRUE;
    // This has to be asked before GetGlobal, which makes a missing object; afterwards nobody could
    // tell whose it is.
    const bool existed = QVR_Global::PeekGlobal() != nullptr;
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return FALSE;
    m_pSession = new (std::nothrow) STORE_SESSION{};
    if (!m_pSession || !StoreSession_Logon(m_pSession)) {
        delete m_pSession;
        m_pSession = nullptr;
        // A lease that failed leaves the process as it found it.
        if (!existed)
            DestroyGlobalWithEngines();
        return FALSE;
    }
    // A store the process already has stays in use; only an empty place is filled.
    if (!global->m_pMsgStore)
        global->m_pMsgStore = m_pSession->store;
    m_contents.Take(FALSE);
    m_bDestroyGlobal = destroyMadeGlobal && !existed;
    return TRUE;
}

void CProcessLease::End()
{
    // Without a session there is nothing to return, so the destructor may follow an explicit End.
    if (!m_pSession)
        return;
    QVR_Global *global = QVR_Global::GetGlobal();
    // Only the store this lease lent is taken back; one that the process has set since stays.
    if (global && m_pSession->store && global->m_pMsgStore == m_pSession->store)
        global->m_pMsgStore = nullptr;
    StoreSession_Logoff(m_pSession);
    delete m_pSession;
    m_pSession = nullptr;
    m_contents.Release();
    // The global object goes last, after the session and the contents hold have been given up.
    if (m_bDestroyGlobal)
        DestroyGlobalWithEngines();
    m_bDestroyGlobal = FALSE;
}
