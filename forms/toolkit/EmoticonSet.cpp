/*
 * Turns an emoticon ini file into two parallel tables: the inherited list of picture items and a
 * table of four-byte codes, joined only by their index. Load empties both, settles the folder,
 * reads COUNT and the numbered sections, and then drops emoticons whose picture is missing.
 * MatchCode and GetFrameSize just read the result. Whatever adds or removes an entry has to do so
 * in both tables, or codes show the wrong pictures.
 */
#include "forms/toolkit/EmoticonSet.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/files/FileUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/IniFile.h"
#include "media/ImageDispatch.h"

namespace {

constexpr DWORD kValueBytes = 260;
constexpr int kSmallestFrame = 12;
constexpr int kLargestFrame = 44;

// The screen sub-folder of each layout class; class 4 has none.
LPCWSTR SubFolderOfClass(int layoutClass)
{
    switch (layoutClass) {
    case 0:
        return u"Emoticon_240x320\\";
    case 1:
        return u"Emoticon_480x640\\";
    case 2:
        return u"Emoticon_240x240\\";
    case 3:
        return u"Emoticon_320x320\\";
    case 5:
        return u"Emoticon_480x800\\";
    default:
        return nullptr;
    }
}

void AddBackslash(CString *folder)
{
    int length = folder->GetLength();
    if (length > 0 && (*folder)[length - 1] != u'\\')
        *folder += u'\\';
}

// ANSI text of the whole string; false when a character has no ANSI form,
// since another path would then be opened.
bool ToAnsi(const CString &text, std::string *out)
{
    if (text.IsEmpty()) {
        out->clear();
        return true;
    }
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault)
        return false;
    out->assign(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), out->data(), bytes, nullptr, &usedDefault);
    return !usedDefault;
}

CString FromAnsi(const char *text)
{
    // The count includes the terminating zero, since -1 is passed as the length: "abc" gives 4 and
    // ReleaseBuffer gets 3. Empty text (1) and a failed conversion (0) both return an empty
    // string.
    int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    CString out;
    if (chars > 1) {
        MultiByteToWideChar(CP_ACP, 0, text, -1, out.GetBuffer(chars), chars);
        out.ReleaseBuffer(chars - 1);
    }
    return out;
}

bool ReadString(CIniFile *ini, const std::string &section, LPCSTR key, char (&buffer)[kValueBytes])
{
    // The zeros behind a short value matter: GetCode reads the fourth byte of a code to tell
    // whether it fits.
    std::memset(buffer, 0, sizeof buffer);
    INI_QUERY query{section.c_str(), key, buffer, INI_TYPE_STRING, kValueBytes};
    return IniFile_GetValue(ini, &query);
}

}  // namespace

CEmoticonSet::CEmoticonSet()
{
    m_codes.Init(EMOTICON_CODE_BYTES, 0);
}

BOOL CEmoticonSet::GetIniName(CString *out)
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // The shorter side comes first, so a screen turned from 240x320 to 320x240 still asks for
    // Emoticon_240x320.ini.
    out->Format(u"Emoticon_%dx%d.ini", std::min(width, height), std::max(width, height));
    return TRUE;
}

BOOL CEmoticonSet::ResolveFolder(CString *folder)
{
    if (folder->IsEmpty())
        return FALSE;
    AddBackslash(folder);
    CString iniName;
    GetIniName(&iniName);
    if (File_Exists(*folder + iniName))
        return TRUE;
    LPCWSTR sub = SubFolderOfClass(Ui_GetScreenLayoutClass());
    if (sub && File_Exists(*folder + sub))
        *folder += sub;
    // Finding neither is no failure here: the folder stays as given, and it is left to Load to
    // fail on the ini file.
    return TRUE;
}

void CEmoticonSet::Clear()
{
    RemoveAll();
    m_codes.RemoveAll();
    m_codes.SetCapacity(0);
}

BOOL CEmoticonSet::Load(LPCWSTR folder)
{
    Clear();
    CString resolved(folder);
    AddBackslash(&resolved);
    CString iniName;
    GetIniName(&iniName);
    std::string ansiFolder;
    std::string ansiName;
    if (!ResolveFolder(&resolved) || !ToAnsi(resolved, &ansiFolder) || !ToAnsi(iniName, &ansiName))
        return FALSE;
    IniFilePtr ini(IniFile_Open((ansiFolder + ansiName).c_str()));
    int32_t count = 0;
    INI_QUERY query{"GENERAL", "COUNT", &count, INI_TYPE_INT, sizeof count};
    // ReadEntries may fail midway with entries already added, even a code without its picture, so
    // both tables are emptied again.
    if (!ini || !IniFile_GetValue(ini.get(), &query) || count < 0 || !ReadEntries(ini.get(), count, resolved)) {
        Clear();
        return FALSE;
    }
    // The result is ignored because an empty set makes it FALSE, and a COUNT of 0 still counts as
    // loaded.
    DropMissingFiles();
    return TRUE;
}

bool CEmoticonSet::ReadEntries(CIniFile *ini, int count, const CString &folder)
{
    // COUNT comes from the file: room is made for a sane number only, and
    // the entries that really follow grow the table.
    constexpr int kReserveAtMost = 256;
    if (count > 0 && m_codes.SetCapacity(std::min(count, kReserveAtMost)) != GROWARRAY_OK)
        return false;
    for (int i = 1; i <= count; ++i) {
        std::string section = "EMOTICON" + std::to_string(i);
        char code[kValueBytes];
        char picture[kValueBytes];
        if (!ReadString(ini, section, "EMOTION", code) || !ReadString(ini, section, "DYNICON", picture))
            return false;
        if (m_codes.Append(code) < 0)
            return false;
        auto *item = new CThumbItem;
        item->m_strPath = folder + FromAnsi(picture);
        item->m_nType = MEDIA_TYPE_GIF;
        if (!Append(item))
            return false;
    }
    return true;
}

int CEmoticonSet::GetCode(int index, const BYTE **code) const
{
    *code = m_codes.GetAt(index);
    // A code of up to three characters leaves this byte zero; anything else here means the code
    // was cut off. The zero also keeps strlen within the four bytes.
    if ((*code)[EMOTICON_CODE_BYTES - 1] != 0)
        return 0;
    return int(std::strlen(reinterpret_cast<const char *>(*code)));
}

// Table order decides, not length: with ":)" listed before ":))", the text ":))" matches the
// first, with length 2. *codeLength is left untouched when nothing matches.
int CEmoticonSet::MatchCode(LPCWSTR text, int length, int *codeLength) const
{
    for (int i = 0; i < m_codes.GetCount(); ++i) {
        const BYTE *code = nullptr;
        int n = GetCode(i, &code);
        if (n == 0 || length < n)
            continue;
        if (std::equal(code, code + n, text, [](BYTE c, WCHAR t) { return WCHAR(c) == t; })) {
            *codeLength = n;
            return i;
        }
    }
    return -1;
}

BOOL CEmoticonSet::GetFrameSize(SIZE *size) const
{
    const CFileItem *first = GetItem(0);
    if (!first || !Image_GetFileInfo(first->m_strPath, size, nullptr, first->m_nType))
        return FALSE;
    // Each side is held on its own, so a 60x10 picture gives 44x12 and the proportions may change.
    size->cx = std::clamp(int(size->cx), kSmallestFrame, kLargestFrame);
    size->cy = std::clamp(int(size->cy), kSmallestFrame, kLargestFrame);
    return TRUE;
}

BOOL CEmoticonSet::DropMissingFiles()
{
    if (GetCount() == 0 || GetCount() != m_codes.GetCount())
        return FALSE;
    // Removing one moves the others down; the order of the rest stays.
    int i = 0;
    for (LIST_NODE *node = m_items.m_pHead; node; ++i) {
        LIST_NODE *next = node->pNext;
        auto *item = static_cast<CFileItem *>(node->data);
        if (!File_Exists(item->m_strPath)) {
            m_items.RemoveAt(node);
            delete item;
            // The step back cancels the loop's ++i, because the next code has moved into this
            // place: with entry 1 of three missing, i goes to 0 and back to 1, where the former
            // entry 2 now stands.
            m_codes.RemoveAt(i--, 1);
        }
        node = next;
    }
    return TRUE;
}
