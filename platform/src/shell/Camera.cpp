// The camera dialog without a camera: a capture copies the file the registry
// names for the mode, as if the user had just taken it.
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "comms/CommsState.h"
#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/testing.h"

namespace {

constexpr const char16_t *kDefaultFolder = u"\\My Documents";
// How far numbered names go before a capture gives up.
constexpr int kMaxNumber = 9999;

// The registry value naming the mode's file; null for an unknown mode.
LPCWSTR ModeValue(CAMERACAPTURE_MODE mode)
{
    switch (mode) {
    case CAMERACAPTURE_MODE_STILL:
        return u"Still";
    case CAMERACAPTURE_MODE_VIDEOONLY:
    case CAMERACAPTURE_MODE_VIDEOWITHAUDIO:
        return u"Video";
    }
    return nullptr;
}

bool IsFile(const std::u16string &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The configured file of the mode, when the device has it.
std::optional<std::u16string> ConfiguredFile(LPCWSTR value)
{
    std::optional<std::u16string> path = plat::comms::StateKey(CAMERA_STATE_KEY).Text(value);
    if (!path || !IsFile(*path))
        return std::nullopt;
    return path;
}

std::u16string FileNameOf(const std::u16string &path)
{
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The folder and name the caller asked for, else the defaults.
std::u16string TargetBase(const SHCAMERACAPTURE &capture, const std::u16string &source)
{
    std::u16string folder = capture.pszInitialDir && *capture.pszInitialDir ? capture.pszInitialDir : kDefaultFolder;
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    bool named = capture.pszDefaultFileName && *capture.pszDefaultFileName;
    return folder + u"\\" + (named ? std::u16string(capture.pszDefaultFileName) : FileNameOf(source));
}

// "name.ext", then "name(2).ext", "name(3).ext" ...
std::u16string Numbered(const std::u16string &base, int number)
{
    if (number == 1)
        return base;
    size_t dot = base.find_last_of(u'.');
    size_t slash = base.find_last_of(u"\\/");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        dot = base.size();
    return base.substr(0, dot) + u"(" + plat::FromUtf8(std::to_string(number)) + u")" + base.substr(dot);
}

// Copies without overwriting: a name another file or capture holds is
// passed over for the next number.
HRESULT CopyToFreeName(const std::u16string &source, const std::u16string &base, std::u16string *made)
{
    for (int number = 1; number <= kMaxNumber; ++number) {
        std::u16string target = Numbered(base, number);
        if (target.size() >= MAX_PATH)
            return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        if (CopyFileW(source.c_str(), target.c_str(), TRUE)) {
            *made = target;
            return S_OK;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return HRESULT_FROM_WIN32(error);
    }
    return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
}

// The line's fields in their order: file last, so that a reader of mode and
// file alone finds both whatever the text before it holds.
constexpr const char *kJournalKeys[] = {"mode",  "quality", "types",  "width", "height",
                                        "limit", "budget",  "folder", "title", "file"};
constexpr size_t kJournalFields = std::size(kJournalKeys);

std::u16string Number(DWORD value)
{
    return plat::FromUtf8(std::to_string(value));
}

std::u16string TextOf(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

void Journal(const SHCAMERACAPTURE &capture, const std::u16string &made)
{
    const std::u16string values[kJournalFields] = {
        Number(DWORD(capture.Mode)),       Number(DWORD(capture.StillQuality)), Number(DWORD(capture.VideoTypes)),
        Number(capture.nResolutionWidth),  Number(capture.nResolutionHeight),   Number(capture.nVideoTimeLimit),
        Number(capture.dwSizeBudget),      TextOf(capture.pszInitialDir),       TextOf(capture.pszTitle),
        made};
    std::u16string line;
    for (size_t i = 0; i < kJournalFields; ++i)
        line += (i ? u"; " : u"") + plat::FromUtf8(kJournalKeys[i]) + u"=" + values[i];
    plat::JournalLaunch(u"camera", line, "camera");
}

// The fields of a camera line, each the text up to where the next key
// starts, the file's key the last one of the line: a caller's title may
// hold anything, the file is the camera's own name. False for a line that
// is not one.
bool SplitJournalLine(const std::string &args, std::string (&values)[kJournalFields])
{
    size_t at = 0;
    for (size_t i = 0; i < kJournalFields; ++i) {
        const std::string key = std::string(i ? "; " : "") + kJournalKeys[i] + "=";
        if (args.compare(at, key.size(), key) != 0)
            return false;
        at += key.size();
        size_t end = args.size();
        if (i + 1 < kJournalFields) {
            const std::string next = std::string("; ") + kJournalKeys[i + 1] + "=";
            end = i + 2 == kJournalFields ? args.rfind(next) : args.find(next, at);
            if (end == std::string::npos || end < at)
                return false;
        }
        values[i] = args.substr(at, end - at);
        at = end;
    }
    return true;
}

DWORD NumberOf(const std::string &text)
{
    return DWORD(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

extern "C" PLATFORM_API HRESULT SHCameraCapture(SHCAMERACAPTURE *capture)
{
    if (!capture || capture->cbSize != sizeof(SHCAMERACAPTURE))
        return E_INVALIDARG;
    LPCWSTR value = ModeValue(capture->Mode);
    if (!value)
        return E_INVALIDARG;
    std::optional<std::u16string> source = ConfiguredFile(value);
    std::u16string made;
    HRESULT hr = source ? CopyToFreeName(*source, TargetBase(*capture, *source), &made) : S_FALSE;
    Journal(*capture, made);
    if (hr != S_OK)
        return hr;
    made.copy(capture->szFile, made.size());
    capture->szFile[made.size()] = u'\0';
    return S_OK;
}

PLATFORM_API std::vector<TEST_CAMERA_CALL> Test_ReadCameraJournal()
{
    std::vector<TEST_CAMERA_CALL> calls;
    for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal()) {
        std::string values[kJournalFields];
        if (launch.program != "camera" || !SplitJournalLine(launch.args, values))
            continue;
        calls.push_back({launch.time, NumberOf(values[0]), NumberOf(values[1]), NumberOf(values[2]),
                         NumberOf(values[3]), NumberOf(values[4]), NumberOf(values[5]), NumberOf(values[6]),
                         plat::FromUtf8(values[7]), plat::FromUtf8(values[8]), plat::FromUtf8(values[9])});
    }
    return calls;
}
