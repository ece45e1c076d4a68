// CImagePropsDlg: a picture's properties, a member of the properties family
// (PropsDlg.h) with the picture's dimensions, and a menu that offers the
// camera details of a picture with EXIF and the rights of a protected one.
#pragma once

#include "forms/read/viewers/PropsDlg.h"
#include "media/Exif.h"

class CImagePropsDlg : public CPropsDlg {
public:
    CImagePropsDlg();
    // The EXIF record goes too: only then, since the picture details a
    // close request ends may still be reading it.
    ~CImagePropsDlg() override;

    // The dialog of template 212 of module, owned by parent; type is the
    // picture's media type word. -1 for a null or empty path or no memory,
    // else the dialog's result (40639 when it ended by the close command).
    static int Show(LPCWSTR path, HMODULE module, HWND parent, MEDIA_TYPE type);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // 1 when the file was found, else 0 with only its name shown.
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The picture details of the record read at start; 0.
    LRESULT OnShowDetails(WPARAM wParam, LPARAM lParam);
    // Between the bars, the title and its band across the width.
    void Relayout();

    EXIF_INFO *m_pExif = nullptr;
    MEDIA_TYPE m_dwType = MEDIA_TYPE_UNKNOWN;

protected:
    static const MSGMAP s_messageMap;

private:
    void ShowDimensions();
};
