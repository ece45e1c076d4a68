/*
 * Follows a form in another process through what it leaves behind: a journal file in the device's
 * folder, the device's record of modal windows, and the state and text of its windows. Nothing is
 * cached here between calls; the host's journal is read again from its start each time, and the
 * caller holds its own position in the modal record. Texts to look for come from the resources,
 * with those that take arguments cut at the first one. The waits poll until a deadline, then print
 * the reason under the caller's command name and return false.
 */
#include "tools/tessaly/FormDriving.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/automation.h"
#include "platform/testing.h"
#include "tools/tessaly/Commands.h"

int Form_Fail(const char *command, const std::string &text)
{
    std::fprintf(stderr, "%s: %s\n", command, text.c_str());
    return 1;
}

// ---- The host's journal ---------------------------------------------------

std::vector<JournalLine> Form_ReadHostJournal()
{
    // A journal that can't be opened gives an empty list, the same as one without request lines.
    std::vector<JournalLine> lines;
    std::ifstream in(Test_GetDevice() + "/messaging.journal");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // A request line has exactly seven tab-separated fields, the last two starting with "seq="
        // and "key=". Other lines are passed over without a message. The tests run left to right,
        // so the size must come first to keep fields[5] and fields[6] in range.
        if (fields.size() != 7 || fields[5].rfind("seq=", 0) != 0 || fields[6].rfind("key=", 0) != 0)
            continue;
        // The fields are not in the struct's order: the file has kind, class, result, status, seq,
        // key from its second field on. The substr(4) drops the prefix, so "seq=12" is kept as
        // "12". The 0 holds the status's place until the next line parses it.
        JournalLine parsed{fields[1], fields[3], fields[5].substr(4), fields[6].substr(4), 0, fields[2]};
        parsed.status = DWORD(std::strtoul(fields[4].c_str(), nullptr, 10));
        lines.push_back(std::move(parsed));
    }
    return lines;
}

std::vector<JournalLine> Form_LinesOfRequest(LONGLONG sequence)
{
    std::vector<JournalLine> lines;
    // The sequence is compared as text, so the journal must write it in plain decimal: 12 matches
    // "12" but not "012".
    for (JournalLine &line : Form_ReadHostJournal())
        if (line.seq == std::to_string(sequence))
            lines.push_back(std::move(line));
    return lines;
}

bool Form_Succeeded(const JournalLine &line)
{
    // The result stays text and is compared whole, so only zero written with eight digits counts
    // as success.
    return line.result == "0x00000000";
}

std::string Form_LastJournalLine()
{
    // Reads the raw lines, so this can return one that Form_ReadHostJournal would skip. Blank
    // lines don't count as the last.
    std::ifstream in(Test_GetDevice() + "/messaging.journal");
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            last = line;
    return last.empty() ? "the host's journal is empty" : last;
}

LONGLONG Form_OpenRequest(bool (*opening)(const JournalLine &line))
{
    const std::vector<JournalLine> lines = Form_ReadHostJournal();
    // Goes from the newest line back. If 4 and 5 both opened and 5 has closed, 5 is passed over
    // and 4 is returned.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!opening(*it) || !Form_Succeeded(*it))
            continue;
        // The whole journal is searched for the closing line, whatever its position or result.
        const bool closed = std::any_of(lines.begin(), lines.end(),
                                        [&](const JournalLine &l) { return l.seq == it->seq && l.kind == "closed"; });
        if (!closed)
            return std::strtoll(it->seq.c_str(), nullptr, 10);
    }
    return 0;
}

// ---- The boxes the form showed --------------------------------------------

std::string Form_AnswerName(INT_PTR answer)
{
    switch (answer) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return std::to_string(answer);
    }
}

// The caller keeps the position between calls. It moves past the skipped events too, so none is
// looked at twice, and it never moves back even if the record has become shorter. Starting it at
// the record's present size leaves out earlier boxes.
std::vector<std::string> Form_ReportBoxes(size_t *seen)
{
    std::vector<std::string> texts;
    const std::vector<AUTO_MODAL_EVENT> events = Auto_ReadDeviceModalJournal();
    for (size_t i = *seen; i < events.size(); ++i) {
        if (events[i].kind != AUTO_MODAL_MESSAGEBOX && events[i].kind != AUTO_MODAL_DIALOG)
            continue;
        // The dialogs the command answered itself are no news, nor those
        // that went with their form (a read view closed for the reply).
        if (events[i].kind == AUTO_MODAL_DIALOG &&
            (events[i].how == AUTO_HOW::Window || events[i].how == AUTO_HOW::Destroyed))
            continue;
        const std::string text = Narrow(events[i].text);
        std::printf("message: %s [%s]\n", text.c_str(), Form_AnswerName(events[i].answer).c_str());
        texts.push_back(text);
    }
    *seen = std::max(*seen, events.size());
    return texts;
}

// ---- Screenshots ----------------------------------------------------------

bool Form_PngSize(const std::string &path, unsigned *width, unsigned *height)
{
    // A PNG begins with 8 signature bytes, then the header chunk's length and type, 4 bytes each,
    // so width sits at byte 16 and height at byte 20. A file shorter than 24 bytes fails the read.
    unsigned char header[24] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(header), sizeof header) || header[1] != 'P' || header[2] != 'N')
        return false;
    // PNG numbers are big-endian: bytes 00 00 01 E0 give 0x1E0, or 480. The cast keeps a high
    // first byte from being shifted into the sign bit of an int.
    auto word = [&](int at) {
        return unsigned(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    *width = word(16);
    *height = word(20);
    return true;
}

bool Form_Screenshot(const char *command, const std::optional<std::string> &folder, HWND window,
                     const std::string &name)
{
    if (!folder)
        return true;
    const std::string path = (std::filesystem::path(*folder) / name).string();
    unsigned width = 0, height = 0;
    // The size is read back from the file itself, so a save that reports success but leaves no
    // readable PNG header still counts as a failure.
    if (!Auto_SaveProcessScreenshot(window, path.c_str()) || !Form_PngSize(path, &width, &height)) {
        std::fprintf(stderr, "%s: no screenshot written to %s (error %lu)\n", command, path.c_str(),
                     (unsigned long)GetLastError());
        return false;
    }
    std::printf("screenshot %s %ux%u\n", path.c_str(), width, height);
    return true;
}

bool Form_FolderWritable(const std::string &folder)
{
    std::error_code error;
    // The error is not looked at here; the directory test below decides, which also covers a
    // folder that was there before.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return false;
    const std::filesystem::path probe = std::filesystem::path(folder) / ".compose-probe";
    // A failed open leaves the stream in a failed state, which turns into false. The temporary
    // stream is closed at the end of this statement, before the file is looked for and removed.
    bool written = static_cast<bool>(std::ofstream(probe) << "");
    written = written && std::filesystem::exists(probe, error);
    std::filesystem::remove(probe, error);
    return written;
}

// ---- UI texts -------------------------------------------------------------

std::u16string Form_UiText(UINT id)
{
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    CString text;
    resources.LoadString(&text, id);
    // Returns a copy, as the string and the resource module both end with this call.
    return std::u16string(static_cast<LPCWSTR>(text));
}

namespace {

// "Save %1 now?" becomes "Save": the cut leaves a space at the end, which is trimmed too. A text
// that begins with its argument gives an empty result.
std::u16string BeforeArgument(std::u16string match)
{
    const size_t argument = match.find(u'%');
    if (argument != std::u16string::npos)
        match.resize(argument);
    while (!match.empty() && match.back() == u' ')
        match.pop_back();
    return match;
}

// Handles no message, so the template's own texts stay as they were loaded.
INT_PTR NoDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The template made here, never shown, is the plainest way to its texts:
// the caption's for control 0, else the control's.
std::u16string TemplateText(CResModule &resources, UINT templateId, int controlId)
{
    // Each step runs only if the one before it gave something, so a missing module or template
    // ends as a null dialog and an empty text.
    HMODULE module = resources.GetStringModule();
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void *data = loaded ? LockResource(loaded) : nullptr;
    HWND dialog = data ? CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(data), nullptr,
                                                    &NoDialogProc, 0)
                       : nullptr;
    if (!dialog)
        return {};
    // Holds 511 characters and the terminator; a longer text is cut there.
    WCHAR text[512] = {};
    if (controlId)
        GetDlgItemTextW(dialog, controlId, text, 512);
    else
        GetWindowTextW(dialog, text, 512);
    DestroyWindow(dialog);
    return text;
}

}  // namespace

std::u16string Form_QuestionMatch(CResModule &resources, UINT id)
{
    CString text;
    resources.LoadString(&text, id);
    return BeforeArgument(static_cast<LPCWSTR>(text));
}

std::u16string Form_DialogCaption(CResModule &resources, UINT templateId)
{
    // Control 0 asks for the caption, which is returned whole, without the cut at an argument.
    return TemplateText(resources, templateId, 0);
}

std::u16string Form_DialogTextMatch(CResModule &resources, UINT templateId, int controlId)
{
    return BeforeArgument(TemplateText(resources, templateId, controlId));
}

// ---- Waits ------------------------------------------------------------------

bool Form_Shown(HWND window)
{
    // One snapshot answers both questions, so existence and visibility belong to the same moment.
    const AUTO_WINDOW_STATE state = Auto_GetDeviceState(window);
    return state.exists && state.visible;
}

bool Form_WaitClosed(const char *command, HWND window, const char *what)
{
    // Closed means that the window no longer exists; one that is merely hidden still counts as
    // open. The deadline starts at this call, so each wait has the full settling time.
    if (Form_WaitUntil([&] { return !Auto_GetDeviceState(window).exists; }, FormClock::now() + kFormSettle))
        return true;
    Form_Fail(command, std::string("the ") + what + " stayed open");
    return false;
}

bool Form_TypeInto(const char *command, HWND field, const std::u16string &text, const char *what)
{
    // If the typing itself fails, the wait is skipped and the failure is reported at once.
    const bool typed = Auto_DeviceTypeText(field, text.c_str());
    const bool took = typed && Form_WaitUntil(
                                   [&] {
                                       const std::u16string now = Auto_GetText(field);
                                       // Only the end of the field is compared, so text already
                                       // there does no harm: "hello" typed after "Re: " is
                                       // compared from position 9 - 5 = 4. The size test must come
                                       // first, or the subtraction would wrap around while the
                                       // field is still shorter than the text.
                                       return now.size() >= text.size() &&
                                              now.compare(now.size() - text.size(), text.size(), text) == 0;
                                   },
                                   FormClock::now() + kFormSettle);
    if (!took)
        Form_Fail(command, std::string("the ") + what + " did not take the text");
    return took;
}
