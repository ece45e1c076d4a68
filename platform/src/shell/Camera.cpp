// The camera dialog without a camera: a capture copies the file the registry
// names for the mode, as if the user had just taken it.
#include <optional>
#include <string>

#include "comms/CommsState.h"
#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"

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

void Journal(CAMERACAPTURE_MODE mode, const std::u16string &made)
{
    plat::JournalLaunch(u"camera", u"mode=" + plat::FromUtf8(std::to_string(int(mode))) + u"; file=" + made,
                        "camera");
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
    Journal(capture->Mode, made);
    if (hr != S_OK)
        return hr;
    made.copy(capture->szFile, made.size());
    capture->szFile[made.size()] = u'\0';
    return S_OK;
}
