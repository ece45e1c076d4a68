// Message templates: package files with a small preview picture each, kept in
// the templates folder and listed in a binary index file beside them. The
// list always starts with the blank ("custom") entry, which stands for
// starting without a template and has no package.
#pragma once

#include <vector>

#include "core/text/CString.h"

// The index a store opened without a name uses.
#define TEMPLATE_INDEX_DEFAULT_NAME u"MMSTemplates.inf"
// The index of the compose side when its resource strings name none that
// exists.
#define TEMPLATE_INDEX_FALLBACK_NAME u"MMSTemplates0409.inf"
// The blank entry's preview picture, in the templates folder.
#define TEMPLATE_CUSTOM_PREVIEW u"custom.jpg"

class CTemplateItem {
public:
    CString m_strName;
    // Empty for the blank entry.
    CString m_strContentPath;
    // Empty when the template has no preview.
    CString m_strPreviewPath;
    DWORD m_bCustom = 0;
};

class CTemplateStore {
public:
    CTemplateStore() = default;
    virtual ~CTemplateStore();
    CTemplateStore(const CTemplateStore &) = delete;
    CTemplateStore &operator=(const CTemplateStore &) = delete;

    // 0 without a folder; otherwise the result of Load on the folder's index
    // (indexFileName, or TEMPLATE_INDEX_DEFAULT_NAME when none is given).
    BOOL Open(LPCWSTR folder, LPCWSTR customName, LPCWSTR indexFileName);
    // 1 when the index was read whole. A missing, unreadable or unknown
    // version of index is replaced by one holding only the blank entry (0,
    // the list usable); a damaged record leaves the list empty (0).
    BOOL Load();
    // Writes the whole list; the old index stays as it was unless the new
    // one was written completely.
    BOOL Save();
    // The blank entry alone, nextSerial 0, saved; the save's result.
    BOOL CreateDefault();
    // Copies sourceFile into the folder as the template's package (replacing
    // the package of an existing name) with a preview made from
    // previewSource when that file exists. 1 on success.
    BOOL AddTemplate(LPCWSTR name, LPCWSTR sourceFile, LPCWSTR previewSource, DWORD isCustom);
    // Deletes the named template's files and saves; 0 when no template has
    // that name.
    BOOL RemoveTemplate(LPCWSTR name);
    // The template of exactly that name; never the blank entry.
    CTemplateItem *FindByName(LPCWSTR name) const;
    BOOL Exists(LPCWSTR name) const { return FindByName(name) != nullptr; }
    int GetCount() const { return int(m_items.size()); }
    // Any out pointer may be null. 0 when index is out of range.
    BOOL GetAt(int index, CString *name, CString *contentPath, CString *previewPath, DWORD *isCustom) const;
    void RemoveAll();

    // Sorted: the blank entry first, then by name in lstrcmpW's order.
    std::vector<CTemplateItem *> m_items;
    // Ends with a backslash.
    CString m_strFolder;
    CString m_strIndexFileName;
    CString m_strCustomName;
    DWORD m_nNextSerial = 0;

private:
    // Takes the item; it goes before the first item that does not sort
    // before it.
    void Insert(CTemplateItem *item);
    // Whether path is a file directly inside the folder, by a plain name.
    bool IsOwnFile(const CString &path) const;
    enum class LoadResult { Read, Unreadable, Damaged };
    LoadResult ReadIndex(LPCWSTR path);
};

// The index file name the compose side opens in folder: UI string 40797
// formatted with UI string 40920 ("0409" when that is empty), unless that
// name is empty, is no plain file name or names no file in the folder;
// then TEMPLATE_INDEX_FALLBACK_NAME.
CString Template_GetIndexFileName(LPCWSTR folder);
// Opens store as the template chooser and the save-as-template command do:
// on folder setting 10 with the blank entry named by UI string 40359 and
// the index of Template_GetIndexFileName. The result of Open.
BOOL Template_OpenStore(CTemplateStore *store);
