// The media file list the pickers and the thumbnail grid show: one item per
// file or sub-folder of a folder, or per part of a received message, with
// the leading camera-capture entries of a picture-and-video pick. Items are
// owned by their list; pictures and videos are CThumbItem items that decode
// and keep their thumbnail on first use. UI thread only.
#pragma once

#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

class CFileList;
class CMsgContent;

// What an item stands for.
enum : DWORD {
    FILE_ENTRY_FILE = 0,
    FILE_ENTRY_FOLDER = 1,
    FILE_ENTRY_PARENT = 2,        // ".."; drawn by the grid, never made by a scan
    FILE_ENTRY_TAKE_PHOTO = 3,
    FILE_ENTRY_RECORD_VIDEO = 4,
};

// Sort keys of CFileList::Sort.
enum : int {
    FILE_SORT_NAME = 0,
    FILE_SORT_SIZE = 1,
    FILE_SORT_DATE = 2,
};

class CFileItem {
public:
    CFileItem() = default;
    virtual ~CFileItem() = default;
    CFileItem(const CFileItem &) = delete;
    CFileItem &operator=(const CFileItem &) = delete;

    // The item's full path into out; 1, or 0 for a null item.
    static BOOL GetPath(const CFileList *list, CString *out, const CFileItem *item);

    CString m_strPath;
    DWORD m_nSize = 0;             // low 32 bits; 0 for folders and capture entries
    FILETIME m_ftLastWrite = {};
    MEDIA_TYPE m_nType = 0xFFFF;   // 0 for folders and capture entries
    DWORD m_nForwardLock = 0;      // of the message part the item was made from
    DWORD m_nEntryKind = FILE_ENTRY_FILE;
    DWORD m_nDrmState = 0;         // Drm_CheckFile's result: 0 plain, 3 usable DRM
    BOOL m_bUsable = TRUE;
    // Set by the picker after the file was played or previewed: the grid
    // frames the item red and a DRM item's rights are checked again when it
    // is drawn.
    BOOL m_bMark = FALSE;
};

class CThumbItem : public CFileItem {
public:
    CThumbItem() = default;
    ~CThumbItem() override;

    // Width, height and format word of the picture; all 0 when it cannot
    // be read. 1 when read.
    virtual BOOL ReadInfo();
    // The thumbnail at that size, decoded once per size and kept. A decode
    // that failed is not tried again at that size; a failure marker is
    // returned at any size, while a 0 result is tried again at another.
    PACKED_DIB *GetThumbnail(int width, int height);

    DWORD m_nWidth = 0;
    DWORD m_nHeight = 0;
    DWORD m_nFormat = 0;
    DWORD m_nThumbWidth = 0;
    DWORD m_nThumbHeight = 0;
    PACKED_DIB *m_pThumbnail = nullptr;
    // A decode was attempted at m_nThumbWidth x m_nThumbHeight.
    BOOL m_bDecoded = FALSE;
};

class CFileList {
public:
    CFileList();
    virtual ~CFileList();
    CFileList(const CFileList &) = delete;
    CFileList &operator=(const CFileList &) = delete;

    // Deletes every item; the sub-folder count becomes 0.
    void RemoveAll();
    // The items of folder for the type words (kinds in their high halves);
    // the number of items, or -1.
    int ScanFolder(LPCWSTR folder, const MEDIA_TYPE *types, int count, BOOL listSubFolders,
                   BOOL create);
    // Key FILE_SORT_*; leading capture entries stay in front. 1.
    BOOL Sort(int key, BOOL ascending);
    // Removes and deletes the items whose path is a ';'-terminated entry of
    // hideList, ignoring case.
    void RemoveFiltered(LPCWSTR hideList);
    // One item per part of content whose file is in folder; the number of
    // items, or -1 without content.
    int AddMessageParts(const CMsgContent *content, LPCWSTR folder, int reserved);

    int GetCount() const { return m_items.m_nCount; }
    // Null when index is out of range.
    CFileItem *GetItem(int index) const;
    // Appends an item the list then owns; 0 (and the item deleted) when no
    // node could be had.
    BOOL Append(CFileItem *item);
    // Removes item index and deletes it; 0 when out of range.
    BOOL RemoveAt(int index);

    DWORD m_nSubFolders = 0;
    CPointerList m_items;
};
