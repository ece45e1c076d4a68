#include "forms/toolkit/FileList.h"

#include "core/framework/Global.h"
#include "forms/toolkit/DibUtils.h"
#include "media/DrmImage.h"
#include "media/ImageDispatch.h"

namespace {

// Decode by the file's extension, on white, as the grid shows pictures.
constexpr MEDIA_TYPE kTypeByExtension = 0xFFFF0000;
constexpr COLORREF kThumbBackground = 0xFFFFFF;

}  // namespace

BOOL CFileItem::GetPath(const CFileList *, CString *out, const CFileItem *item)
{
    if (!item)
        return FALSE;
    *out = item->m_strPath;
    return TRUE;
}

CThumbItem::~CThumbItem()
{
    if (Dib_IsValid(m_pThumbnail))
        Image_FreeDib(m_pThumbnail);
}

BOOL CThumbItem::ReadInfo()
{
    SIZE size{};
    int bpp = 0;
    QVR_Global *global = QVR_Global::PeekGlobal();
    auto readInfo = global && global->m_pfnGetImageInfo
                        ? reinterpret_cast<PFN_DRM_GET_IMAGE_INFO>(global->m_pfnGetImageInfo)
                        : &Image_GetFileInfo;
    if (!readInfo(m_strPath, &size, &bpp, m_nType)) {
        m_nWidth = m_nHeight = m_nFormat = 0;
        return FALSE;
    }
    m_nWidth = DWORD(size.cx);
    m_nHeight = DWORD(size.cy);
    m_nFormat = DWORD(bpp);
    return TRUE;
}

PACKED_DIB *CThumbItem::GetThumbnail(int width, int height)
{
    // A file that could not be decoded once is not decoded on every paint:
    // whatever a failed attempt gave stays until the item goes.
    if (m_bDecoded && !Dib_IsValid(m_pThumbnail))
        return m_pThumbnail;
    if (m_bDecoded && m_nThumbWidth == DWORD(width) && m_nThumbHeight == DWORD(height))
        return m_pThumbnail;
    if (Dib_IsValid(m_pThumbnail))
        Image_FreeDib(m_pThumbnail);
    m_pThumbnail = nullptr;

    m_nThumbWidth = DWORD(width);
    m_nThumbHeight = DWORD(height);
    m_bDecoded = TRUE;
    SIZE box{width, height};
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && global->m_pfnLoadDib)
        m_pThumbnail = reinterpret_cast<PFN_DRM_LOAD_DIB>(global->m_pfnLoadDib)(m_strPath, &box, m_nType);
    else
        m_pThumbnail = Image_DecodeFile(m_strPath, &box, kTypeByExtension, kThumbBackground);
    return m_pThumbnail;
}

CFileList::CFileList() : m_items(10) {}

CFileList::~CFileList()
{
    RemoveAll();
}

void CFileList::RemoveAll()
{
    for (LIST_NODE *node = m_items.m_pHead; node; node = node->pNext)
        delete static_cast<CFileItem *>(node->data);
    m_items.RemoveAll();
    m_nSubFolders = 0;
}

CFileItem *CFileList::GetItem(int index) const
{
    LIST_NODE *node = m_items.FindIndex(index);
    return node ? static_cast<CFileItem *>(node->data) : nullptr;
}

BOOL CFileList::Append(CFileItem *item)
{
    if (!m_items.InsertAfter(nullptr, item)) {
        delete item;
        return FALSE;
    }
    return TRUE;
}

BOOL CFileList::RemoveAt(int index)
{
    LIST_NODE *node = m_items.FindIndex(index);
    if (!node)
        return FALSE;
    CFileItem *item = static_cast<CFileItem *>(node->data);
    m_items.RemoveAt(node);
    if (item && item->m_nEntryKind == FILE_ENTRY_FOLDER && m_nSubFolders > 0)
        --m_nSubFolders;
    delete item;
    return TRUE;
}
