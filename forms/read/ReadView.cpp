#include "forms/read/ReadView.h"

#include <new>
#include <vector>

#include "core/framework/DialogTemplate.h"
#include "core/framework/Global.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"

namespace {

const MSGMAP_ENTRY kEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CReadView::OnInitDialog>(WM_INITDIALOG),
    MsgMap_End(),
};

// "<n>: <file>, <file>" in the slots' order: picture, text, sound, video.
std::vector<CString> SlideLines(CMMSMessage *message)
{
    std::vector<CString> lines;
    CMsgContent *content = message->GetContent(FALSE);
    if (!content)
        return lines;
    int number = 0;
    for (LIST_NODE *node = content->m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        CString line;
        line.Format(u"%d:", ++number);
        BOOL first = TRUE;
        for (int slot = 0; slide && slot < SLIDE_SLOTS; ++slot) {
            const MMS_SLIDE_MEDIA *media = slide->media[slot];
            if (!media || !media->part)
                continue;
            line += first ? u" " : u", ";
            line += media->part->fileName;
            first = FALSE;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

const MSGMAP CReadView::s_messageMap = {&CBaseDialog::s_messageMap, kEntries};

CReadView::~CReadView()
{
    DetachFromForm();
}

const MSGMAP *CReadView::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CReadView::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    return TRUE;
}

BOOL CReadView::ShowMessage(CMMSMessage *message, HWND window, HINSTANCE, int)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!message || !global->m_hFormWnd)
        return FALSE;
    CString subject;
    if (CMsgProps *props = message->GetProps())
        props->GetSubject(&subject);
    std::vector<CString> lines = SlideLines(message);

    const short lineHeight = 10;
    const short top = 4;
    const short linesHeight = short(lines.size()) * lineHeight;
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_BORDER | WS_VISIBLE | DS_MODALFRAME, subject, 2, 20, 114,
                           short(top + linesHeight + 24));
    for (size_t i = 0; i < lines.size(); ++i)
        dialog.AddControl(WORD(READVIEW_FIRST_LINE + i), DIALOG_CLASS_STATIC, lines[i], WS_VISIBLE | SS_LEFT, 4,
                          short(top + short(i) * lineHeight), 106, lineHeight);
    const short buttons = short(top + linesHeight + 4);
    dialog.AddControl(IDOK, DIALOG_CLASS_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 8, buttons, 46,
                      14);
    dialog.AddControl(IDCANCEL, DIALOG_CLASS_BUTTON, u"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, buttons,
                      46, 14);

    CReadView *view = new (std::nothrow) CReadView;
    if (!view)
        return FALSE;
    int ended = Dialog_DoModalIndirect(view, global->m_hInstance, dialog.Get(), window);
    delete view;
    return ended == IDOK;
}
