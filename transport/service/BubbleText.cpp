// The text helpers of the bubbles: how much of a text fits on a bubble's
// line, the subject and sender of a new entry, the report templates, and the
// escaping that keeps a message's own text from turning into markup.
#include <algorithm>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/net/MessageTime.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/gdi.h"
#include "platform/wstring.h"
#include "resources/tessaly_res.h"
#include "transport/service/BubbleLines.h"
#include "transport/service/NotifyBubbles.h"

namespace {

// A bubble line leaves this much of the screen's width to the frame.
constexpr int kBubbleMargin = 20;
constexpr WCHAR kEllipsis[] = u"...";

// The screen's device context with the system font selected, for measuring.
class ScreenFontDc {
public:
    ScreenFontDc() : m_hdc(GetDC(nullptr))
    {
        if (m_hdc)
            m_hOldFont = SelectObject(m_hdc, GetStockObject(SYSTEM_FONT));
    }
    ~ScreenFontDc()
    {
        if (!m_hdc)
            return;
        SelectObject(m_hdc, m_hOldFont);
        ReleaseDC(nullptr, m_hdc);
    }
    ScreenFontDc(const ScreenFontDc &) = delete;
    ScreenFontDc &operator=(const ScreenFontDc &) = delete;

    // How many characters of text fit in width; the whole text when there
    // is no screen to measure on.
    int Fit(const CString &text, int width) const
    {
        int fit = text.GetLength();
        SIZE size{};
        if (m_hdc && !GetTextExtentExPointW(m_hdc, text, text.GetLength(), std::max(width, 0), &fit, nullptr, &size))
            fit = text.GetLength();
        return fit;
    }
    int Width(const CString &text) const
    {
        SIZE size{};
        if (!m_hdc || !GetTextExtentPoint32W(m_hdc, text, text.GetLength(), &size))
            return 0;
        return size.cx;
    }

private:
    HDC m_hdc;
    HGDIOBJ m_hOldFont = nullptr;
};

CString LabelOf(int labelKind)
{
    switch (labelKind) {
    case BUBBLE_LABEL_RECIPIENTS:
        return Res_LoadUiString(IDS_BUBBLE_LABEL_TO);
    case BUBBLE_LABEL_SENDER:
        return Res_LoadUiString(IDS_BUBBLE_LABEL_FROM);
    default:
        return CString();
    }
}

}  // namespace

CString Bubble_FitLine(const CString &text, int labelKind, BOOL narrow)
{
    int fit = Bubble_FitText(text, labelKind, narrow);
    if (fit >= text.GetLength())
        return Bubble_EscapeHtml(text);
    return Bubble_EscapeHtml(text.Left(fit)) + kEllipsis;
}

CString Bubble_EscapeHtml(const CString &text)
{
    static const struct {
        WCHAR ch;
        LPCWSTR entity;
    } kEntities[] = {{u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}};
    CString escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        LPCWSTR entity = nullptr;
        for (const auto &e : kEntities)
            if (text[i] == e.ch)
                entity = e.entity;
        if (entity)
            escaped += entity;
        else
            escaped += text[i];
    }
    return escaped;
}

int Bubble_FitText(const CString &text, int labelKind, BOOL narrow)
{
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    const int width = (narrow ? screen * 3 / 5 : screen) - kBubbleMargin;
    const CString label = LabelOf(labelKind);
    // Beside a picture the sender's label sits on a line of its own.
    const bool behindLabel = !(narrow && labelKind == BUBBLE_LABEL_SENDER && !label.IsEmpty());
    const CString measured = behindLabel ? label + text : text;
    const int labelLength = behindLabel ? label.GetLength() : 0;

    ScreenFontDc dc;
    int fit = dc.Fit(measured, width);
    if (fit >= measured.GetLength())
        return text.GetLength();
    if (labelKind != BUBBLE_LABEL_RECIPIENTS)
        fit = dc.Fit(measured, width - dc.Width(kEllipsis));
    return std::max(fit - labelLength, 1);
}

void Bubble_FormatSubjectAndSender(CString *subject, const CString &sender, CString *display, BOOL narrow)
{
    if (subject)
        *subject = Bubble_FitLine(*subject, BUBBLE_LABEL_NONE, narrow);
    if (!display)
        return;
    CString address = sender;
    if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE))
        Addr_StripCountryCode(&address);
    Addr_ShowAlphaTag(&address);
    CString named;
    Addr_FormatWithContactNames(address, &named, TRUE, TRUE);
    *display = Bubble_FitLine(named, BUBBLE_LABEL_SENDER, narrow);
}

void Bubble_ExpandReportText(CString *text, const CString &subject, const CString &addresses, const CString &date,
                             const CString &time)
{
    Report_ExpandText(text, Bubble_EscapeHtml(subject), Bubble_EscapeHtml(addresses), date, time);
}
