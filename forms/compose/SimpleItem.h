// The placeholder panel of a slide while a picker comes before editing: the
// picture's thumbnail, or the file's type icon, protection mark and name.
// It takes no input.
#pragma once

#include "forms/compose/SlideItem.h"

// The icon the placeholder shows for a type; 0 for none.
UINT SlideItem_PlaceholderIcon(MEDIA_TYPE type);

class CSimpleItem : public CSlideItem {
public:
    CSimpleItem();
    ~CSimpleItem() override;

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    BOOL SetContent(const CString &path, MEDIA_TYPE type) override;
    BOOL RemoveContent() override;
    LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);

    PACKED_DIB *m_pPreview = nullptr;

protected:
    static const MSGMAP s_messageMap;
};
