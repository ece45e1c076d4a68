/*
 * Opens a file's properties dialog, or the wallpaper dialog by way of the picture preview, and
 * takes the command line's steps in it. The Show calls are modal, so the stepping happens in a
 * responder that the modal loop calls again and again; each run is a state machine whose members
 * remember how far it got. A step is taken in one call and reported in a later one, which gives
 * the dialog's loop time to act on it. Each Run makes the viewer session first, since its frame is
 * the parent, and afterwards removes the responder and releases the media libraries. A run object
 * serves for one Run.
 */
#include "tools/tessaly/ImageProps.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "common/Utf8.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/media/MediaTypes.h"
#include "core/settings/Settings.h"
#include "forms/read/viewers/ImagePreviewDlg.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "media/ImageDispatch.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "tools/tessaly/DevicePath.h"
#include "tools/tessaly/ImageExif.h"
#include "tools/tessaly/ImageFormats.h"
#include "tools/tessaly/ViewerRun.h"

namespace {

// Given for a modal that the run does not handle, or has finished with.
const AUTO_ANSWER kPass{AUTO_REPLY::Pass, 0};
// Given when the run has done its part for this call and the dialog is to stay open.
const AUTO_ANSWER kWait{AUTO_REPLY::Wait, 0};

// Lets the dialog's loop ask once more after what a step changed.
AUTO_ANSWER WaitOn(HWND hwnd)
{
    // A step may have closed the window, and then there is nothing to post to.
    if (IsWindow(hwnd))
        PostMessageW(hwnd, WM_NULL, 0, 0);
    return kWait;
}

// Falls back on the whole path when it cannot be split, so the session gets a name either way.
CString FileNameOf(const CString &path)
{
    CString folder, name;
    if (!Path_SplitDirAndFile(path, &folder, &name))
        name = path;
    return name;
}

// The engines, the drawing player and the resources a run used go before
// the process ends.
void ReleaseMediaLibraries()
{
    // The engine module is unloaded last, after the video and audio instances have been ended.
    CSvgView::ReleaseInstance();
    QVR_Global::UninitVideoInstance();
    QVR_Global::UninitAudioInstance();
    QVR_Global::UnloadEngineModule();
}

// ---- The properties dialog ----------------------------------------------------------

// Which dialog a file's properties open in, and where it shows each field
// (0 where it shows none).
struct PROPS_DIALOG {
    // Only printed. The choice of which dialog to open goes by templateId.
    const char *kind;
    UINT templateId;
    int name, size, date, dimensions, length;
};

// Picks the dialog by type: a PNG gets the picture dialog with dimensions and no length, a sound
// gets a length and no dimensions, and whatever matches nothing becomes an object. Media_Kind is
// asked only after Media_IsUnknown has ruled out an unknown type. The result must agree with the
// switch in CPropsRun::Show, which opens the dialog for the templateId.
PROPS_DIALOG DialogFor(MEDIA_TYPE type)
{
    if (type == MEDIA_TYPE_SVG)
        return {"media", IDD_SVG_PROPS, IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE, IDC_MEDIA_PROPS_DATE, 0,
                IDC_MEDIA_PROPS_LENGTH};
    if (Image_FormatName(type))
        return {"picture", IDD_IMAGE_PROPS, IDC_IMAGE_PROPS_NAME, IDC_IMAGE_PROPS_SIZE, IDC_IMAGE_PROPS_DATE,
                IDC_IMAGE_PROPS_DIMENSIONS, 0};
    if (!Media_IsUnknown(type) && Media_Kind(type) == MEDIA_KIND_VIDEO)
        return {"media", IDD_MEDIA_PROPS, IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE, IDC_MEDIA_PROPS_DATE,
                IDC_MEDIA_PROPS_DIMENSIONS, IDC_MEDIA_PROPS_LENGTH};
    if (!Media_IsUnknown(type) && Media_Kind(type) == MEDIA_KIND_SOUND)
        return {"sound", IDD_FILE_PROPS, IDC_PROPS_NAME, IDC_PROPS_SIZE, IDC_PROPS_DATE, 0, IDC_PROPS_LENGTH};
    return {"object", IDD_OBJECT_PROPS, IDC_PROPS_NAME, IDC_PROPS_SIZE, IDC_PROPS_DATE, 0, 0};
}

// The words of --press. The first three are commands chosen from the soft keys; done is the title
// bar's button, which Act presses in another way.
constexpr struct {
    const char *word;
    int command;
} kPropsPresses[] = {
    {"details", IDM_PROPS_SHOW_DETAILS},
    {"rights", IDM_PROPS_SHOW_RIGHTS},
    {"close", IDM_PROPS_CLOSE},
    {"done", IDOK},
};

// Gives 0 for a word not in the table, which the step option's check uses to refuse it. No entry
// may therefore have 0 as its command.
int PropsCommandOf(const std::string &word)
{
    for (const auto &press : kPropsPresses)
        if (word == press.word)
            return press.command;
    return 0;
}

// Goes through four phases: it reads the soft keys, prints the opened dialog, takes and reports
// the steps, and presses done. It keeps a reference to the command line, which must outlive it.
class CPropsRun {
public:
    CPropsRun(const IMAGE_PROPS_LINE &line, const CString &path, MEDIA_TYPE type)
        : m_line(line), m_path(path), m_type(type), m_dialogOf(DialogFor(type))
    {
    }

    int Run();

private:
    AUTO_ANSWER Respond(const AUTO_MODAL &modal);
    // The command keys, then each popup key opened once for its commands;
    // true while a popup is on its way.
    bool ReadSoftKeys();
    void Opened();
    // Says a step of the properties dialog; the details or rights it
    // opened, then closes them.
    AUTO_ANSWER ReportInside(const AUTO_MODAL &modal);
    void Report(size_t index);
    // Takes the step; false when the dialog does not offer it.
    bool Act(size_t index);
    int Show();

    const IMAGE_PROPS_LINE &m_line;
    const CString m_path;
    const MEDIA_TYPE m_type;
    const PROPS_DIALOG m_dialogOf;
    std::unique_ptr<CViewerSession> m_session;
    int m_result = 0;
    // Null until the first dialog arrives. Any other dialog after that is one opened from it.
    HWND m_dialog = nullptr;
    std::vector<int> m_keys;
    // The next soft key to read.
    int m_nextKey = 0;
    // True from the press of a popup key until its menu arrives. It tells a menu opened for
    // reading from one that a step opened.
    bool m_probing = false;
    bool m_opened = false;
    // The index of the step to take next, so also the number of steps already tried.
    size_t m_next = 0;
    // The step that was taken but not yet reported.
    std::optional<size_t> m_pending;
    // The details or rights dialog a step opened, once said.
    HWND m_inside = nullptr;
    // Keeps the closing press from being made twice.
    bool m_donePressed = false;
};

// Opens the dialog that DialogFor chose and returns its result once it has closed. The size from
// the command line reaches the object dialog alone.
int CPropsRun::Show()
{
    const HWND frame = m_session->Frame();
    const HMODULE strings = Res_GetStringModule();
    switch (m_dialogOf.templateId) {
    case IDD_IMAGE_PROPS:
        return CImagePropsDlg::Show(m_path, strings, frame, m_type);
    case IDD_MEDIA_PROPS:
    case IDD_SVG_PROPS:
        return CMediaPropsDlg::Show(m_path, frame, m_type);
    case IDD_FILE_PROPS:
        return CFilePropsDlg::Show(m_path, strings, frame);
    default:
        return CObjectPropsDlg::Show(m_path, strings, frame, m_line.size);
    }
}

int CPropsRun::Run()
{
    m_session = std::make_unique<CViewerSession>(m_line.screen, FileNameOf(m_path), std::vector<std::string>{},
                                                 m_line.screenshots);
    const DWORD responder = Auto_AddResponder([this](const AUTO_MODAL &modal) { return Respond(modal); });
    const int result = Show();
    Auto_RemoveResponder(responder);
    // Lets queued work finish, so that a step still waiting is reported with its effects in place.
    Auto_RunUntilIdle();
    // A step that closed the dialog gets no further call from the responder, so its report is made
    // here.
    if (m_pending)
        Report(*m_pending);
    if (!m_opened) {
        std::fprintf(stderr, "image: the properties of %s did not open\n", m_line.file.c_str());
        m_result = 1;
    } else if (m_next < m_line.steps.size() && m_result == 0) {
        // With three steps and a dialog closed by the first, m_next is 1 and the message names
        // step 2. A step that failed has already said why, hence the test of m_result.
        std::fprintf(stderr, "image: the dialog closed before step %zu\n", m_next + 1);
        m_result = 1;
    }
    m_session->PrintLaunches();
    std::printf("closed %d\n", result);
    ReleaseMediaLibraries();
    return m_result;
}

// Continues where the last call stopped. Take one plain key and one popup: the first call stores
// the plain key's command, presses the popup and returns true. Respond then collects the menu's
// commands, and the second call finds no key left and returns false. The index moves on before the
// press, so no popup is opened twice, and one that cannot be pressed is skipped.
bool CPropsRun::ReadSoftKeys()
{
    const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(m_dialog);
    while (m_nextKey < int(keys.size())) {
        const AUTO_SOFTKEY &key = keys[size_t(m_nextKey++)];
        if (!key.popup) {
            m_keys.push_back(key.command);
            continue;
        }
        m_probing = Auto_PressSoftKey(m_dialog, key.index);
        if (m_probing)
            return true;
    }
    return false;
}

// Does at most one thing per call and then waits to be asked again. The order of the tests is the
// order of the phases, so a pending report comes before the next step.
AUTO_ANSWER CPropsRun::Respond(const AUTO_MODAL &modal)
{
    if (modal.kind == AUTO_MODAL_MENU) {
        // A menu that a step opened is not this run's to answer.
        if (!m_probing)
            return kPass;
        for (const AUTO_BUTTON &button : modal.buttons)
            m_keys.push_back(button.id);
        m_probing = false;
        // Answers with 0 instead of one of the commands, since the menu was opened only to be
        // read.
        return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
    }
    if (modal.kind != AUTO_MODAL_DIALOG)
        return kPass;
    if (!m_dialog) {
        m_dialog = modal.hwnd;
        if (!ReadSoftKeys())
            Opened();
    } else if (modal.hwnd != m_dialog) {
        // The details or the rights, opened on top of the properties.
        return ReportInside(modal);
    } else if (m_probing) {
        // The popup is on its way.
    } else if (!m_opened) {
        if (!ReadSoftKeys())
            Opened();
    } else if (m_pending) {
        Report(*m_pending);
        m_pending.reset();
    } else if (m_next < m_line.steps.size() && m_result == 0) {
        if (Act(m_next))
            m_pending = m_next;
        // Moves on even when the step failed. In that case m_result is 1, so no further step is
        // taken and the next call goes on to close the dialog.
        ++m_next;
    } else if (!m_donePressed) {
        m_donePressed = true;
        // Closes the dialog after the last step, or after a failed one.
        Auto_PressTitleButton();
    } else {
        return kPass;
    }
    return WaitOn(modal.hwnd);
}

void CPropsRun::Opened()
{
    m_opened = true;
    const auto field = [this](const char *name, int id) {
        // An id of 0 means that this dialog has no such field, and no line is printed for it.
        if (id)
            std::printf("%s: %s\n", name, Narrow(Auto_GetText(GetDlgItem(m_dialog, id))).c_str());
    };
    std::printf("dialog %s template %u\n", m_dialogOf.kind, m_dialogOf.templateId);
    field("name", m_dialogOf.name);
    field("size", m_dialogOf.size);
    field("date", m_dialogOf.date);
    field("dimensions", m_dialogOf.dimensions);
    field("length", m_dialogOf.length);
    std::string keys;
    // Piece by piece: gcc 12 at -O3 takes a separator joined to a
    // temporary for a copy of unbounded size.
    for (int command : m_keys) {
        if (!keys.empty())
            keys += ' ';
        keys += std::to_string(command);
    }
    // A dialog without any command prints "-".
    std::printf("soft-keys: %s\n", keys.empty() ? "-" : keys.c_str());
    std::fflush(stdout);
    if (!m_session->Screenshot("0-opened"))
        m_result = 1;
}

// False means that nothing is pending and no report follows. Every step but --press counts as
// taken.
bool CPropsRun::Act(size_t index)
{
    const auto &[name, value] = m_line.steps[index];
    if (name == "--press") {
        const int command = PropsCommandOf(value);
        // Done has no entry among the soft key commands, so it goes through the title bar.
        if (command == IDOK)
            return Auto_PressTitleButton();
        if (Auto_ChooseSoftKeyCommand(m_dialog, command))
            return true;
        std::fprintf(stderr, "image: the dialog offers no %s\n", value.c_str());
        m_result = 1;
        return false;
    }
    // The option's check let through only whole numbers up to 3600000, so stoul can neither throw
    // nor overflow here.
    if (name == "--wait")
        CViewerSession::Wait(unsigned(std::stoul(value)));
    else if (name == "--rotate")
        Auto_Rotate();
    else if (name == "--input-panel")
        Auto_SetInputPanel(value == "up");
    return true;
}

// Called from the responder for a step that left the dialog open, and from Run for one that closed
// it. Steps are numbered from 1 in the output.
void CPropsRun::Report(size_t index)
{
    const std::string text = Viewer_StepText(m_line.steps[index]);
    m_session->PrintLaunches();
    std::printf("%zu %s\n", index + 1, text.c_str());
    std::fflush(stdout);
    if (!m_session->Screenshot(Viewer_StepShotName(index, text)))
        m_result = 1;
}

AUTO_ANSWER CPropsRun::ReportInside(const AUTO_MODAL &modal)
{
    // The same dialog asks again while it is closing; its contents are printed once.
    if (modal.hwnd == m_inside)
        return kWait;
    m_inside = modal.hwnd;
    // The step is reported while the dialog it opened is still up, so the screenshot shows that
    // dialog.
    if (m_pending) {
        Report(*m_pending);
        m_pending.reset();
    }
    // The first EXIF value control marks the details page. Anything else is treated as the rights
    // view.
    if (Auto_FindChild(modal.hwnd, IDC_EXIF_VALUE_FIRST, nullptr, nullptr)) {
        Image_PrintShownExifValues(modal.hwnd);
        Auto_PressTitleButton();
        return WaitOn(modal.hwnd);
    }
    // The rights view: its lines over its OK button.
    for (HWND line = GetWindow(modal.hwnd, GW_CHILD); line; line = GetWindow(line, GW_HWNDNEXT))
        if (GetDlgCtrlID(line) != IDOK)
            std::printf("rights: %s\n", Narrow(Auto_GetText(line)).c_str());
    std::fflush(stdout);
    // Ends the rights view as its OK button would, with no press needed.
    return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
}

// ---- The wallpaper ------------------------------------------------------------------

// The files of "\Windows\" and their bytes.
std::map<std::u16string, std::string> WindowsFiles()
{
    // The map keeps the paths sorted, which gives PrintFiles a steady order of output.
    std::map<std::u16string, std::string> files;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(u"\\Windows\\*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        // In a do loop, continue goes on to the condition, so the next file is still fetched.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::u16string path = std::u16string(u"\\Windows\\") + found.cFileName;
        std::string bytes;
        File_ReadAll(path.c_str(), &bytes);
        files[path] = bytes;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
}

// Drives two dialogs, one over the other: the preview, whose soft key command opens the wallpaper
// dialog, and the wallpaper dialog, where the steps are taken. When the second has gone, the
// preview is closed in turn. The command line is held by reference.
class CWallpaperRun {
public:
    CWallpaperRun(const IMAGE_WALLPAPER_LINE &line, const CString &path, MEDIA_TYPE type)
        : m_line(line), m_path(path), m_type(type)
    {
    }

    int Run();

private:
    AUTO_ANSWER Respond(const AUTO_MODAL &modal);
    AUTO_ANSWER InWallpaper(const AUTO_MODAL &modal);
    void Act(size_t index);
    void Report(size_t index);
    std::string Box() const;
    // What the save changed in "\Windows\".
    void PrintFiles(const std::map<std::u16string, std::string> &before);
    // The wallpaper dialog's own result, from the journal of modal windows:
    // the dialog that ended before the preview.
    static INT_PTR WallpaperResult();

    const IMAGE_WALLPAPER_LINE &m_line;
    const CString m_path;
    const MEDIA_TYPE m_type;
    std::unique_ptr<CViewerSession> m_session;
    int m_result = 0;
    HWND m_preview = nullptr;
    HWND m_wallpaper = nullptr;
    // Set when the preview does not offer the wallpaper command.
    bool m_refused = false;
    // Set once the preview's closing button is pressed, so that it is pressed only once.
    bool m_previewDone = false;
    size_t m_next = 0;
    std::optional<size_t> m_pending;
    // Set when the wallpaper dialog is told to confirm or cancel. It ends the steps there and lets
    // Respond close the preview.
    bool m_finished = false;
};

int CWallpaperRun::Run()
{
    // Taken before the session and the dialogs, so that PrintFiles can show what the run changed.
    const std::map<std::u16string, std::string> before = WindowsFiles();
    m_session = std::make_unique<CViewerSession>(m_line.screen, FileNameOf(m_path), std::vector<std::string>{},
                                                 m_line.screenshots);
    // WallpaperResult counts from the journal's end, so dialogs from before this run must not be
    // in it.
    Auto_ClearModalJournal();
    const DWORD responder = Auto_AddResponder([this](const AUTO_MODAL &modal) { return Respond(modal); });
    CImagePreviewDlg::Show(m_session->Frame(), m_path, m_type, TRUE);
    Auto_RemoveResponder(responder);
    Auto_RunUntilIdle();
    ReleaseMediaLibraries();
    // Tested first, because a refusal also leaves m_wallpaper null and would otherwise get the
    // less exact message below.
    if (m_refused) {
        std::fprintf(stderr, "image: %s cannot be used as a wallpaper\n", m_line.file.c_str());
        return 1;
    }
    if (!m_wallpaper) {
        std::fprintf(stderr, "image: the wallpaper dialog did not open\n");
        return 1;
    }
    PrintFiles(before);
    // Only 1 counts as saved. A cancelled dialog's files are still compared above, but the command
    // then ends with status 1.
    if (WallpaperResult() != 1) {
        std::fprintf(stderr, "image: the wallpaper was not saved\n");
        return 1;
    }
    // Read back from the settings, so this is the stored value and not the text typed into the
    // box.
    std::printf("saved transparency %lu\n", static_cast<unsigned long>(Config_GetDword(SETTING_DWORD_TRANSPARENCY_SAVED)));
    return m_result;
}

// The first dialog to come is taken for the preview, and any other goes to InWallpaper.
AUTO_ANSWER CWallpaperRun::Respond(const AUTO_MODAL &modal)
{
    if (modal.kind != AUTO_MODAL_DIALOG)
        return kPass;
    if (!m_preview) {
        m_preview = modal.hwnd;
        m_refused = !Auto_ChooseSoftKeyCommand(m_preview, IDM_PREVIEW_WALLPAPER);
        return WaitOn(modal.hwnd);
    }
    if (modal.hwnd != m_preview)
        return InWallpaper(modal);
    // Back on the preview once the wallpaper dialog went, or refused.
    if ((m_refused || m_finished) && !m_previewDone) {
        m_previewDone = true;
        Auto_PressTitleButton();
        return WaitOn(modal.hwnd);
    }
    return kPass;
}

std::string CWallpaperRun::Box() const
{
    return Narrow(Auto_GetText(GetDlgItem(m_wallpaper, IDC_WALLPAPER_TRANSPARENCY)));
}

// Like the properties run, does one thing per call: the opening line, then each step and its
// report in turn, and last the confirming or cancelling.
AUTO_ANSWER CWallpaperRun::InWallpaper(const AUTO_MODAL &modal)
{
    if (!m_wallpaper) {
        m_wallpaper = modal.hwnd;
        std::printf("opened wallpaper %s screen %s transparency %s\n", m_line.file.c_str(),
                    CViewerSession::ScreenText().c_str(), Box().c_str());
        std::fflush(stdout);
        if (!m_session->Screenshot("0-opened"))
            m_result = 1;
    } else if (modal.hwnd != m_wallpaper || m_finished) {
        return kPass;
    } else if (m_pending) {
        Report(*m_pending);
        m_pending.reset();
    } else if (m_next < m_line.steps.size()) {
        Act(m_next);
        // Stores the index just taken and then moves on: after the first step m_pending is 0 and
        // m_next is 1.
        m_pending = m_next++;
    } else {
        // Set before the press, so that any call the press brings about already finds the steps
        // finished.
        m_finished = true;
        if (m_line.cancel)
            Auto_PressTitleButton();
        else
            Auto_ChooseSoftKeyCommand(m_wallpaper, IDM_KIND_OK);
    }
    return WaitOn(modal.hwnd);
}

void CWallpaperRun::Act(size_t index)
{
    const auto &[name, value] = m_line.steps[index];
    HWND box = GetDlgItem(m_wallpaper, IDC_WALLPAPER_TRANSPARENCY);
    // A tap returns early, since tapping the box first would be a second tap that nobody asked
    // for.
    if (name == "--tap") {
        POINT point{};
        Viewer_ParsePoint(value, &point);
        Auto_ClickAt(point);
        return;
    }
    // The box is tapped first, as a person gives it the keys.
    Auto_Click(box);
    if (name == "--key") {
        Auto_KeyPress(value == "up" ? VK_UP : VK_DOWN);
        return;
    }
    // Empties the box one character at a time: with "50" in it the cursor goes to the end and
    // Backspace is pressed twice. The length is read once at the start, because it shrinks as the
    // keys are handled.
    Auto_KeyPress(VK_END);
    for (int i = GetWindowTextLengthW(box); i > 0; --i)
        Auto_KeyPress(VK_BACK);
    Auto_TypeText(Widen(value).c_str());
}

void CWallpaperRun::Report(size_t index)
{
    const std::string text = Viewer_StepText(m_line.steps[index]);
    std::printf("%zu %s -> transparency %s\n", index + 1, text.c_str(), Box().c_str());
    std::fflush(stdout);
    if (!m_session->Screenshot(Viewer_StepShotName(index, text)))
        m_result = 1;
}

// Compares the contents, not the dates, so a file written again with the same bytes is not listed.
// Removed files come first, then new and changed ones.
void CWallpaperRun::PrintFiles(const std::map<std::u16string, std::string> &before)
{
    const std::map<std::u16string, std::string> after = WindowsFiles();
    for (const auto &[path, bytes] : before)
        if (!after.count(path))
            std::printf("removed %s\n", Narrow(path).c_str());
    for (const auto &[path, bytes] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second == bytes)
            continue;
        SIZE size{};
        const MEDIA_TYPE type = Media_TypeFromExtension(path.c_str(), FALSE);
        Image_GetFileInfo(path.c_str(), &size, nullptr, type);
        const char *format = Image_FormatName(type);
        std::printf("wrote %s %ldx%ld %s\n", Narrow(path).c_str(), long(size.cx),
                    long(size.cy), format ? format : "-");
    }
    std::fflush(stdout);
}

// The wallpaper dialog ends before the preview under it, so its answer is the last but one:
// answers of 1 and then 0 give 1. Menus are left out of the count. With fewer than two dialogs the
// result is 0, which Run takes as not saved.
INT_PTR CWallpaperRun::WallpaperResult()
{
    std::vector<INT_PTR> dialogs;
    for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
        if (event.kind == AUTO_MODAL_DIALOG)
            dialogs.push_back(event.answer);
    return dialogs.size() >= 2 ? dialogs[dialogs.size() - 2] : 0;
}

// The file as the device has it; false, after saying so, when it is not.
bool DeviceFileExists(const std::string &file, CString *path)
{
    *path = CString(DevicePath(file).c_str());
    // The path is filled in either way, but callers go on only when this is true.
    if (File_Exists(*path))
        return true;
    std::fprintf(stderr, "image: no file %s\n", file.c_str());
    return false;
}

}  // namespace

// The names here must match the ones that CPropsRun::Act compares with. A name it does not know
// would pass there as taken without doing anything.
std::vector<Command::StepOption> Image_PropsStepOptions()
{
    return {
        {"--press", "COMMAND", "chooses details, rights or close from the soft keys, or presses done",
         [](const std::string &v) { return PropsCommandOf(v) != 0; }},
        {"--input-panel", "up|down", "raises or lowers the input panel",
         Cli_OneOf({"up", "down"})},
        {"--rotate", "", "turns the screen by 90 degrees", {}},
        {"--wait", "MS", "lets MS milliseconds of the platform clock pass", Cli_WholeNumber(0, 3600000)},
    };
}

// Returns the run's status, or 1 when the file is missing, in which case no session is made.
int Image_ShowProperties(const IMAGE_PROPS_LINE &line)
{
    CString path;
    if (!DeviceFileExists(line.file, &path))
        return 1;
    CPropsRun run(line, path, Media_TypeFromExtension(path, FALSE));
    return run.Run();
}

// CWallpaperRun::Act has tests for --tap and --key and treats any other name as --transparency, so
// a new step needs a branch of its own there.
std::vector<Command::StepOption> Image_WallpaperStepOptions()
{
    return {
        {"--transparency", "N", "types N into the transparency box", Cli_WholeNumber(0, 999)},
        {"--key", "up|down", "presses Up or Down in the transparency box",
         Cli_OneOf({"up", "down"})},
        {"--tap", "X,Y", "taps the screen at a point, on the preview to frame the picture",
         [](const std::string &v) {
             // Only a scratch value; Act parses the point again.
             POINT point;
             return Viewer_ParsePoint(v, &point);
         }},
    };
}

int Image_SetWallpaper(const IMAGE_WALLPAPER_LINE &line)
{
    CString path;
    if (!DeviceFileExists(line.file, &path))
        return 1;
    CWallpaperRun run(line, path, Media_TypeFromExtension(path, FALSE));
    return run.Run();
}
