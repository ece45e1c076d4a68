// CEmoticonSet: the emoticons the device maker installed, as the emoticon
// ini file of the screen's size describes them: a file list of their
// pictures (thumbnail items of GIF type, in file order) and a code table
// (4 bytes per code). Item i of both is emoticon i. Data only: the player
// owns decoders and windows.
#pragma once

#include "core/text/CString.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/GrowArray.h"

// Bytes of one code: up to three characters and a terminating zero. A
// longer code keeps its first four bytes and never matches.
#define EMOTICON_CODE_BYTES 4

class CIniFile;

class CEmoticonSet : public CFileList {
public:
    CEmoticonSet();
    ~CEmoticonSet() override = default;
    CEmoticonSet(const CEmoticonSet &) = delete;
    CEmoticonSet &operator=(const CEmoticonSet &) = delete;

    // "Emoticon_<short>x<long>.ini" for the screen; 1.
    static BOOL GetIniName(CString *out);
    // The folder to load from: the folder itself when its ini file is
    // there, else the screen's sub-folder when that exists. 0 for an empty
    // folder.
    BOOL ResolveFolder(CString *folder);
    // 1 when the set was loaded (a count of 0 gives an empty set); on any
    // failure the set is left empty and 0 returned.
    BOOL Load(LPCWSTR folder);
    // The first emoticon in table order whose code begins the text of
    // `length` characters, with the code's length; -1 when none does.
    int MatchCode(LPCWSTR text, int length, int *codeLength) const;
    // The first picture's size, each side held to 12..44; 0 when unknown.
    BOOL GetFrameSize(SIZE *size) const;
    CGrowArray &GetCodeTable() { return m_codes; }
    // Drops every emoticon whose picture file is missing, keeping the order;
    // 1 when all that remain have theirs, 0 for an empty or uneven set.
    BOOL DropMissingFiles();

    LPCWSTR GetPicturePath(int index) const { return GetItem(index)->m_strPath; }
    // Emoticon i's code and the number of its characters that match text;
    // 0 for a code that never matches (empty, or longer than three).
    int GetCode(int index, const BYTE **code) const;

private:
    void Clear();
    bool ReadEntries(CIniFile *ini, int count, const CString &folder);

    CGrowArray m_codes;
};
