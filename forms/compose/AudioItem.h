// The sound panel of a slide: the sound's icon and file, or an invitation
// to insert one. A video message has no sound of its own, so the panel is
// disabled for it whatever the frame asks.
#pragma once

#include "forms/compose/SlideItem.h"

class CAudioItem : public CSlideItem {
public:
    CAudioItem(BOOL disabled, int composeKind);

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    BOOL SetContent(const CString &path, MEDIA_TYPE type) override;
    BOOL RemoveContent() override;
    BOOL SetAttribute(DWORD value, int which) override;

protected:
    static const MSGMAP s_messageMap;
};
