/*
 * Runs the header pane of a compose window: Bcc, Cc, To and subject rows stacked from the top, an
 * attachments button and an alpha tag line. SetOwner has to come before Create, because
 * WM_INITDIALOG fills the fields from the owner's message through ReadHeader and LoadFields.
 * SaveToMessage and RestoreOriginalHeader carry data back to that message. Typing is turned into
 * line counts; a changed count resizes the field, shifts the rows beneath it and is reported to
 * the owner window, which holds the pane. Choosers and message boxes run modally and may outlive
 * the pane, so handlers check a saved window handle afterwards.
 */
#include "forms/compose/ComposeHeader.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/address/Address.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AttachmentsDlg.h"
#include "forms/compose/CallLogDlg.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/ContactChooser.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/GestureInfo.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MessageForward.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/SlideModel.h"

namespace {

// The subject EDIT's own procedure: one pane at a time.
WNDPROC g_subjectProc = nullptr;

constexpr int kRecipientTextLimit = 1023;
// Applied twice: as the EDIT's typing limit and as a cut on a loaded subject, because EM_LIMITTEXT
// doesn't restrict text set by the program.
constexpr int kSubjectLimit = 40;
constexpr int kLabelFontKind = 0;
constexpr int kLabelFontPoints = 12;
constexpr COLORREF kFieldLineColour = 0xC6C3C6;
// A system colour index, not a colour value; it has to go through GetSysColor before a DC can use
// it.
constexpr int kMenuTextColour = COLOR_MENUTEXT;
// The compose window's call-log command, carried in a choose command's lParam.
constexpr WORD kCallLogCommand = 40921;
// The alpha display text is cut to fit the line.
constexpr int kAlphaCharsPortrait = 15;
constexpr int kAlphaCharsLandscape = 30;
constexpr WCHAR kPhoneInputClass[] = u"phone";

// The order To, Cc, Bcc matches the field and list arrays in LoadFields, which pair up by index.
// Reordering this array alone would attach a field to the wrong EDIT.
const int kRecipientEdits[] = {IDC_HEADER_TO, IDC_HEADER_CC, IDC_HEADER_BCC};
const int kLabelFontIds[] = {IDC_HEADER_SUBJECT_LABEL, IDC_HEADER_LABEL_FIRST, IDC_HEADER_LABEL_SECOND,
                             IDC_HEADER_LABEL_THIRD, IDC_HEADER_ALPHA_TAG};

// What lies below each field, top to bottom: what moves when it grows.
const std::initializer_list<int> kBelowBcc = {IDC_HEADER_CC_LABEL,      IDC_HEADER_CC,      IDC_HEADER_TO_LABEL,
                                              IDC_HEADER_TO,            IDC_HEADER_SUBJECT_LABEL,
                                              IDC_HEADER_SUBJECT,       IDC_HEADER_ATTACHMENTS,
                                              IDC_HEADER_ALPHA_TAG};
// Labels are listed with their fields since both have to move by the same distance; an id left out
// would stay behind and be overlapped.
const std::initializer_list<int> kBelowCc = {IDC_HEADER_TO_LABEL,    IDC_HEADER_TO,          IDC_HEADER_SUBJECT_LABEL,
                                             IDC_HEADER_SUBJECT,     IDC_HEADER_ATTACHMENTS, IDC_HEADER_ALPHA_TAG};
const std::initializer_list<int> kBelowTo = {IDC_HEADER_SUBJECT_LABEL, IDC_HEADER_SUBJECT, IDC_HEADER_ATTACHMENTS,
                                             IDC_HEADER_ALPHA_TAG};
// The attachments button stands in the subject's own row, so a growing subject pushes down just
// the alpha tag line.
const std::initializer_list<int> kBelowSubject = {IDC_HEADER_ALPHA_TAG};

// Controls that share a handler are told apart by the id in the low word of wParam. A new field
// needs an entry here for its notifications to arrive, besides its place in the layout tables
// above.
const MSGMAP_ENTRY kComposeHeaderEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CComposeHeaderDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CComposeHeaderDlg::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CComposeHeaderDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CComposeHeaderDlg::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CComposeHeaderDlg::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_Message<&CComposeHeaderDlg::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_Message<&CComposeHeaderDlg::OnGesture>(WM_GESTURE),
    MsgMap_Message<&CComposeHeaderDlg::OnFieldTextChanged>(WM_MMS_RECIPIENT_TEXT_CHANGED),
    MsgMap_Message<&CComposeHeaderDlg::OnRecipientLimitQuery>(WM_MMS_RECIPIENT_LIMIT_QUERY),
    MsgMap_Message<&CComposeHeaderDlg::OnRecipientFocus>(WM_MMS_RECIPIENT_FOCUS),
    MsgMap_Message<&CComposeHeaderDlg::OnShowCaret>(WM_MMS_SHOW_CARET),
    MsgMap_Message<&CComposeHeaderDlg::OnRelayout>(WM_MMS_HEADER_RELAYOUT),
    MsgMap_Message<&CComposeHeaderDlg::OnOrientationChange>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_Command<&CComposeHeaderDlg::OnChooseRecipientsCommand>(IDC_HEADER_TO_LABEL),
    MsgMap_Command<&CComposeHeaderDlg::OnChooseRecipientsCommand>(IDC_HEADER_CC_LABEL),
    MsgMap_Command<&CComposeHeaderDlg::OnChooseRecipientsCommand>(IDC_HEADER_BCC_LABEL),
    MsgMap_Command<&CComposeHeaderDlg::OnFieldNotify>(IDC_HEADER_TO),
    MsgMap_Command<&CComposeHeaderDlg::OnFieldNotify>(IDC_HEADER_CC),
    MsgMap_Command<&CComposeHeaderDlg::OnFieldNotify>(IDC_HEADER_BCC),
    MsgMap_Command<&CComposeHeaderDlg::OnFieldNotify>(IDC_HEADER_SUBJECT),
    MsgMap_Command<&CComposeHeaderDlg::OnAddAlphaTag>(IDC_HEADER_ALPHA_TAG),
    MsgMap_Command<&CComposeHeaderDlg::OnAttachmentsButton>(IDC_HEADER_ATTACHMENTS),
    MsgMap_Command<&CComposeHeaderDlg::OnAttachments>(IDM_HEADER_ATTACHMENTS),
    MsgMap_Command<&CComposeHeaderDlg::OnRemoveAttachments>(IDM_HEADER_REMOVE_ATTACHMENTS),
    MsgMap_End(),
};

// The two classes that get the large dialog template, and with it the taller rows and wider line
// step set in the constructor.
bool IsLargeLayout(int screenClass)
{
    return screenClass == 1 || screenClass == 5;
}

int ScreenWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

CString WindowText(HWND hwnd)
{
    // A null window or one without text gives an empty string, so callers can pass GetDlgItem's
    // result unchecked.
    CString text;
    const int length = hwnd ? GetWindowTextLengthW(hwnd) : 0;
    if (length <= 0)
        return text;
    LPWSTR buffer = text.GetBuffer(length + 1);
    GetWindowTextW(hwnd, buffer, length + 1);
    // GetWindowTextLengthW may report more than is copied, so the length is taken again from the
    // terminator in the buffer.
    text.ReleaseBuffer();
    return text;
}

// A stored list compared as the fields give lists: ending in ';'.
CString Terminated(CString list)
{
    // "a;b" becomes "a;b;", while "a;b;" and the empty list stay as they are. An empty list
    // therefore doesn't turn into a lone ';' that would count as a difference.
    if (!list.IsEmpty() && list[list.GetLength() - 1] != u';')
        list += u";";
    return list;
}

bool SameText(const CString &a, const CString &b)
{
    // lstrcmpW respects case, so "Ann" and "ann" count as different texts.
    return lstrcmpW(a, b) == 0;
}

int EditLineCount(HWND edit)
{
    // At least 1 even when the message goes unanswered, so that (lines - 1) times the line step
    // can't go negative.
    return std::max(1, int(SendMessageW(edit, EM_GETLINECOUNT, 0, 0)));
}

// The caret may stay in a field of several lines until its first (Up) or
// last (Down) line.
bool CaretStaysInEdit(HWND edit, UINT key)
{
    // With a single line there is nowhere to go inside the field, so the key is left to move
    // between fields.
    const int lines = EditLineCount(edit);
    if (lines <= 1)
        return false;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The end of the selection stands in for the caret position.
    const int caret = int(end);
    // EM_LINEINDEX gives a line's first character. With lines starting at 0, 10 and 20, Up keeps a
    // caret at 12 in the field but lets one at 5 leave.
    if (key == VK_UP)
        return caret >= int(SendMessageW(edit, EM_LINEINDEX, 1, 0));
    // With the same line starts, Down keeps a caret at 12 in the field, as 12 is below 20, and
    // lets one at 20 or beyond leave.
    return caret < int(SendMessageW(edit, EM_LINEINDEX, WPARAM(lines - 1), 0));
}

BOOL InputPanelOn()
{
    SIPINFO info{};
    info.cbSize = sizeof info;
    return SHSipInfo(SPI_GETSIPINFO, 0, &info, 0) && (info.fdwFlags & SIPF_ON);
}

// The entries of a ';'-list, empty ones kept in their places.
std::vector<CString> Entries(const CString &list)
{
    std::vector<CString> entries;
    int start = 0;
    // The loop runs one step past the last character so that the text after the final ';' is
    // pushed too. "a;;b" gives three entries, "a;" gives "a" and an empty one, and an empty list
    // gives one empty entry.
    for (int i = 0; i <= list.GetLength(); ++i) {
        if (i == list.GetLength() || list[i] == u';') {
            entries.push_back(list.Mid(start, i - start));
            start = i + 1;
        }
    }
    return entries;
}

// The name list with every name that is its address itself emptied: the
// store names a recipient without a name by its address.
CString WithoutOwnAddresses(const CString &addresses, const CString &names)
{
    // Entries are paired by position, which is why Entries keeps the empty ones. Addresses
    // "5550100;5550101" with names "Ann;5550101" give "Ann;": the second name equals its address
    // and is emptied, but its place remains.
    const std::vector<CString> address = Entries(addresses);
    std::vector<CString> name = Entries(names);
    CString out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Names beyond the end of the address list have nothing to be compared with and are kept
        // as they are.
        if (i < address.size() && SameText(address[i], name[i]))
            name[i].Empty();
        out += name[i];
        if (i + 1 < name.size())
            out += u";";
    }
    return out;
}

bool Contains(const RECT &r, POINT point)
{
    // Left and top edges belong to the rectangle, right and bottom edges don't, so a point on a
    // shared border falls in one label only. An all-zero rectangle contains no point.
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

CComposeHeaderDlg *PaneOfWindow(HWND pane)
{
    // The window's user data is read as a CBaseWnd pointer and only then cast down. The dynamic
    // cast yields null for an empty slot or for a window object of another class, and callers have
    // to test for it.
    return dynamic_cast<CComposeHeaderDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(pane, GWLP_USERDATA)));
}

// Tabs as eight blanks and line breaks as one, the subject being one line.
CString FlattenPastedText(LPCWSTR text)
{
    CString flat(text);
    // "a", a tab and "b" followed by a line break and "c" comes out as "a", eight blanks, "b c".
    flat.Replace(u"\t", u"        ");
    flat.Replace(u"\r\n", u" ");
    return flat;
}

}  // namespace

const MSGMAP CComposeHeaderDlg::s_messageMap = {&CBaseDialog::s_messageMap, kComposeHeaderEntries};

CComposeHeaderDlg::CComposeHeaderDlg() : m_nCurrentField(IDC_HEADER_TO_LABEL)
{
    Ui_InitScreenDpi();
    // The screen class has to be known before Create, which picks the dialog template by it; the
    // row height and line step follow from the same class.
    m_nScreenClass = Ui_GetScreenLayoutClass();
    const bool large = IsLargeLayout(m_nScreenClass);
    m_nRowHeight = Ui_ScaleY(large ? 15 : 14);
    m_nLineStep = large ? 29 : (m_nScreenClass == 3 ? 19 : 14);
    // The saved procedure is shared by the whole program, so a pane may be constructed only once
    // the previous pane's subject EDIT is out of use. Otherwise that EDIT would lose the procedure
    // it still depends on.
    g_subjectProc = nullptr;
}

CComposeHeaderDlg::~CComposeHeaderDlg()
{
    // The pane owns its brush, bitmap and font. Controls and WM_CTLCOLORSTATIC replies use these
    // handles without owning them, so they have to last as long as the pane.
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
    if (m_hAttachBitmap)
        DeleteObject(m_hAttachBitmap);
    if (m_hLabelFont)
        DeleteObject(m_hLabelFont);
    // This control is a child of the pane, so Windows may already have destroyed it along with the
    // parent; the handle is tested before use.
    if (m_hSipPref && ::IsWindow(m_hSipPref))
        DestroyWindow(m_hSipPref);
    m_hBackBrush = nullptr;
    m_hAttachBitmap = nullptr;
    m_hLabelFont = nullptr;
    m_hSipPref = nullptr;
}

const MSGMAP *CComposeHeaderDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// ---- The owner ----------------------------------------------------------------

CMMSMessage *CComposeHeaderDlg::Message() const
{
    // The owner hands over the address of its message pointer, not the message. Reading through it
    // on every call means that a message the owner swaps in later is picked up here without
    // another SetOwner.
    return m_owner.message ? *m_owner.message : nullptr;
}

CMsgProps *CComposeHeaderDlg::Props() const
{
    CMMSMessage *message = Message();
    return message ? message->GetProps() : nullptr;
}

CSlideModel *CComposeHeaderDlg::SlideModel() const
{
    return m_owner.slideModel ? *m_owner.slideModel : nullptr;
}

HWND CComposeHeaderDlg::OwnerWnd() const
{
    // A destroyed owner reads as null, and callers then skip their notification instead of sending
    // to a dead handle.
    return m_owner.hwnd && ::IsWindow(m_owner.hwnd) ? m_owner.hwnd : nullptr;
}

BOOL CComposeHeaderDlg::HasFormWindow()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    // Used together with ::IsWindow after modal calls: when the form window is gone, the handlers
    // stop without touching the pane.
    return global && global->m_hFormWnd;
}

BOOL CComposeHeaderDlg::IsFixedRecipients() const
{
    CMsgProps *props = Props();
    // A nonzero value locks the recipients: the three edits are disabled, the choosers refuse to
    // open and SaveToMessage leaves the fields unresolved.
    return props && props->GetKindral();
}

BOOL CComposeHeaderDlg::IsVoiceMail() const
{
    // A voice mail maximum of zero switches the special case off, so such a message falls under
    // the general recipient limit instead of a limit of zero.
    return m_owner.messageClass && Msg_ClassIsSetting(*m_owner.messageClass, SETTING_STRING_VOICEMAIL_CLASS) &&
           Config_GetDword(SETTING_DWORD_MAX_VM_RECIPIENTS) != 0;
}

int CComposeHeaderDlg::RecipientLimit() const
{
    const int limit = int(Config_GetDword(SETTING_DWORD_MAX_RECIPIENTS));
    if (!IsVoiceMail())
        return limit;
    // The stricter limit wins: a general limit of 20 and a voice mail limit of 5 give 5, while 3
    // and 5 give 3.
    return std::min(limit, int(Config_GetDword(SETTING_DWORD_MAX_VM_RECIPIENTS)));
}

int CComposeHeaderDlg::RecipientTotal()
{
    // The limit applies to the three fields together, not to each one.
    return m_to.GetTokenCount() + m_cc.GetTokenCount() + m_bcc.GetTokenCount();
}

BOOL CComposeHeaderDlg::SetOwner(const COMPOSE_PANE_OWNER *owner, UINT readyMessage)
{
    if (!owner)
        return FALSE;
    // The structure is copied but the pointers inside it are not followed, so what they point at
    // has to outlive the pane.
    m_owner = *owner;
    m_nReadyMessage = readyMessage;
    // Snapshot of the header before editing; RestoreOriginalHeader writes these four texts back.
    ReadHeader(&m_strOrigTo, &m_strOrigCc, &m_strOrigBcc, &m_strOrigSubject);
    return TRUE;
}

BOOL CComposeHeaderDlg::ReadHeader(CString *to, CString *cc, CString *bcc, CString *subject)
{
    // Without a message the outputs are left untouched, so a caller sees whatever its strings held
    // before.
    CMsgProps *props = Props();
    if (!props)
        return FALSE;
    // Addresses and names come from the store as parallel lists and are merged position by
    // position below.
    CString names[3];
    props->GetRecipients(to, cc, bcc);
    props->GetRecipientNames(&names[0], &names[1], &names[2]);
    // Names alone would lose the addresses: each named entry becomes
    // "name"<address>, one stored under its own address stays bare.
    CString *lists[] = {to, cc, bcc};
    for (int i = 0; i < 3; ++i)
        Addr_CombineNamesAndAddresses(lists[i], WithoutOwnAddresses(*lists[i], names[i]));
    props->GetSubject(subject);
    return TRUE;
}

// ---- Creation and loading ----------------------------------------------------------

BOOL CComposeHeaderDlg::Create(HWND parent, const RECT &placement)
{
    // Stored before the window exists because WM_INITDIALOG arrives during creation, and the
    // layout then reads the width from this rectangle.
    m_rcPlacement = placement;
    const UINT templateId = IsLargeLayout(m_nScreenClass) ? IDD_COMPOSE_HEADER_LARGE : IDD_COMPOSE_HEADER;
    return CBaseDialog::Create(Res_GetStringModule(), parent, templateId);
}

LRESULT CComposeHeaderDlg::OnInitDialog(WPARAM, LPARAM)
{
    CResModule *resources = Res_GetProcessModule();
    // The handle tests keep a repeated initialisation from replacing, and so leaking, objects that
    // already exist.
    if (!m_hBackBrush)
        m_hBackBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    if (!m_hAttachBitmap && resources)
        m_hAttachBitmap = resources->LoadBitmap(IDB_HEADER_ATTACHMENTS);
    if (!m_hLabelFont && resources)
        m_hLabelFont = resources->CreateFont(kLabelFontKind, FALSE, kLabelFontPoints, FALSE);

    // The template text of the alpha tag line is a format string. It has to be read now, since
    // OnDraw later replaces the control's text with the formatted result.
    m_strAlphaFormat = WindowText(GetDlgItem(IDC_HEADER_ALPHA_TAG));
    m_strAlphaFormat.TrimLeft();
    m_strAlphaFormat.TrimRight();

    for (int id : kRecipientEdits)
        SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, kRecipientTextLimit, 0);
    HWND subject = GetDlgItem(IDC_HEADER_SUBJECT);
    SendMessageW(subject, EM_LIMITTEXT, kSubjectLimit, 0);
    if (m_hLabelFont)
        for (int id : kLabelFontIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_hLabelFont), FALSE);
    // Subclassing keeps the EDIT's former procedure, to which SubjectEditProc passes what it
    // doesn't handle itself.
    if (subject)
        g_subjectProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(subject, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubjectEditProc)));

    CString text, unused;
    // Filling the fields can raise EN_CHANGE; while this flag is set, OnFieldNotify doesn't mark
    // the header as modified.
    m_bLoading = TRUE;
    // Only the subject is wanted from this call, so the three recipient lists share a throwaway
    // string; LoadFields reads them again for the fields.
    ReadHeader(&unused, &unused, &unused, &text);
    // Loading from the message returns before the relayout flag is looked at, so the layout is
    // done by the explicit calls further down.
    LoadFields(TRUE, TRUE, FALSE);
    // The EDIT's own limit covers typing only, so a longer stored subject is cut here: 45
    // characters become the first 40.
    if (text.GetLength() > kSubjectLimit)
        text = text.Left(kSubjectLimit);
    if (!text.IsEmpty() && subject)
        SetWindowTextW(subject, text);
    m_bLoading = FALSE;
    ::SetFocus(GetDlgItem(IDC_HEADER_TO));

    m_bPortrait = Ui_IsPortrait();
    SendDlgItemMessageW(m_hWnd, IDC_HEADER_ATTACHMENTS, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(m_hAttachBitmap));

    // The order matters. Rows are stacked first, then the columns set the field widths, and only
    // then can wrapped lines be counted and the fields grown to fit them.
    LayoutRows();
    LayoutColumns();
    LayoutByLineCounts(TRUE);
    UpdateAttachmentButton();
    // Posted rather than sent, so the owner handles it after the creation of the pane has
    // finished.
    if (HWND owner = OwnerWnd())
        PostMessageW(owner, m_nReadyMessage, 0, 0);

    // Done last because the focus was given to the To field above; once that is disabled, the
    // subject takes over as the place to type.
    if (IsFixedRecipients()) {
        for (int id : kRecipientEdits)
            EnableWindow(GetDlgItem(id), FALSE);
        ::SetFocus(subject);
    }
    // Zero tells the dialog manager to leave the focus where this handler put it.
    return 0;
}

BOOL CComposeHeaderDlg::LoadFields(BOOL fromMessage, BOOL relayout, BOOL refreshOnly)
{
    // Two separate jobs: filling the fields from the message, which ends in this block, or
    // refreshing the present contents with an optional new layout.
    if (fromMessage) {
        CString lists[3], subject;
        if (!ReadHeader(&lists[0], &lists[1], &lists[2], &subject))
            return FALSE;
        CHeaderRecipientEdit *fields[] = {&m_to, &m_cc, &m_bcc};
        for (int i = 0; i < 3; ++i) {
            HWND edit = GetDlgItem(kRecipientEdits[i]);
            // Attaching is skipped when the field already wraps this EDIT, so a reload doesn't
            // attach it a second time.
            if (fields[i]->GetEditWindow() != edit)
                fields[i]->Attach(edit);
            fields[i]->SetInputClass(const_cast<WCHAR *>(kPhoneInputClass));
        }
        // Only the To field is told about fixed recipients.
        m_to.SetRecipients(lists[0], FALSE, IsFixedRecipients());
        m_cc.SetRecipients(lists[1], FALSE, FALSE);
        m_bcc.SetRecipients(lists[2], FALSE, FALSE);
        return TRUE;
    }
    // The fields have to be back at one line while the old line counts still hold;
    // LayoutByLineCounts later adds the extra height on top of a one-line field.
    if (relayout)
        CollapseRows();
    RefreshFields(refreshOnly);
    if (relayout) {
        FitToScreenWidth();
        LayoutByLineCounts(FALSE);
    }
    return TRUE;
}

void CComposeHeaderDlg::RefreshFields(BOOL refreshOnly)
{
    // Rebuilt or resolved texts are not the user's changes.
    const BOOL loading = m_bLoading;
    // The former value is restored at the end instead of FALSE, so a call made during loading
    // doesn't end the loading state early.
    m_bLoading = TRUE;
    for (CHeaderRecipientEdit *field : {&m_to, &m_cc, &m_bcc}) {
        if (refreshOnly)
            field->SetRecipients(CString(), TRUE, FALSE);
        else
            field->ResolveAll(TRUE);
    }
    if (HWND subject = GetDlgItem(IDC_HEADER_SUBJECT)) {
        // Setting the text moves the caret to the start, so the selection is saved and put back
        // around it.
        DWORD start = 0, end = 0;
        SendMessageW(subject, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Writing the same text back isn't idle: SubjectEditProc answers WM_SETTEXT by posting a
        // line recount.
        SetWindowTextW(subject, WindowText(subject));
        SendMessageW(subject, EM_SETSEL, start, LPARAM(end));
    }
    m_bLoading = loading;
}

// ---- Layout ------------------------------------------------------------------------

RECT CComposeHeaderDlg::ChildRect(int id)
{
    RECT r{};
    HWND child = GetDlgItem(id);
    // A missing child gives an all-zero rectangle, which the layout arithmetic can take without a
    // test.
    if (!child || !::GetWindowRect(child, &r))
        return RECT{};
    // Result is in the pane's client coordinates, the same ones MoveChild expects, so a rectangle
    // can be read, shifted and written back.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

void CComposeHeaderDlg::MoveChild(int id, int x, int y, int width, int height)
{
    // Moves without repainting; the layout methods invalidate the whole pane once, after their
    // last move, which spares a redraw per control.
    if (HWND child = GetDlgItem(id))
        MoveWindow(child, x, y, width, height, FALSE);
}

BOOL CComposeHeaderDlg::AlphaLineShown()
{
    HWND line = GetDlgItem(IDC_HEADER_ALPHA_TAG);
    // Tests the control's own style bit. IsWindowVisible would also ask about the parents and
    // answer no while the pane itself is still hidden, as it may be during initialisation.
    return line && (GetWindowLongW(line, GWL_STYLE) & WS_VISIBLE);
}

void CComposeHeaderDlg::LayoutRows()
{
    if (!IsWindow())
        return;
    CString tag, display;
    Config_GetAlphaTag(&tag, &display);
    // The line is dropped only if neither a tag nor a display text is configured; the height
    // computed below then leaves no room for it.
    if (tag.IsEmpty() && display.IsEmpty())
        ::ShowWindow(GetDlgItem(IDC_HEADER_ALPHA_TAG), SW_HIDE);

    const int gap = Ui_ScaleY(1);
    // The Bcc field is the anchor: it keeps its place and the other rows are stacked from its
    // bottom edge.
    const RECT bcc = ChildRect(IDC_HEADER_BCC);
    // Puts the controls of a row at a common top and returns the bottom of the row's EDIT. Labels
    // and the button don't count, so a taller button wouldn't push the next row down.
    auto place = [&](std::initializer_list<int> ids, int top) {
        int bottom = top;
        for (int id : ids) {
            const RECT r = ChildRect(id);
            MoveChild(id, r.left, top, r.right - r.left, r.bottom - r.top);
            if (id == IDC_HEADER_CC || id == IDC_HEADER_TO || id == IDC_HEADER_SUBJECT)
                bottom = top + (r.bottom - r.top);
        }
        return bottom;
    };
    MoveChild(IDC_HEADER_BCC_LABEL, ChildRect(IDC_HEADER_BCC_LABEL).left, bcc.top,
              ChildRect(IDC_HEADER_BCC_LABEL).right - ChildRect(IDC_HEADER_BCC_LABEL).left, bcc.bottom - bcc.top);
    // With a scale of 1 and a Bcc field ending at 16, Cc starts at 17; if it is 14 high it ends at
    // 31 and To starts at 32.
    const int ccBottom = place({IDC_HEADER_CC_LABEL, IDC_HEADER_CC}, bcc.bottom + gap);
    const int toBottom = place({IDC_HEADER_TO_LABEL, IDC_HEADER_TO}, ccBottom + gap);
    const int subjectBottom =
        place({IDC_HEADER_SUBJECT_LABEL, IDC_HEADER_SUBJECT, IDC_HEADER_ATTACHMENTS}, toBottom + gap);

    // Five units of margin under the subject when the alpha tag line is hidden. When it shows, the
    // line itself starts after those five units and two more follow it.
    int height = subjectBottom + Ui_ScaleY(3) + Ui_ScaleY(2);
    if (AlphaLineShown()) {
        const RECT line = ChildRect(IDC_HEADER_ALPHA_TAG);
        const int top = subjectBottom + Ui_ScaleY(5);
        MoveChild(IDC_HEADER_ALPHA_TAG, line.left, top, line.right - line.left, line.bottom - line.top);
        height = top + (line.bottom - line.top) + Ui_ScaleY(2);
    }
    // The width comes from the stored placement and the position stays, so m_rcPlacement has to be
    // current before this runs.
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_rcPlacement.right - m_rcPlacement.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, TRUE);
}

void CComposeHeaderDlg::LayoutColumns()
{
    if (!IsWindow())
        return;
    const RECT button = ChildRect(IDC_HEADER_ATTACHMENTS);
    // Measured from the right edge of the screen, leaving room for the owner's scroll bar. For a
    // screen of 320, a button of 20, a scroll bar of 13 and a scale of 1 the button starts at 283.
    const int buttonLeft =
        ScreenWidth() - Ui_ScaleX(4) - (button.right - button.left) - GetSystemMetrics(SM_CXVSCROLL);
    MoveChild(IDC_HEADER_ATTACHMENTS, buttonLeft, button.top, button.right - button.left, button.bottom - button.top);
    // The subject label's right edge sets the left edge for all fields, which keeps them in one
    // column. With the button at 283 and this edge at 52 the fields are 283 - 4 - 52 = 227 wide.
    const int left = ChildRect(IDC_HEADER_SUBJECT_LABEL).right + Ui_ScaleX(2);
    // The fields end where the button starts, whether it shows or not.
    const int width = std::max(0, buttonLeft - Ui_ScaleX(4) - left);
    for (int id : {IDC_HEADER_TO, IDC_HEADER_CC, IDC_HEADER_BCC, IDC_HEADER_SUBJECT, IDC_HEADER_ALPHA_TAG}) {
        const RECT r = ChildRect(id);
        MoveChild(id, left, r.top, width, r.bottom - r.top);
    }
    InvalidateRect(nullptr, TRUE);
}

void CComposeHeaderDlg::FitToScreenWidth()
{
    if (!IsWindow())
        return;
    RECT window{};
    GetWindowRect(&window);
    // Only the width changes here; the height is passed back as it was and corrected by
    // LayoutRows.
    SetWindowPos(m_hWnd, nullptr, 0, 0, ScreenWidth() - Ui_ScaleX(1) - GetSystemMetrics(SM_CXVSCROLL),
                 window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The placement, as the owner gives it, in its client area.
    GetWindowRect(&m_rcPlacement);
    // Has to precede LayoutRows, which would otherwise set the pane back to the old width.
    MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT *>(&m_rcPlacement), 2);
    LayoutRows();
    LayoutColumns();
}

// Gives write access to the remembered line count of a field, or null for an id that isn't one of
// the four growing fields.
int *CComposeHeaderDlg::LineCountOf(int editId)
{
    switch (editId) {
    case IDC_HEADER_TO:
        return &m_nToLines;
    case IDC_HEADER_CC:
        return &m_nCcLines;
    case IDC_HEADER_BCC:
        return &m_nBccLines;
    case IDC_HEADER_SUBJECT:
        return &m_nSubjectLines;
    default:
        return nullptr;
    }
}

// A negative dy closes a gap and a positive one opens it; for other ids nothing moves.
void CComposeHeaderDlg::MoveControlsBelow(int editId, int dy)
{
    const std::initializer_list<int> *below = nullptr;
    switch (editId) {
    case IDC_HEADER_BCC:
        below = &kBelowBcc;
        break;
    case IDC_HEADER_CC:
        below = &kBelowCc;
        break;
    case IDC_HEADER_TO:
        below = &kBelowTo;
        break;
    case IDC_HEADER_SUBJECT:
        below = &kBelowSubject;
        break;
    default:
        return;
    }
    for (int id : *below) {
        const RECT r = ChildRect(id);
        MoveChild(id, r.left, r.top + dy, r.right - r.left, r.bottom - r.top);
    }
}

void CComposeHeaderDlg::LayoutByLineCounts(BOOL initial)
{
    HWND edits[] = {GetDlgItem(IDC_HEADER_BCC), GetDlgItem(IDC_HEADER_CC), GetDlgItem(IDC_HEADER_TO),
                    GetDlgItem(IDC_HEADER_SUBJECT)};
    // All four fields are needed for the sums below, so the layout is left alone if one is
    // missing.
    for (HWND edit : edits)
        if (!edit)
            return;
    // Remembered so that CollapseRows can later undo exactly the growth applied here.
    m_nBccLines = EditLineCount(edits[0]);
    m_nCcLines = EditLineCount(edits[1]);
    m_nToLines = EditLineCount(edits[2]);
    m_nSubjectLines = EditLineCount(edits[3]);
    const int ids[] = {IDC_HEADER_BCC, IDC_HEADER_CC, IDC_HEADER_TO, IDC_HEADER_SUBJECT};
    const int lines[] = {m_nBccLines, m_nCcLines, m_nToLines, m_nSubjectLines};
    int total = 0;
    int extras[4];
    for (int i = 0; i < 4; ++i) {
        // Extra height over a one-line field, which is why the fields have to be at one line on
        // entry; running this twice without CollapseRows in between would add the growth twice.
        extras[i] = (lines[i] - 1) * m_nLineStep;
        const RECT r = ChildRect(ids[i]);
        MoveChild(ids[i], r.left, r.top, r.right - r.left, r.bottom - r.top + extras[i]);
    }
    // Each field's growth moves what lies below it, the fields below too.
    for (int i = 0; i < 4; ++i) {
        // With a line step of 14 and 1, 2, 3 and 1 lines in Bcc, Cc, To and subject, the extras
        // are 0, 14, 28 and 0. To moves down 14, the subject 42, and the pane grows by 42.
        if (extras[i])
            MoveControlsBelow(ids[i], extras[i]);
        total += extras[i];
    }

    RECT window{};
    GetWindowRect(&window);
    MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT *>(&window), 2);
    int x = m_rcPlacement.left;
    int y = m_rcPlacement.top + Ui_ScaleY(1);
    if (initial) {
        // Bcc and Cc above the visible area, To the first row that shows.
        x = window.left;
        // The pane starts two rows higher, and higher again by the growth of Bcc and Cc, so both
        // are out of sight however many lines they hold. With a window top of 0, a row height of
        // 14, a scale of 1 and the small layout, y is -33.
        y = window.top - 2 * m_nRowHeight - Ui_ScaleY(IsLargeLayout(m_nScreenClass) ? 6 : 5) - extras[0] - extras[1];
    }
    SetWindowPos(m_hWnd, nullptr, x, y, window.right - window.left, window.bottom - window.top + total,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, TRUE);
    RECT placed{};
    GetWindowRect(&placed);
    // The rectangle is in screen coordinates and lives on this stack, so the message has to be
    // sent, not posted.
    if (HWND owner = OwnerWnd())
        SendMessageW(owner, WM_MMS_HEADER_MOVED, initial ? 1 : 0, reinterpret_cast<LPARAM>(&placed));
}

void CComposeHeaderDlg::CollapseRows()
{
    if (!IsWindow())
        return;
    int total = 0;
    const int ids[] = {IDC_HEADER_BCC, IDC_HEADER_CC, IDC_HEADER_TO, IDC_HEADER_SUBJECT};
    for (int id : ids) {
        // Works from the remembered counts, not the present ones, because the height to take away
        // is the one added earlier, even if the text has since rewrapped. The lookup can't be null
        // for these four ids.
        int *lines = LineCountOf(id);
        if (*lines <= 1)
            continue;
        const int shrink = (*lines - 1) * m_nLineStep;
        const RECT r = ChildRect(id);
        MoveChild(id, r.left, r.top, r.right - r.left, r.bottom - r.top - shrink);
        // The rows below come up by what the field lost; fields further down are shifted first and
        // shrunk in their own turn.
        MoveControlsBelow(id, -shrink);
        total += shrink;
    }
    // With the counts back at one, a second call changes no size.
    m_nBccLines = m_nCcLines = m_nToLines = m_nSubjectLines = 1;
    RECT window{};
    GetWindowRect(&window);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - total,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, TRUE);
    GetWindowRect(&window);
    if (HWND owner = OwnerWnd())
        SendMessageW(owner, WM_MMS_HEADER_MOVED, 0, reinterpret_cast<LPARAM>(&window));
}

LRESULT CComposeHeaderDlg::OnRelayout(WPARAM, LPARAM)
{
    LayoutRows();
    if (HWND owner = OwnerWnd())
        PostMessageW(owner, m_nReadyMessage, 0, 0);
    return 0;
}

LRESULT CComposeHeaderDlg::OnOrientationChange(WPARAM wParam, LPARAM)
{
    // One wParam value is acted on and the others are ignored, as is a notice that comes without a
    // pane or form window.
    if (wParam != 0x3002 || !IsWindow() || !HasFormWindow())
        return 0;
    m_bPortrait = Ui_IsPortrait();
    // The order is needed: undo the old growth, rebuild the texts, set the new widths, then count
    // lines again, since the wrapping depends on the width.
    CollapseRows();
    RefreshFields(TRUE);
    FitToScreenWidth();
    LayoutByLineCounts(FALSE);
    return 0;
}

// ---- Text changes and line growth ------------------------------------------------

LRESULT CComposeHeaderDlg::OnFieldNotify(WPARAM wParam, LPARAM)
{
    const int id = LOWORD(wParam);
    m_nCurrentField = id;
    if (HIWORD(wParam) == EN_CHANGE) {
        // Posted so that the line count is read after the EDIT has finished with the change, and
        // outside its notification.
        PostMessage(WM_MMS_RECIPIENT_TEXT_CHANGED, WPARAM(id), 0);
        // Texts put in by loading or refreshing also raise EN_CHANGE and mustn't count as the
        // user's edits.
        if (!m_bLoading)
            m_bModified = TRUE;
    }
    ::InvalidateRect(GetDlgItem(id), nullptr, FALSE);
    return 0;
}

LRESULT CComposeHeaderDlg::OnFieldTextChanged(WPARAM wParam, LPARAM)
{
    const int id = int(wParam);
    m_nCurrentField = id;
    NotifyRecipientPresence();
    // The presence notice above goes out for any id, but only the four growing fields have a line
    // count to compare.
    int *stored = LineCountOf(id);
    HWND edit = GetDlgItem(id);
    if (!stored || !edit)
        return 0;
    const int lines = EditLineCount(edit);
    const int old = *stored;
    bool resized = false;
    if (lines != old) {
        *stored = lines;
        const RECT r = ChildRect(id);
        // A growing field that is already high enough keeps its size. With a step of 14, a field
        // 30 high can take a second line, as 30 is at least 28; one that is 16 high grows by 14.
        const bool tallEnough = lines > old && r.bottom - r.top >= lines * m_nLineStep;
        if (!tallEnough) {
            // Negative when lines were removed, so the same steps shrink the field, pull up the
            // rows below and reduce the pane.
            const int delta = (lines - old) * m_nLineStep;
            MoveChild(id, r.left, r.top, r.right - r.left, r.bottom - r.top + delta);
            HWND owner = OwnerWnd();
            if (owner)
                SendMessageW(owner, WM_MMS_SHOW_CARET, 0, reinterpret_cast<LPARAM>(edit));
            MoveControlsBelow(id, delta);
            RECT window{};
            GetWindowRect(&window);
            SetWindowPos(m_hWnd, nullptr, 0, 0, ScreenWidth() - Ui_ScaleX(1) - GetSystemMetrics(SM_CXVSCROLL),
                         window.bottom - window.top + delta, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Asked again because the message sent above runs the owner's code, after which its
            // window may be gone.
            owner = OwnerWnd();
            if (owner)
                SendMessageW(owner, WM_MMS_HEADER_RESIZED, 0, delta);
            // A shrinking subject also gets the owner the message that announces a change of the
            // input panel, so it runs the same handling.
            if (owner && id == IDC_HEADER_SUBJECT && delta < 0)
                SendMessageW(owner, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
            InvalidateRect(nullptr, TRUE);
            resized = true;
        }
    }
    if (!resized && id == IDC_HEADER_SUBJECT) {
        const RECT r = ChildRect(id);
        MoveWindow(edit, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    return 0;
}

void CComposeHeaderDlg::NotifyRecipientPresence()
{
    bool present = false;
    // There is no early exit once text is found, because the loop also has to reach the current
    // field to clear its undo buffer.
    for (int id : kRecipientEdits) {
        CString text = WindowText(GetDlgItem(id));
        // A field holding only blanks counts as empty.
        text.TrimLeft();
        text.TrimRight();
        present = present || !text.IsEmpty();
        // Undo would put back text the recipients' model no longer holds.
        if (id == m_nCurrentField)
            SendDlgItemMessageW(m_hWnd, id, EM_EMPTYUNDOBUFFER, 0, 0);
    }
    if (HWND owner = OwnerWnd())
        SendMessageW(owner, WM_MMS_HEADER_RECIPIENTS_PRESENT, present ? 1 : 0, 0);
}

// ---- The recipient limit and the checks ------------------------------------------

void CComposeHeaderDlg::ShowMessage(HWND owner, const CString &text)
{
    Ui_MessageBoxText(owner ? owner : m_hWnd, text, MB_OK | MB_ICONINFORMATION);
}

LRESULT CComposeHeaderDlg::OnRecipientLimitQuery(WPARAM wParam, LPARAM lParam)
{
    // Both parameters are in the caller's memory, so the query has to be sent, not posted. On
    // entry a nonzero count asks for a message box; on return it holds the total.
    auto *reached = reinterpret_cast<BOOL *>(wParam);
    auto *count = reinterpret_cast<int *>(lParam);
    if (!reached || !count)
        return 0;
    // Read before the count is overwritten with the total.
    const BOOL show = *count != 0;
    const int total = RecipientTotal();
    const int limit = RecipientLimit();
    *count = total;
    *reached = total >= limit;
    if (*reached && show) {
        // The box is modal, so the callers check afterwards whether the pane still exists.
        ShowMessage(OwnerWnd(), LimitText(IDS_HEADER_VOICEMAIL_LIMIT_REACHED, IDS_HEADER_LIMIT_REACHED, limit));
    }
    return *reached;
}

BOOL CComposeHeaderDlg::CheckRecipients(HWND messageOwner)
{
    CString text;
    if (m_to.HasInvalidRecipient() || m_cc.HasInvalidRecipient() || m_bcc.HasInvalidRecipient()) {
        // The minimum lengths shown are never below 5 characters for an address and 2 for a
        // number, even if the settings are lower.
        text.Format(Res_LoadUiString(IDS_HEADER_INVALID_RECIPIENT),
                    std::max(int(Config_GetDword(SETTING_DWORD_MIN_EMAIL_CHARS)), 5),
                    int(Config_GetDword(SETTING_DWORD_MAX_EMAIL_CHARS)),
                    std::max(int(Config_GetDword(SETTING_DWORD_MIN_PHONE_CHARS)), 2),
                    int(Config_GetDword(SETTING_DWORD_MAX_PHONE_CHARS)));
        ShowMessage(messageOwner, text);
        return FALSE;
    }
    // With a limit of 5, five recipients pass here and six fail, while the limit query already
    // reports "reached" at five.
    const int limit = RecipientLimit();
    // At the limit itself the fields refuse more, so only more than it fails.
    if (RecipientTotal() <= limit)
        return TRUE;
    ShowMessage(messageOwner, LimitText(IDS_HEADER_VOICEMAIL_OVER_LIMIT, IDS_HEADER_OVER_LIMIT, limit));
    return FALSE;
}

// The two strings take different arguments: the voice mail one a type name and then the number,
// the other just the number. The ids passed in have to match that order.
CString CComposeHeaderDlg::LimitText(UINT voiceMailId, UINT otherId, int limit) const
{
    CString text;
    if (IsVoiceMail()) {
        CString typeName;
        Config_GetString(SETTING_STRING_VOICEMAIL_NAME, &typeName, MAX_PATH);
        // The cast passes a plain character pointer, as a CString object can't go through a
        // variable argument list.
        text.Format(Res_LoadUiString(voiceMailId), LPCWSTR(typeName), limit);
    } else {
        text.Format(Res_LoadUiString(otherId), limit);
    }
    return text;
}

// ---- Choosing recipients ------------------------------------------------------------

CHeaderRecipientEdit *CComposeHeaderDlg::FieldOfEdit(HWND edit)
{
    // A null handle is turned away first, because GetDlgItem gives null for a missing control and
    // the two would compare equal.
    if (!edit)
        return nullptr;
    if (edit == GetDlgItem(IDC_HEADER_TO))
        return &m_to;
    if (edit == GetDlgItem(IDC_HEADER_CC))
        return &m_cc;
    if (edit == GetDlgItem(IDC_HEADER_BCC))
        return &m_bcc;
    return nullptr;
}

// For an unknown command the result is null and editId stays unset, so the result has to be tested
// first.
CHeaderRecipientEdit *CComposeHeaderDlg::FieldOfCommand(int command, int *editId)
{
    switch (command) {
    case IDC_HEADER_TO_LABEL:
        *editId = IDC_HEADER_TO;
        return &m_to;
    case IDC_HEADER_CC_LABEL:
        *editId = IDC_HEADER_CC;
        return &m_cc;
    case IDC_HEADER_BCC_LABEL:
        *editId = IDC_HEADER_BCC;
        return &m_bcc;
    default:
        return nullptr;
    }
}

// Answers with the label's id, not the field's, because the label ids are the commands that open
// the chooser. Zero means that no recipient field has the focus.
int CComposeHeaderDlg::GetFocusedFieldCommand()
{
    HWND focus = GetFocus();
    if (!focus || !IsWindow())
        return 0;
    if (focus == GetDlgItem(IDC_HEADER_TO))
        return IDC_HEADER_TO_LABEL;
    if (focus == GetDlgItem(IDC_HEADER_CC))
        return IDC_HEADER_CC_LABEL;
    if (focus == GetDlgItem(IDC_HEADER_BCC))
        return IDC_HEADER_BCC_LABEL;
    return 0;
}

LRESULT CComposeHeaderDlg::OnChooseRecipientsCommand(WPARAM wParam, LPARAM lParam)
{
    return OnChooseRecipients(LOWORD(wParam), lParam);
}

BOOL CComposeHeaderDlg::ChooseFromCallLog(CString *number, CString *name)
{
    // Over the compose window, as the contact chooser.
    return CallLogDlg_Choose(OwnerWnd(), number, name);
}

LRESULT CComposeHeaderDlg::OnChooseRecipients(int command, LPARAM lParam)
{
    if (!IsWindow() || !HasFormWindow() || IsFixedRecipients())
        return 0;
    // A modal call may outlive the pane itself (the compose window deletes it
    // when it closes): after one, only the window handle kept here is read.
    const HWND self = m_hWnd;
    auto alive = [self] { return ::IsWindow(self) && HasFormWindow(); };
    m_nCurrentField = command;
    BOOL reached = FALSE;
    // Nonzero, so the query itself tells the user when the limit is reached.
    int count = 1;
    SendMessage(WM_MMS_RECIPIENT_LIMIT_QUERY, reinterpret_cast<WPARAM>(&reached), reinterpret_cast<LPARAM>(&count));
    // The message box may have outlived the form.
    if (!alive() || reached)
        return 0;
    int editId = 0;
    CHeaderRecipientEdit *field = FieldOfCommand(command, &editId);
    if (!field)
        return 0;
    // Kept in a local because the members can't be read after a modal call that may have deleted
    // the pane.
    HWND edit = GetDlgItem(editId);
    if (HWND owner = OwnerWnd())
        PostMessageW(owner, WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(edit));

    CString address, name;
    // The low word of lParam selects the source: the call log for this one command, the contact
    // chooser otherwise.
    if (LOWORD(lParam) == kCallLogCommand) {
        const BOOL chosen = ChooseFromCallLog(&address, &name);
        // Tested before m_bModified and the field are touched, since both lie inside the pane. The
        // chosen texts are locals and survive in any case.
        if (!alive())
            return 0;
        if (chosen && !address.IsEmpty()) {
            m_bModified = TRUE;
            field->AddRecipient(address, name, FALSE);
        }
    } else {
        BOOL multiple = FALSE, phoneKind = FALSE;
        Contact_ChooseRecipient(OwnerWnd(), &address, &name, &multiple, &phoneKind, TRUE);
        if (!alive())
            return 0;
        // An empty address means that nothing was chosen, and the header then stays unmodified.
        if (!address.IsEmpty()) {
            m_bModified = TRUE;
            // Drops a single closing separator, so "Ann;" is added as "Ann".
            if (!name.IsEmpty() && name[name.GetLength() - 1] == u';')
                name = name.Left(name.GetLength() - 1);
            field->AddRecipient(address, name, FALSE);
        }
    }
    // The focus returns to the field whether or not something was chosen.
    if (::IsWindow(edit))
        ::SetFocus(edit);
    return 0;
}

LRESULT CComposeHeaderDlg::OnAddAlphaTag(WPARAM, LPARAM)
{
    // The focus decides which field gets the tag, and it is read first because the limit's message
    // box would take it away. With the subject or nothing focused there is no target and the
    // command ends.
    HWND focus = GetFocus();
    CHeaderRecipientEdit *field = FieldOfEdit(focus);
    if (!field || !HasFormWindow())
        return 0;
    const HWND self = m_hWnd;
    BOOL reached = FALSE;
    int count = 1;
    SendMessage(WM_MMS_RECIPIENT_LIMIT_QUERY, reinterpret_cast<WPARAM>(&reached), reinterpret_cast<LPARAM>(&count));
    // The limit's message box may have outlived the pane.
    if (!::IsWindow(self) || !HasFormWindow())
        return 0;
    // Empty texts with the last flag set ask the field for the alpha tag instead of a given
    // recipient.
    if (!reached)
        field->AddRecipient(CString(), CString(), TRUE);
    if (::IsWindow(focus))
        ::SetFocus(focus);
    return 0;
}

// ---- Keys, taps and focus -------------------------------------------------------------

LRESULT CComposeHeaderDlg::OnKeyDown(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case VK_UP:
    case VK_DOWN:
        // The owner gets the key in wParam and the focused control in lParam; the notices posted
        // elsewhere with wParam 0 report a focus, not a key.
        if (HWND owner = OwnerWnd())
            SendMessageW(owner, WM_MMS_SLIDEITEM_KEY, wParam, reinterpret_cast<LPARAM>(GetFocus()));
        break;
    case VK_RETURN:
        // Return in a recipient field acts like a tap on its label. In the subject the command is
        // 0 and nothing is posted.
        if (const int command = GetFocusedFieldCommand())
            PostMessage(WM_COMMAND, WPARAM(command), 0);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CComposeHeaderDlg::OnLButtonDown(WPARAM, LPARAM lParam)
{
    // Under gestures a tap arrives as the select gesture.
    if (Gesture_LoadedGlobal())
        return 0;
    // The casts to short keep the sign, as client coordinates can be negative.
    const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    // The rectangles are those computed by the last OnDraw, so the tap is matched with the labels
    // as they were painted.
    if (Contains(m_rcBccLabel, point))
        OnChooseRecipients(IDC_HEADER_BCC_LABEL, 0);
    else if (Contains(m_rcCcLabel, point))
        OnChooseRecipients(IDC_HEADER_CC_LABEL, 0);
    else if (Contains(m_rcToLabel, point))
        OnChooseRecipients(IDC_HEADER_TO_LABEL, 0);
    return 0;
}

LRESULT CComposeHeaderDlg::OnGesture(WPARAM wParam, LPARAM lParam)
{
    QVR_Global *global = Gesture_LoadedGlobal();
    GESTUREINFO info{};
    // Gestures not used here go to DefWindowProc, which also closes the gesture handle.
    if (!global || !Gesture_Read(global, lParam, &info) || info.dwID != GID_SELECT)
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    POINT point{info.ptsLocation.x, info.ptsLocation.y};
    // Gesture locations are in screen coordinates, the label rectangles in client coordinates.
    ScreenToClient(m_hWnd, &point);
    // A handled gesture has to be closed by its handler. It is done before choosing, because that
    // call may run for long and end with the pane deleted.
    Gesture_Close(global, lParam);
    if (Contains(m_rcBccLabel, point))
        OnChooseRecipients(IDC_HEADER_BCC_LABEL, 0);
    else if (Contains(m_rcCcLabel, point))
        OnChooseRecipients(IDC_HEADER_CC_LABEL, 0);
    else if (Contains(m_rcToLabel, point))
        OnChooseRecipients(IDC_HEADER_TO_LABEL, 0);
    return 0;
}

void CComposeHeaderDlg::RaiseInputPanel()
{
    // The shell is asked only if the panel isn't up yet.
    if (HWND owner = OwnerWnd(); owner && !InputPanelOn())
        SHSipPreference(owner, SIP_UP);
}

LRESULT CComposeHeaderDlg::OnRecipientFocus(WPARAM wParam, LPARAM lParam)
{
    HWND edit = reinterpret_cast<HWND>(lParam);
    if (edit)
        ::InvalidateRect(edit, nullptr, FALSE);
    // wParam is nonzero when a recipient field gains the focus and zero when it loses it; the
    // redraws happen in both cases.
    if (wParam) {
        if (HWND owner = OwnerWnd())
            PostMessageW(owner, WM_MMS_SLIDEITEM_KEY, 0, lParam);
        // Counts focus gains down. After reaching zero it is held there, so later gains come
        // through here again and the handle test keeps them from creating a second control.
        if (--m_nSipCountdown < 1) {
            // From now on the shell raises and lowers the panel with the
            // focused control.
            if (!m_hSipPref)
                m_hSipPref = CreateWindowExW(0, SIPPREF_CLASS, u"", WS_CHILD, -10, -10, 5, 5, m_hWnd, nullptr,
                                             Res_GetStringModule(), nullptr);
            m_nSipCountdown = 0;
        }
        // Cc and Bcc ask for the panel themselves, whatever the countdown says.
        if (edit && (edit == GetDlgItem(IDC_HEADER_CC) || edit == GetDlgItem(IDC_HEADER_BCC)))
            RaiseInputPanel();
    }
    ::InvalidateRect(GetDlgItem(IDC_HEADER_ALPHA_TAG), nullptr, FALSE);
    return 0;
}

LRESULT CComposeHeaderDlg::OnSetFocus(WPARAM, LPARAM)
{
    HWND owner = OwnerWnd();
    if (owner)
        SHSipPreference(owner, SIP_UP);
    // m_nCurrentField may hold a label's id as well as a field's, since choosing recipients stores
    // the command; the lookup works for both.
    HWND focused = GetDlgItem(m_nCurrentField);
    if (focused)
        ::InvalidateRect(focused, nullptr, FALSE);
    if (owner)
        PostMessageW(owner, WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(focused));
    ::InvalidateRect(GetDlgItem(IDC_HEADER_ALPHA_TAG), nullptr, FALSE);
    return 0;
}

LRESULT CComposeHeaderDlg::OnKillFocus(WPARAM, LPARAM)
{
    if (HWND focused = GetDlgItem(m_nCurrentField))
        ::InvalidateRect(focused, nullptr, FALSE);
    ::InvalidateRect(GetDlgItem(IDC_HEADER_ALPHA_TAG), nullptr, FALSE);
    return 0;
}

LRESULT CComposeHeaderDlg::OnShowCaret(WPARAM wParam, LPARAM lParam)
{
    // The pane doesn't scroll itself, so the request is handed on to the owner and its answer
    // returned.
    if (HWND owner = OwnerWnd())
        return SendMessageW(owner, WM_MMS_SHOW_CARET, wParam, lParam);
    return 0;
}

LRESULT CComposeHeaderDlg::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    const bool recipientFocus = GetFocusedFieldCommand() != 0;
    // The alpha tag line looks disabled unless a recipient field has the focus, the state in which
    // OnAddAlphaTag has a target. That is why the focus handlers invalidate this control.
    if (id == IDC_HEADER_ALPHA_TAG)
        SetTextColor(dc, GetSysColor(recipientFocus ? kMenuTextColour : COLOR_GRAYTEXT));
    else if (id == IDC_HEADER_TO_LABEL || id == IDC_HEADER_CC_LABEL || id == IDC_HEADER_BCC_LABEL ||
             id == IDC_HEADER_SUBJECT_LABEL)
        SetTextColor(dc, GetSysColor(kMenuTextColour));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // Windows uses the returned brush without freeing it, so it is kept as a member instead of
    // being made per call.
    return reinterpret_cast<LRESULT>(m_hBackBrush);
}

// ---- Painting -------------------------------------------------------------------

BOOL CComposeHeaderDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return TRUE;
    // Everything is drawn into a memory bitmap and copied in one step, which avoids flicker. The
    // declaration order matters: destructors run backwards, so the bitmap is deselected before it
    // and the DC are deleted.
    MemoryDc memory(CreateCompatibleDC(dc));
    BitmapHandle bitmap(memory ? CreateCompatibleBitmap(dc, width, height) : nullptr);
    SelectedObject selectedBitmap(memory.Get(), bitmap.Get());
    // Also covers a failed DC or bitmap, as either leaves nothing to select.
    if (!selectedBitmap.Selected())
        return FALSE;
    HDC mem = memory.Get();
    FillRect(mem, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    // The alpha-tag line names the display text, cut to what fits.
    if (AlphaLineShown()) {
        CString display;
        Config_GetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, &display, MAX_PATH);
        const int limit = Ui_IsPortrait() ? kAlphaCharsPortrait : kAlphaCharsLandscape;
        // The limit includes the three dots: in portrait a text of 20 characters becomes its first
        // 12 plus "...", 15 in all.
        if (display.GetLength() > limit)
            display = display.Left(limit - 3) + u"...";
        CString line;
        line.Format(m_strAlphaFormat, LPCWSTR(display));
        HWND alpha = GetDlgItem(IDC_HEADER_ALPHA_TAG);
        // Set only on a difference, because setting a control's text makes it repaint and would do
        // so on every draw.
        if (!SameText(WindowText(alpha), line))
            SetWindowTextW(alpha, line);
    }

    {
        PenHandle pen(CreatePen(PS_SOLID, Ui_ScaleY(m_nScreenClass == 3 ? 1 : 2), kFieldLineColour));
        // Declared after the pen so that it is deselected before the pen is deleted.
        SelectedObject selectedPen(mem, pen.Get());
        for (int id : {IDC_HEADER_TO, IDC_HEADER_CC, IDC_HEADER_BCC, IDC_HEADER_SUBJECT}) {
            const RECT r = ChildRect(id);
            // Drawn at the field's bottom edge, in the gap that LayoutRows leaves under the EDIT,
            // since the pane's drawing can't show through the control.
            const POINT line[] = {{r.left, r.bottom}, {r.right, r.bottom}};
            Polyline(mem, line, 2);
        }
    }

    const RECT bcc = ChildRect(IDC_HEADER_BCC);
    const RECT cc = ChildRect(IDC_HEADER_CC);
    const RECT to = ChildRect(IDC_HEADER_TO);
    const int left = Ui_ScaleX(5);
    // Recomputed on each paint because the fields move as they grow. The rectangles serve both for
    // drawing the labels and for matching taps, and span the whole height of a field with several
    // lines.
    m_rcBccLabel = RECT{left, bcc.top, bcc.left, bcc.bottom};
    m_rcCcLabel = RECT{left, cc.top, bcc.left, cc.bottom};
    m_rcToLabel = RECT{left, to.top, bcc.left, to.bottom};
    {
        SelectedObject selectedFont(mem, m_hLabelFont);
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, GetSysColor(kMenuTextColour));
        const struct {
            UINT text;
            RECT *rect;
        } labels[] = {{IDS_DETAILS_BCC, &m_rcBccLabel}, {IDS_DETAILS_CC, &m_rcCcLabel},
                      {IDS_BUBBLE_LABEL_TO, &m_rcToLabel}};
        for (const auto &label : labels) {
            const CString text = Res_LoadUiString(label.text);
            RECT r = *label.rect;
            // Right-aligned, so the labels end at the left edge of the fields.
            DrawTextW(mem, text, text.GetLength(), &r, DT_RIGHT);
        }
    }
    BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
    return TRUE;
}

// ---- Attachments ---------------------------------------------------------------

BOOL CComposeHeaderDlg::UpdateAttachmentButton()
{
    CSlideModel *model = SlideModel();
    HWND owner = OwnerWnd();
    if (!IsWindow() || !HasFormWindow() || !owner || !model)
        return FALSE;
    // The button is shown or hidden only in edit mode, but the owner is told of the change in
    // either case.
    if (m_owner.editMode && *m_owner.editMode)
        ::ShowWindow(GetDlgItem(IDC_HEADER_ATTACHMENTS), model->GetPartCount() > 0 ? SW_SHOW : SW_HIDE);
    PostMessageW(owner, WM_MMS_ATTACHMENTS_CHANGED, 0, 0);
    return TRUE;
}

LRESULT CComposeHeaderDlg::OnAttachmentsButton(WPARAM, LPARAM)
{
    const RECT button = ChildRect(IDC_HEADER_ATTACHMENTS);
    // The command carries no position, so the centre of the button stands in for the point of the
    // tap.
    SHRGINFO gesture{sizeof gesture, m_hWnd, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2},
                     SHRG_RETURNCMD};
    // Anything but a held tap counts as a plain one and posts the command that opens the
    // attachments dialog; a held tap opens the context menu.
    if (SHRecognizeGesture(&gesture) != GN_CONTEXTMENU) {
        PostMessage(WM_COMMAND, IDM_HEADER_ATTACHMENTS, 0);
        return 0;
    }
    CResModule *resources = Res_GetProcessModule();
    HMENU menu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    if (!menu)
        return 0;
    POINT corner{button.left, button.bottom};
    // The popup needs screen coordinates; its corner is the button's lower left.
    ClientToScreen(m_hWnd, &corner);
    Ui_TrackPopupSubMenu(m_hWnd, corner, menu, IDM_FORMS_CONTEXT_ATTACHMENTS, m_hWnd);
    DestroyMenu(menu);
    return 0;
}

BOOL CComposeHeaderDlg::RunAttachmentsDialog()
{
    HWND owner = OwnerWnd();
    return AttachmentsDlg_Show(owner ? owner : m_hWnd, SlideModel());
}

LRESULT CComposeHeaderDlg::OnAttachments(WPARAM, LPARAM)
{
    // The dialog opens only for a message being edited that has a slide model.
    if (!m_owner.editMode || !*m_owner.editMode || !SlideModel())
        return 0;
    SipShowIM(SIPF_OFF);
    const HWND self = m_hWnd;
    const BOOL changed = RunAttachmentsDialog();
    // The handle test comes before UpdateAttachmentButton, which reads members that are gone if
    // the pane was deleted meanwhile.
    if (changed && ::IsWindow(self) && HasFormWindow())
        UpdateAttachmentButton();
    return 0;
}

LRESULT CComposeHeaderDlg::OnRemoveAttachments(WPARAM, LPARAM)
{
    HWND owner = OwnerWnd();
    const HWND self = m_hWnd;
    const int answer = Ui_MessageBoxId(owner ? owner : m_hWnd, IDS_HEADER_REMOVE_ATTACHMENTS,
                                       MB_YESNO | MB_ICONQUESTION);
    // The question may have outlived the pane.
    if (answer != IDYES || !::IsWindow(self) || !HasFormWindow())
        return 0;
    // Fetched after the question, not before, as the owner's model may have changed while the box
    // was open.
    CSlideModel *model = SlideModel();
    if (!model || !model->GetContent())
        return 0;
    CPointerList &parts = model->GetContent()->m_parts;
    for (LIST_NODE *node = parts.m_pHead; node;) {
        // Taken before the removal, after which the node can no longer be read.
        LIST_NODE *next = node->pNext;
        const auto *part = static_cast<const MMS_PART *>(node->data);
        // Parts with a positive reference count stay in the list; only the others are removed.
        if (part && part->refCount <= 0)
            model->RemovePart(node);
        node = next;
    }
    model->m_bModified = TRUE;
    // Marks both the model and the pane, so a later check of the header reports a change too.
    m_bModified = TRUE;
    Ui_WarnSizeOverLimit(OwnerWnd(), DWORD(model->GetMessageSize()));
    if (IsWindow() && HasFormWindow())
        UpdateAttachmentButton();
    return 0;
}

// ---- Saving and comparing --------------------------------------------------------

void CComposeHeaderDlg::GetRecipients(CString *to, CString *cc, CString *bcc)
{
    const struct {
        CHeaderRecipientEdit *field;
        CString *out;
    } lists[] = {{&m_to, to}, {&m_cc, cc}, {&m_bcc, bcc}};
    for (const auto &list : lists) {
        // A caller may pass null for a list it doesn't need.
        if (!list.out)
            continue;
        // The caller's old contents are cleared first, so an empty field gives an empty list.
        list.out->Empty();
        list.field->GetRecipients(list.out, RECIPIENT_FIELD_ADDRESS);
        *list.out = Terminated(*list.out);
    }
}

int CComposeHeaderDlg::GetSubject(CString *out)
{
    if (!out)
        return 0;
    *out = WindowText(GetDlgItem(IDC_HEADER_SUBJECT));
    return out->GetLength();
}

BOOL CComposeHeaderDlg::SaveToMessage(BOOL resetDate)
{
    // Saving is refused if it is switched off or there is no message; the message then stays
    // untouched.
    CMsgProps *props = m_bCanSave ? Props() : nullptr;
    if (!props)
        return FALSE;
    CString subject;
    GetSubject(&subject);
    props->SetSubject(subject);
    CHeaderRecipientEdit *fields[] = {&m_to, &m_cc, &m_bcc};
    // Fixed recipients are written back without being resolved.
    if (!props->GetKindral())
        for (CHeaderRecipientEdit *field : fields)
            field->ResolveAll(FALSE);
    CString lists[3];
    // The result tells whether the header holds anything. FALSE therefore means either that
    // nothing was saved or that an empty header was.
    BOOL any = !subject.IsEmpty();
    for (int i = 0; i < 3; ++i) {
        fields[i]->GetRecipients(&lists[i], RECIPIENT_FIELD_DISPLAY);
        // Done before the emptiness test and the store, so both see the restored form.
        Addr_RestoreAlphaTag(&lists[i]);
        any = any || !lists[i].IsEmpty();
    }
    props->SetRecipients(lists[0], lists[1], lists[2]);
    if (resetDate)
        props->SetDate(0);
    return any;
}

BOOL CComposeHeaderDlg::IsHeaderChanged()
{
    // The flag alone is enough. The comparisons below cover the recipients only, so an edited
    // subject is noticed through this flag.
    if (m_bModified)
        return TRUE;
    CMsgProps *props = Props();
    if (!props)
        return FALSE;
    CHeaderRecipientEdit *fields[] = {&m_to, &m_cc, &m_bcc};
    CString stored[3];
    props->GetRecipients(&stored[0], &stored[1], &stored[2]);
    for (int i = 0; i < 3; ++i) {
        CString shown;
        fields[i]->GetRecipients(&shown, RECIPIENT_FIELD_ADDRESS);
        // Both sides get a closing ';' first, so a stored "a;b" equals a shown "a;b;".
        if (!SameText(Terminated(stored[i]), Terminated(shown)))
            return TRUE;
    }
    CString display[3], unused;
    // A second pass in the display form catches a name that changed while its address stayed the
    // same.
    ReadHeader(&display[0], &display[1], &display[2], &unused);
    for (int i = 0; i < 3; ++i) {
        CString shown;
        fields[i]->GetRecipients(&shown, RECIPIENT_FIELD_DISPLAY);
        if (!SameText(Terminated(display[i]), Terminated(shown)))
            return TRUE;
    }
    return FALSE;
}

BOOL CComposeHeaderDlg::RestoreOriginalHeader()
{
    CMsgProps *props = Props();
    if (!props)
        return FALSE;
    // Writes the snapshot taken in SetOwner to the message; the fields on the screen aren't
    // updated.
    props->SetSubject(m_strOrigSubject);
    props->SetRecipients(m_strOrigTo, m_strOrigCc, m_strOrigBcc);
    return TRUE;
}

// ---- Scrolling ----------------------------------------------------------------------

BOOL CComposeHeaderDlg::ScrollToFocus(BOOL moveDown, SCROLLINFO *info, BOOL moveUp)
{
    if (!info)
        return FALSE;
    HWND focus = GetFocus();
    HWND owner = OwnerWnd();
    if (focus && focus == GetDlgItem(IDC_HEADER_BCC)) {
        // Bcc is the top row, so showing it means scrolling to the very start.
        info->nPos = 0;
    } else if (focus && owner) {
        RECT control{};
        ::GetWindowRect(focus, &control);
        // Brought into the owner's client coordinates, as the owner is what scrolls.
        MapWindowPoints(nullptr, owner, reinterpret_cast<POINT *>(&control), 2);
        RECT client{};
        ::GetClientRect(owner, &client);
        const bool inside = control.top >= client.top && control.bottom <= client.bottom &&
                            control.left >= client.left && control.right <= client.right;
        // A control that is wholly visible leaves the position alone.
        if (!inside) {
            if (moveUp) {
                // Scrolls up by the part above the visible area: a control at -20 takes 20 off the
                // position. With both direction flags set nothing changes.
                if (!moveDown)
                    info->nPos -= std::max(0, int(client.top - control.top));
            } else if (moveDown) {
                // Going down, the step depends on the field just above, which has been left. If it
                // has three lines and the step is 14, the position grows by 28; a one-line field
                // adds nothing.
                int above = 0;
                if (focus == GetDlgItem(IDC_HEADER_CC))
                    above = m_nBccLines;
                else if (focus == GetDlgItem(IDC_HEADER_TO))
                    above = m_nCcLines;
                else if (focus == GetDlgItem(IDC_HEADER_SUBJECT))
                    above = m_nToLines;
                if (above > 0)
                    info->nPos += (above - 1) * m_nLineStep;
            } else {
                // With neither flag set, the control's top is brought to the top of the owner's
                // client area.
                info->nPos += control.top;
            }
        }
    }
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow.
    info->nPos = std::clamp(info->nPos, 0, std::max(0, info->nMax));
    return TRUE;
}

// ---- The subject ---------------------------------------------------------------------

LRESULT CComposeHeaderDlg::SubjectEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND pane = ::GetParent(hwnd);
    // The procedure is static, so the pane is found through the EDIT's parent; dlg may be null and
    // is tested before use.
    CComposeHeaderDlg *dlg = pane ? PaneOfWindow(pane) : nullptr;
    auto callDefault = [&] {
        return g_subjectProc ? CallWindowProcW(g_subjectProc, hwnd, msg, wParam, lParam)
                             : DefWindowProcW(hwnd, msg, wParam, lParam);
    };
    switch (msg) {
    // Handled here in full, as the EDIT's own paste would bring in tabs and line breaks unchanged.
    case WM_PASTE: {
        if (!OpenClipboard(hwnd))
            return 0;
        CString text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto *chars = static_cast<LPCWSTR>(GlobalLock(data))) {
                // The text is copied while locked. The handle belongs to the clipboard, so it is
                // unlocked but not freed, and the copy stays valid after the clipboard is closed.
                text = FlattenPastedText(chars);
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        // Replaces the selection and can be undone. When there is no text, the selection is left
        // as it was.
        if (!text.IsEmpty())
            SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(LPCWSTR(text)));
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_TAB:
            // Tab moves on to the next field, just as Down does from the last line.
            SendMessageW(pane, WM_KEYDOWN, VK_DOWN, 0);
            return 0;
        case VK_RETURN:
        case VK_ESCAPE:
            // Swallowed, so that Return doesn't start a new line in the subject and neither key
            // reaches the EDIT.
            return 0;
        case VK_UP:
        case VK_DOWN:
            // Within several lines the arrow moves the caret; only at the first or last line does
            // the pane get the key and pass it to the owner.
            if (CaretStaysInEdit(hwnd, UINT(wParam)))
                return callDefault();
            SendMessageW(pane, WM_KEYDOWN, wParam, lParam);
            return 0;
        default:
            return callDefault();
        }
    case WM_SETFOCUS:
        if (dlg) {
            dlg->RaiseInputPanel();
            if (HWND owner = dlg->OwnerWnd())
                PostMessageW(owner, WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(hwnd));
        }
        return callDefault();
    case WM_CHAR:
        if (wParam == 0 || wParam == 0xFFFF)
            return 0;
        // Posted so that the lines are counted after the default procedure below has inserted the
        // character.
        PostMessageW(pane, WM_MMS_RECIPIENT_TEXT_CHANGED, IDC_HEADER_SUBJECT, 0);
        return callDefault();
    case WM_SETTEXT:
        // A multi-line EDIT sends no EN_CHANGE for WM_SETTEXT, so the recount is asked for here.
        PostMessageW(pane, WM_MMS_RECIPIENT_TEXT_CHANGED, IDC_HEADER_SUBJECT, 0);
        return callDefault();
    case WM_KEYUP:
    case WM_KILLFOCUS:
    case WM_GESTURE:
        // The pane sees these before the EDIT does; on a lost focus, for example, it redraws the
        // alpha tag line.
        SendMessageW(pane, msg, wParam, lParam);
        return callDefault();
    default:
        return callDefault();
    }
}
