// The picture-or-video panel of a slide: the thumbnail, the type's icon
// when there is no thumbnail, or an invitation to insert one.
#pragma once

#include "forms/compose/SlideItem.h"

class CVisualItem : public CSlideItem {
public:
    CVisualItem(BOOL disabled, int composeKind);
    ~CVisualItem() override;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    BOOL SetContent(const CString &path, MEDIA_TYPE type) override;
    BOOL RemoveContent() override;
    // Also the enabled attribute, which picks the empty-state bitmap.
    BOOL SetAttribute(DWORD value, int which) override;
    BOOL Reset() override;
    LRESULT OnSize(WPARAM wParam, LPARAM lParam) override;
    // wParam 0x3002 (the screen turned): the thumbnail again for the new size.
    LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);

    PACKED_DIB *m_pPreview = nullptr;
    HBITMAP m_hEmptyBitmap = nullptr;
    RECT m_rcInner{};

protected:
    static const MSGMAP s_messageMap;

private:
    void LoadEmptyBitmap();
    void DrawEmpty(HDC dc, const RECT &client);
};
