// The text panel of a slide: the start of the slide's text in its colours,
// a mark for a web page, or an invitation to write one.
#pragma once

#include "forms/compose/SlideItem.h"
#include "forms/toolkit/EmoticonText.h"

class CTextItem : public CSlideItem, public CEmoticonTextRenderer {
public:
    // rendererFlag keeps the text to its first line (the voice-message form).
    CTextItem(BOOL disabled, int composeKind, BOOL rendererFlag);
    ~CTextItem() override;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // path names a UTF-16 slide text file that starts with its byte-order
    // mark.
    BOOL SetContent(const CString &path, MEDIA_TYPE type) override;
    BOOL RemoveContent() override;
    BOOL SetAttribute(DWORD value, int which) override;
    BOOL Reset() override;
    void DrawFocusFrame(HDC dc) override;

    CString m_strText;
    COLORREF m_crText = 0;
    HBITMAP m_hHtmlBitmap = nullptr;
    BOOL m_nRendererFlag;

protected:
    static const MSGMAP s_messageMap;
};
