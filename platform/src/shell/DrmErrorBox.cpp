/*
 * Keeps a process-wide list of reported DRM errors and turns a failure code into the sentence of a
 * message box. Recording shows nothing and showing records nothing, so a caller that wants both
 * makes both calls. The list sits behind a mutex and grows until the process ends. For the two
 * rights codes the text comes from inspecting the file again and asking the rights database, so it
 * describes the moment the box is built.
 */
#include "shell/DrmErrorBox.h"

#include <mutex>

#include "platform/shell.h"
#include "platform/user.h"
#include "shell/DrmAccess.h"

namespace plat {
namespace {

class DrmErrorJournal {
public:
    static DrmErrorJournal &Instance()
    {
        // Never destroyed: a thread may still report an error while the process exits.
        static DrmErrorJournal &journal = *new DrmErrorJournal;
        return journal;
    }

    void Add(TEST_DRM_ERROR error)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_errors.push_back(std::move(error));
    }

    std::vector<TEST_DRM_ERROR> Read()
    {
        // Copying under the lock gives the caller a snapshot that later errors do not change.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_errors;
    }

private:
    std::mutex m_lock;
    std::vector<TEST_DRM_ERROR> m_errors;
};

std::u16string FileNameOf(const std::u16string &path)
{
    // Either slash separates: "\My Documents\a.jpg" gives "a.jpg", while a path that ends in a
    // slash leaves nothing and becomes "this file".
    size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    return name.empty() ? u"this file" : name;
}

// The rights of the file that cannot be used now, as words ("play or display").
std::u16string UnusableRights(const std::u16string &path)
{
    DrmFile file;
    DrmDatabase db;
    // An empty result makes ErrorText fall back to its sentence without named rights; that also
    // happens when each right turns out usable.
    if (FAILED(InspectDrmFile(path.c_str(), &file)) || !file.isContainer || !db.Open())
        return std::u16string();
    const std::pair<DWORD, const char16_t *> rights[] = {
        {FDRRF_PLAY, u"play"}, {FDRRF_DISPLAY, u"display"}, {FDRRF_FORWARD, u"forward"}};
    std::u16string words;
    for (const auto &[right, word] : rights) {
        // Passing false only asks and spends no count. A failed lookup is listed as unusable too.
        if (DrmUseOf(db, file.container.uri, right, false) == DrmUse::Usable)
            continue;
        words += words.empty() ? u"" : u" or ";
        words += word;
    }
    return words;
}

std::u16string ErrorText(HRESULT code, const std::u16string &path)
{
    std::u16string name = FileNameOf(path);
    switch (code) {
    case E_DRM_NO_RIGHTS:
    case E_DRM_RIGHTS_USED_UP: {
        std::u16string rights = UnusableRights(path);
        if (rights.empty())
            return u"The rights to " + name + u" are used up or have expired.";
        return u"You no longer have the rights to " + rights + u" " + name + u".";
    }
    case E_DRM_DAMAGED_CONTENT:
        return u"The protected file " + name + u" is damaged.";
    case E_DRM_NO_KEY:
        return u"The protected file " + name + u" is locked and cannot be opened on this phone.";
    default:
        return u"The protected file " + name + u" cannot be opened.";
    }
}

}  // namespace

void JournalDrmError(TEST_DRM_ERROR error)
{
    DrmErrorJournal::Instance().Add(std::move(error));
}

std::vector<TEST_DRM_ERROR> ReadDrmErrorJournal()
{
    return DrmErrorJournal::Instance().Read();
}

void ShowDrmErrorBox(HWND owner, HRESULT code, const std::u16string &path)
{
    MessageBoxW(owner, ErrorText(code, path).c_str(), u"Protected content", MB_OK | MB_ICONWARNING);
}

}  // namespace plat
