/*
 * Fills a properties dialog with a picture's name, size, date and pixel dimensions. Show stores
 * the path and type before the modal loop; OnInitDialog then reads the EXIF record first, because
 * the choice of menus depends on whether there is one. The record belongs to this dialog:
 * OnShowDetails lends it to the picture details dialog, and the destructor frees it.
 */
#include "forms/read/viewers/ImagePropsDlg.h"

#include <new>

#include "core/framework/UiUtils.h"
#include "forms/read/viewers/ExifDlg.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/ImageDispatch.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// The title and four labels whose ids follow each other.
constexpr int kImageFonts[] = {IDC_IMAGE_PROPS_TITLE, IDC_IMAGE_PROPS_LABEL_FIRST, IDC_IMAGE_PROPS_LABEL_FIRST + 1,
                               IDC_IMAGE_PROPS_LABEL_FIRST + 2, IDC_IMAGE_PROPS_LABEL_FIRST + 3};

// The values are given by position, so their order has to match the fields of PROPS_FAMILY. The
// font count is worked out from the array and follows it when ids are added.
constexpr PROPS_FAMILY kImageFamily = {
    SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN,
    IDC_IMAGE_PROPS_TITLE,
    IDC_IMAGE_PROPS_BAND,
    kImageFonts,
    int(sizeof(kImageFonts) / sizeof(kImageFonts[0])),
    IDC_IMAGE_PROPS_NAME,
    IDC_IMAGE_PROPS_SIZE,
    IDC_IMAGE_PROPS_DATE,
    TRUE,
};

const MSGMAP_ENTRY kImagePropsEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CImagePropsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CPropsDlg::OnShowRights>(IDM_PROPS_SHOW_RIGHTS),
    MsgMap_Command<&CPropsDlg::OnCloseCommand>(IDM_PROPS_CLOSE),
    MsgMap_Command<&CImagePropsDlg::OnShowDetails>(IDM_PROPS_SHOW_DETAILS),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CImagePropsDlg::s_messageMap = {&CPropsDlg::s_messageMap, kImagePropsEntries};

CImagePropsDlg::CImagePropsDlg() : CPropsDlg(kImageFamily) {}

CImagePropsDlg::~CImagePropsDlg()
{
    Image_FreeExif(m_pExif);
}

const MSGMAP *CImagePropsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

int CImagePropsDlg::Show(LPCWSTR path, HMODULE module, HWND parent, MEDIA_TYPE type)
{
    if (!path || !*path)
        return -1;
    std::unique_ptr<CImagePropsDlg> dialog(new (std::nothrow) CImagePropsDlg);
    if (!dialog)
        return -1;
    dialog->m_strPath = path;
    dialog->m_dwType = type;
    return dialog->DoModal(module, IDD_IMAGE_PROPS, parent);
}

LRESULT CImagePropsDlg::OnInitDialog(WPARAM, LPARAM)
{
    // The navigation bar stays: its Done button is the only way out of a
    // plain picture's dialog, whose soft-key bar is empty.
    BeginInit();
    // The result is not looked at: from here on a non-null m_pExif is the sign that the picture
    // has a record.
    Image_ReadExif(m_strPath, &m_pExif, m_dwType);
    if (!CreateSoftKeys(m_pExif ? IDM_PROPS_DETAILS_RIGHTS : IDM_PROPS_RIGHTS, m_pExif ? IDM_PROPS_DETAILS : 0)) {
        EndDialog(IDCANCEL);
        return 0;
    }
    SetFieldFont();
    ShowName();
    WIN32_FIND_DATAW found{};
    // The name is already shown and the menus are made, so the dialog stays open for a file that
    // is not found, but without size, date or dimensions.
    if (!FindFile(&found))
        return 0;
    ShowSize(found.nFileSizeLow);
    ShowDate(found.ftLastWriteTime);
    PrepareHeader();
    Relayout();
    // Comes last because it has to open the picture itself, under a wait cursor.
    ShowDimensions();
    return 1;
}

void CImagePropsDlg::ShowDimensions()
{
    const CWaitCursor wait;
    SIZE size{};
    CString text;
    // Both sides must be above zero: a file that is recognised but reports a width of 0 gets the
    // text for an unknown value.
    if (Image_GetFileInfo(m_strPath, &size, nullptr, m_dwType) && size.cx > 0 && size.cy > 0)
        Ui_FormatDimensions(size.cx, size.cy, &text);
    else
        text = Res_LoadUiString(IDS_VALUE_UNKNOWN);
    SetDlgItemTextW(m_hWnd, IDC_IMAGE_PROPS_DIMENSIONS, text);
}

void CImagePropsDlg::Relayout()
{
    PlaceBetweenBars();
    StretchHeader();
}

LRESULT CImagePropsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // Just a turn of the screen changes the layout.
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Relayout();
    return 0;
}

LRESULT CImagePropsDlg::OnShowDetails(WPARAM, LPARAM)
{
    // The details dialog is modal and reads the record in place, so m_pExif must not be freed or
    // replaced while it is open.
    CExifDlg::Show(m_pExif, m_hWnd);
    return 0;
}
