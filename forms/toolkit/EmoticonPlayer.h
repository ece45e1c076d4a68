// CEmoticonPlayer: the emoticons of one hypertext view. It owns the view's
// emoticon set and everything that moves: one GIF decoder per emoticon
// shown, the cell size, the spaces one emoticon replaces in the text, and an
// invisible child window whose timer moves every animation on.
#pragma once

#include <memory>
#include <vector>

#include "core/framework/BaseWnd.h"
#include "forms/toolkit/EmoticonSet.h"
#include "forms/toolkit/GrowArray.h"
#include "media/GifAnim.h"

#define EMOTICON_PLAYER_CLASS u"QVR_EMOTICONPLAYER_CLS"
#define EMOTICON_TIMER_ID 255
#define EMOTICON_TIMER_MS 500

// One emoticon's animation: its decoder, the frame shown (the decoder's)
// and the frame the next tick decodes.
struct EMOTICON_FRAME {
    GIF_DECODER *decoder;
    PACKED_DIB *frame;
    int next;
};

// Where an emoticon's spaces start in a text, and which emoticon it is: an
// element of the view's positions array.
struct EMOTICON_POSITION {
    int32_t position;
    int32_t index;
    int32_t unused;
};
static_assert(sizeof(EMOTICON_POSITION) == 12);

class CEmoticonPlayer : public CBaseWnd {
public:
    // parent: the view to repaint; module: the window's class instance.
    CEmoticonPlayer(HWND parent, HINSTANCE module);
    ~CEmoticonPlayer() override;

    // 1 when ready: emoticons are on (setting 119), the set of the emoticon
    // folder loaded, its frame size known and the frame table made.
    virtual BOOL Init();
    // 1 when the window runs and its timer moves the animations.
    virtual BOOL Create();
    // The spaces per emoticon from the width of a space in the view's DC.
    virtual BOOL ComputeSpacing();

    // The emoticon's current frame fitted and centred in the rectangle,
    // transparent pixels in the background colour. Opens the emoticon's GIF
    // on its first drawing. 1 when drawn.
    BOOL DrawEmoticon(HDC dc, const RECT *rect, int index, COLORREF background);
    // Replaces every code in the text by the spaces of one emoticon and
    // records {position, emoticon} in positions, shifting the positions
    // already recorded behind each replacement. *count is the number
    // recorded. With rect, the window's client rectangle goes there and a
    // window under 5 pixels refuses. 1 done (nothing replaced while no set is
    // loaded), 0 for an empty text or a refusing window.
    BOOL ReplaceInText(CString *text, HWND window, RECT *rect, CGrowArray *positions, int *count);
    // Closes every decoder; the next drawing opens it again. 1.
    BOOL StopAnimations();
    // Deletes the set and the frame table and stops the timer.
    void Release();

    BOOL IsLoaded() const;
    int GetIconHeight() const { return m_cell.cy; }
    int GetCellWidth() const { return m_cell.cx; }
    int GetIconSize() const { return m_nSpaces; }
    // At least 1: an emoticon always keeps a place in the text.
    void SetIconSize(int spaces) { m_nSpaces = spaces < 1 ? 1 : spaces; }
    int GetCount() const { return m_nCount; }
    const EMOTICON_FRAME *GetFrame(int index) const;

    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    const MSGMAP *GetMessageMap() const override;

protected:
    static const MSGMAP s_messageMap;

private:
    bool OpenAnimation(EMOTICON_FRAME &record, int index, COLORREF background);
    void CloseAnimations();

    std::unique_ptr<CEmoticonSet> m_pSet;
    std::vector<EMOTICON_FRAME> m_frames;
    HWND m_hParent;
    HINSTANCE m_hModule;
    SIZE m_cell{};
    UINT_PTR m_nTimer = UINT_PTR(-1);
    int m_nSpaces = 0;
    int m_nCount = 0;
    BOOL m_bEnabled = FALSE;
    BOOL m_bLoaded = FALSE;
};

// Rounds a / b to the nearest whole number, at least 1; a / 4 when b is not
// above 0. The spaces that stand for an emoticon a pixels wide.
int Emoticon_SpacesFor(int cellWidth, int spaceWidth);
