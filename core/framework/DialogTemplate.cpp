/*
 * Builds a dialog template in memory as a run of 16-bit words and shows it through the Win32
 * indirect dialog calls. The constructor writes the header, each AddControl appends one item and
 * raises the count in the header, and the finished words go to one of the two functions at the
 * end. Those give the dialog a brush and pass the dialog object to the framework's window
 * procedure. Add the controls before taking the template pointer, as a growing vector can move its
 * words.
 */
#include "core/framework/DialogTemplate.h"

#include "core/framework/Global.h"

namespace {

constexpr WORD kPointSize = 9;
constexpr char16_t kFace[] = u"Tahoma";
// Where the item count sits: after the style and extended style.
constexpr size_t kCountWord = 4;

// What WM_INITDIALOG's parameter points at: the framework procedure takes
// the dialog object from its first word, as for CBaseDialog's own runs.
struct INDIRECT_BLOCK {
    CBaseDialog *object;
    UINT_PTR templateId;
};

INT_PTR IndirectDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CBaseWnd::WindowProc(hwnd, msg, wParam, lParam);
}

void GiveWhiteBrush(CBaseDialog *dialog)
{
    if (!dialog->m_hBrush)
        dialog->m_hBrush = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
}

}  // namespace

CDialogTemplate::CDialogTemplate(DWORD style, LPCWSTR caption, short x, short y, short cx, short cy)
{
    // DS_SETFONT announces the point size and face after the caption; without it they would be
    // read as part of the first item.
    AddDword(style | DS_SETFONT);
    AddDword(0);
    m_words.push_back(0);  // the item count, kept up by AddControl
    m_words.push_back(WORD(x));
    m_words.push_back(WORD(y));
    m_words.push_back(WORD(cx));
    m_words.push_back(WORD(cy));
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the system's dialog class
    AddText(caption);
    m_words.push_back(kPointSize);
    AddText(kFace);
}

void CDialogTemplate::AddControl(WORD id, DIALOG_CONTROL_CLASS controlClass, LPCWSTR text, DWORD style, short x,
                                 short y, short cx, short cy)
{
    // An odd word count is not a multiple of four bytes. Caption "Hi" makes a header of 22 words
    // and needs no padding; "Hey" makes 23, so one word is added.
    if (m_words.size() % 2)
        m_words.push_back(0);
    AddDword(style | WS_CHILD);
    AddDword(0);
    m_words.push_back(WORD(x));
    m_words.push_back(WORD(y));
    m_words.push_back(WORD(cx));
    m_words.push_back(WORD(cy));
    m_words.push_back(id);
    // 0xFFFF says that the next word is a class ordinal, not the first character of a class name.
    m_words.push_back(0xFFFF);
    m_words.push_back(controlClass);
    AddText(text);
    m_words.push_back(0);  // no creation data
    m_words[kCountWord] = WORD(++m_nControls);
}

void CDialogTemplate::AddDword(DWORD value)
{
    m_words.push_back(WORD(value & 0xFFFF));
    m_words.push_back(WORD(value >> 16));
}

void CDialogTemplate::AddText(LPCWSTR text)
{
    // Null text is written like an empty string: just the terminator.
    for (LPCWSTR c = text; c && *c; ++c)
        m_words.push_back(WORD(*c));
    m_words.push_back(0);
}

int Dialog_DoModalIndirect(CBaseDialog *dialog, HINSTANCE module, const DLGTEMPLATE *dialogTemplate, HWND parent)
{
    if (!dialog || !dialogTemplate)
        return -1;
    GiveWhiteBrush(dialog);
    QVR_Global *global = QVR_Global::GetGlobal();
    // The dialog call returns only when the dialog has ended or failed, so the count covers its
    // whole run and drops again after a failure too.
    InterlockedIncrement(&global->m_nModalDialogs);
    INDIRECT_BLOCK block{dialog, 0};
    int result = int(DialogBoxIndirectParamW(module, dialogTemplate, parent, &IndirectDialogProc, LPARAM(&block)));
    InterlockedDecrement(&global->m_nModalDialogs);
    return result;
}

BOOL Dialog_CreateIndirect(CBaseDialog *dialog, HINSTANCE module, const DLGTEMPLATE *dialogTemplate, HWND parent)
{
    if (!dialog || !dialogTemplate)
        return FALSE;
    GiveWhiteBrush(dialog);
    // WM_INITDIALOG reads the block before the call returns.
    INDIRECT_BLOCK block{dialog, 0};
    dialog->m_hWnd =
        CreateDialogIndirectParamW(module, dialogTemplate, parent, &IndirectDialogProc, LPARAM(&block));
    if (!dialog->m_hWnd)
        return FALSE;
    return dialog->OnCreate();
}
