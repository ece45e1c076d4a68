// Driving a form of the device's messaging host from outside its process,
// as the commands that act as a person do it: what the host journals of a
// request, the boxes the form showed, screenshots of the form's screen, the
// forms' UI texts and waits for what the form shows.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/framework/ResModule.h"
#include "platform/windows.h"

using FormClock = std::chrono::steady_clock;

// How long a form may take to show a step: text typed into a field, a
// modal window opening or closing.
constexpr auto kFormSettle = std::chrono::seconds(5);
constexpr auto kFormPoll = std::chrono::milliseconds(20);

// Prints "<command>: <text>" on stderr; 1, a command's exit code for it.
int Form_Fail(const char *command, const std::string &text);

// ---- The host's journal ---------------------------------------------------

// One request line of the messaging host's journal.
struct JournalLine {
    std::string kind, result, seq, key;
    DWORD status = 0;
    // The message class the request named, or what the line tells of it
    // (a folder's name); "-" for none.
    std::string msgClass;
};

std::vector<JournalLine> Form_ReadHostJournal();
// The lines of one request, in order.
std::vector<JournalLine> Form_LinesOfRequest(LONGLONG sequence);
bool Form_Succeeded(const JournalLine &line);
// The journal's last line as written, or a sentence saying it is empty.
std::string Form_LastJournalLine();
// The sequence of the last request that opened a form (a succeeded line the
// test takes) whose form has no "closed" line; 0 for none.
LONGLONG Form_OpenRequest(bool (*opening)(const JournalLine &line));

// ---- The boxes the form showed --------------------------------------------

// "OK", "Cancel", "Yes", "No", else the number.
std::string Form_AnswerName(INT_PTR answer);
// Prints "message: <text> [<answer>]" for each box and dialog that ended on
// the device since `seen` (a dialog the command ended itself is no news),
// and gives their texts.
std::vector<std::string> Form_ReportBoxes(size_t *seen);

// ---- Screenshots ----------------------------------------------------------

// The width and height a PNG file declares.
bool Form_PngSize(const std::string &path, unsigned *width, unsigned *height);
// With a folder, saves the screen of the window's process as the file name
// there and prints "screenshot <path> <w>x<h>"; false, with the reason
// printed, when it could not be saved. Without a folder true.
bool Form_Screenshot(const char *command, const std::optional<std::string> &folder, HWND window,
                     const std::string &name);
// Whether files can be written in the folder, made when missing.
bool Form_FolderWritable(const std::string &folder);

// ---- UI texts -------------------------------------------------------------

// A UI string of the device's resource module, as the forms show it.
std::u16string Form_UiText(UINT id);
// A box's text loaded from the UI strings, cut to the part before its first
// format argument so that it matches the box whatever was put in.
std::u16string Form_QuestionMatch(CResModule &resources, UINT id);
// The caption a dialog template of the string module gives its dialog.
std::u16string Form_DialogCaption(CResModule &resources, UINT templateId);
// The same of a static text in a dialog template of the string module, as
// the dialog shows it before its own code fills the argument in.
std::u16string Form_DialogTextMatch(CResModule &resources, UINT templateId, int controlId);

// ---- Waits ------------------------------------------------------------------

// Waits for the condition, polling, until the time; whether it held.
template <class Done>
bool Form_WaitUntil(Done done, FormClock::time_point until)
{
    for (;;) {
        if (done())
            return true;
        if (FormClock::now() >= until)
            return false;
        std::this_thread::sleep_for(kFormPoll);
    }
}

// Whether the window exists and shows.
bool Form_Shown(HWND window);
// Waits for a modal window to end after the key that ends it; false, with
// "the <what> stayed open" printed, when it stays.
bool Form_WaitClosed(const char *command, HWND window, const char *what);
// Types the text into the field that has the focus, and waits until it
// ends with it; false, with "the <what> did not take the text" printed,
// when it does not.
bool Form_TypeInto(const char *command, HWND field, const std::u16string &text, const char *what);
