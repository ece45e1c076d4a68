/*
 * Builds the compose and read forms on one reference-counted base that owns the window and the
 * shut-down, while the derived forms supply window class, title, close status and painted text.
 * The creator calls CreateFormWindow after construction; WndProc ties window and object together
 * at WM_CREATE, and OnDestroy cuts the tie. CloseForm and a postpone both end in ShutDown, which
 * works once per form.
 */
#include "FakeForms.h"

#include "FakeJournal.h"
#include "PravelJournal.h"
#include "core/framework/Global.h"
#include "pravel/PravelExports.h"

HINSTANCE g_hFakeInstance;

namespace {

constexpr WCHAR kReadWndClass[] = u"PravelFake_ReadFrame";
constexpr WCHAR kReadWndTitle[] = u"ReadFrame";
// Positive, so SUCCEEDED() is true for it: a caller has to compare with S_OK to notice the
// refusal.
constexpr HRESULT kNoMessage = 87;
constexpr DWORD kMenuCapabilities = 2;
constexpr int kLineHeight = 20;

// The class outlives a single form, so the second form of a kind finds it registered;
// RegisterClassW would fail on the repeated name.
BOOL RegisterFormClass(LPCWSTR name)
{
    WNDCLASSW existing{};
    if (GetClassInfoW(g_hFakeInstance, name, &existing))
        return TRUE;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CFakeForm::WndProc;
    wc.hInstance = g_hFakeInstance;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// Null until WM_CREATE has stored the form, and again once OnDestroy has cleared it.
CFakeForm *FormOf(HWND hwnd)
{
    return reinterpret_cast<CFakeForm *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

QVR_Global &Global()
{
    return *QVR_Global::GetGlobal();
}

}  // namespace

// The new form's one reference belongs to its creator. The kind is kept as a pointer, so it must
// outlive the form, as the literals passed by the derived forms do.
CFakeForm::CFakeForm(const char *kind, IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow)
    : m_kind(kind), m_pHost(host), m_pMessage(message), m_hHostWindow(hostWindow)
{
    if (m_pHost)
        m_pHost->AddRef();
    if (m_pMessage)
        m_pMessage->AddRef();
}

CFakeForm::~CFakeForm()
{
    // A window is left here only when the form was released without a shut-down; the host then
    // gets no FormClosing.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    if (m_pMessage)
        m_pMessage->Release();
    if (m_pHost)
        m_pHost->Release();
    CJournalLine("Form.Release").Word("kind", m_kind);
}

BOOL CFakeForm::CreateFormWindow()
{
    if (!RegisterFormClass(WindowClass()))
        return FALSE;
    // Used when there is no host window; otherwise the form covers the host's rectangle: left 10
    // and right 250 give a width of 240.
    RECT frame{0, 0, 240, 320};
    if (m_hHostWindow)
        GetWindowRect(m_hHostWindow, &frame);
    // The returned handle is not needed: WM_CREATE arrives during the call, and WndProc sets
    // m_hWnd from it.
    CreateWindowExW(0, WindowClass(), WindowTitle(), WS_POPUP | WS_VISIBLE, frame.left, frame.top,
                    frame.right - frame.left, frame.bottom - frame.top, m_hHostWindow, nullptr, g_hFakeInstance, this);
    return m_hWnd != nullptr;
}

HRESULT CFakeForm::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IMessageFormEx)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IMessageFormEx *>(this);
    return S_OK;
}

ULONG CFakeForm::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG CFakeForm::Release()
{
    const LONG left = InterlockedDecrement(&m_cRef);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT CFakeForm::SetMessage(FORMTYPE type, LPMESSAGE message)
{
    const HRESULT result = message ? S_OK : kNoMessage;
    if (message) {
        // Taken before the old message is let go, so that setting the same message again cannot
        // free it in between.
        message->AddRef();
        if (m_pMessage)
            m_pMessage->Release();
        m_pMessage = message;
    }
    CJournalLine("Form.SetMessage")
        .Word("kind", m_kind)
        .Number("type", type)
        .Pointer("message", message)
        .Number("result", result);
    return result;
}

HRESULT CFakeForm::CloseForm(BOOL save)
{
    const CLOSINGMSGSTATUS status = CloseStatus();
    const BOOL shut = ShutDown(status);
    CJournalLine line("Form.CloseForm");
    line.Word("kind", m_kind).Number("save", save);
    // A repeated close still returns S_OK, but its journal line lacks the status.
    if (shut)
        line.Number("status", status);
    return S_OK;
}

HRESULT CFakeForm::PreTranslateMsg(MSG *, BOOL *)
{
    return S_OK;
}

HRESULT CFakeForm::OnMessageModified()
{
    return S_OK;
}

HRESULT CFakeForm::DoAction(DWORD action, LPARAM value, BOOL *processed)
{
    CJournalLine("Form.DoAction").Word("kind", m_kind).Number("action", action).Number("value", value);
    if (action != MSGFORM_ACTION_POSTPONE)
        return S_OK;
    ShutDown(CLOSINGMSG_POSTPONED);
    if (processed)
        *processed = TRUE;
    return S_OK;
}

HRESULT CFakeForm::GetMenuCapabilities(DWORD, DWORD *capabilities)
{
    if (capabilities)
        *capabilities = kMenuCapabilities;
    return S_OK;
}

BOOL CFakeForm::ShutDown(CLOSINGMSGSTATUS status)
{
    if (m_bShutDown)
        return FALSE;
    // Set before the window goes and the host is called, so a CloseForm made from within
    // FormClosing finds the form shut and does not report twice.
    m_bShutDown = TRUE;
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    // The host may release the form while it hears of the close.
    AddRef();
    if (m_pHost)
        m_pHost->FormClosing(this, m_pMessage, status);
    PostMessageW(m_hHostWindow, WM_CLOSE, 0, 0);
    Release();
    return TRUE;
}

void CFakeForm::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(m_hWnd, &client);
    HBRUSH fill = CreateSolidBrush(PRAVEL_FAKE_FORM_FILL);
    FillRect(hdc, &client, fill);
    DeleteObject(fill);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0xFF, 0xFF, 0xFF));
    PaintFields(hdc, client);
    EndPaint(m_hWnd, &ps);
}

void CFakeForm::OnDestroy()
{
    // A newer form may have registered its window since; that entry must stay.
    if (Global().m_hFormWnd == m_hWnd)
        Global().m_hFormWnd = nullptr;
    // Messages that follow WM_DESTROY, such as WM_NCDESTROY, then go to DefWindowProcW instead of
    // a form that may be deleted.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
}

LRESULT CFakeForm::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto *form = static_cast<CFakeForm *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->m_hWnd = hwnd;
        Global().m_hFormWnd = hwnd;
        return 0;
    }
    CFakeForm *form = FormOf(hwnd);
    if (!form)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT:
        form->Paint();
        return 0;
    case WM_MMS_ACTIVATE_FORM:
        form->OnActivateForm();
        return 0;
    case WM_DESTROY:
        form->OnDestroy();
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void CFakeForm::UnregisterClasses(HINSTANCE instance)
{
    UnregisterClassW(PRAVEL_COMPOSE_WND_CLASS, instance);
    UnregisterClassW(kReadWndClass, instance);
}

// Copies the two texts, so the fields need to last only through this call; null fields or null
// texts become empty strings.
CFakeComposeForm::CFakeComposeForm(IMessageFormHostEx *host, LPMESSAGE message, const MESSAGEFIELDS *fields,
                                   HWND hostWindow)
    : CFakeForm("compose", host, message, hostWindow),
      m_strTo(fields && fields->pszTo ? fields->pszTo : u""),
      m_strSubject(fields && fields->pszSubject ? fields->pszSubject : u""),
      m_dwFlags(fields ? fields->dwFlags : 0)
{
}

LPCWSTR CFakeComposeForm::WindowClass() const
{
    return PRAVEL_COMPOSE_WND_CLASS;
}

LPCWSTR CFakeComposeForm::WindowTitle() const
{
    return PRAVEL_COMPOSE_WND_TITLE;
}

CLOSINGMSGSTATUS CFakeComposeForm::CloseStatus() const
{
    return (m_dwFlags & MESSAGEFIELDS_DISCARDUNSAVED) ? CLOSINGMSG_DELETEDPERMANENTLY : CLOSINGMSG_NOTAVAILABLE;
}

void CFakeComposeForm::PaintFields(HDC hdc, const RECT &client)
{
    // With a client area 240 wide the To line spans 4 to 236 across and 4 to 24 down, and the
    // subject 24 to 44 down.
    RECT line{client.left + 4, client.top + 4, client.right - 4, client.top + 4 + kLineHeight};
    DrawTextW(hdc, m_strTo.c_str(), int(m_strTo.size()), &line, DT_LEFT | DT_SINGLELINE);
    line.top += kLineHeight;
    line.bottom += kLineHeight;
    DrawTextW(hdc, m_strSubject.c_str(), int(m_strSubject.size()), &line, DT_LEFT | DT_SINGLELINE);
}

void CFakeComposeForm::OnActivateForm()
{
    // Without a registered form window the request is dropped and not counted, so a later one can
    // still activate.
    if (!Global().m_hFormWnd || m_bActivated)
        return;
    m_bActivated = TRUE;
    // With the low bit set the windows the compose window owns come along.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(Window()) | 1));
    PostMessageW(Window(), WM_SETFOCUS, 0, 0);
    CJournalLine("Form.Activate").Word("kind", Kind());
}

CFakeReadForm::CFakeReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow)
    : CFakeForm("read", host, message, hostWindow)
{
}

LPCWSTR CFakeReadForm::WindowClass() const
{
    return kReadWndClass;
}

LPCWSTR CFakeReadForm::WindowTitle() const
{
    return kReadWndTitle;
}

CLOSINGMSGSTATUS CFakeReadForm::CloseStatus() const
{
    return CLOSINGMSG_NOTAVAILABLE;
}
