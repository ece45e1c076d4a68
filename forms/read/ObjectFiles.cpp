#include "forms/read/ObjectFiles.h"

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "forms/toolkit/CommonDialogs.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

// What the new file is written as before it takes its name; made unique in
// the target folder, so it never meets a file of the user's.
constexpr WCHAR kPendingName[] = u"~save.tmp";

enum FILE_EXISTS_CHOICE {
    FILE_EXISTS_CANCEL = 0,
    FILE_EXISTS_KEEP_BOTH = 1,
    FILE_EXISTS_REPLACE = 2,
};

bool FormAlive()
{
    return IsWindow(QVR_Global::GetGlobal()->m_hFormWnd);
}

CString FileNameOf(LPCWSTR path)
{
    CString name;
    Path_SplitDirAndFile(path, nullptr, &name);
    return name;
}

// A plain text is kept as UTF-8 behind its mark; HTML and every other
// object as the bytes it came in.
bool IsPlainText(MEDIA_TYPE type)
{
    return Media_Kind(type) == MEDIA_KIND_TEXT && type != MEDIA_TYPE_HTML;
}

// The object under the pending name; the error of a failure stays the
// thread's last error.
bool WritePending(LPCWSTR source, LPCWSTR pending, MEDIA_TYPE type)
{
    if (IsPlainText(type))
        return File_WriteUtf8Text(source, pending);
    return CopyFileW(source, pending, TRUE);
}

// Puts the complete new file in place: over the old one only when the user
// chose to replace it, else only where nothing is, so that a file made
// meanwhile under the free name is not lost either.
bool Install(LPCWSTR source, const CString &folder, LPCWSTR target, MEDIA_TYPE type, bool replace)
{
    CString pending = folder + kPendingName;
    if (!Path_MakeUniqueFileName(&pending))
        return false;
    if (WritePending(source, pending, type) &&
        MoveFileExW(pending, target, replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return true;
    const DWORD error = GetLastError();
    File_Delete(pending);
    SetLastError(error);
    return false;
}

void TellNotSaved(HWND owner, DWORD error)
{
    Ui_MessageBoxId(owner, error == ERROR_DISK_FULL ? IDS_OBJECT_DISK_FULL : IDS_OBJECT_NOT_SAVED,
                    MB_OK | MB_ICONEXCLAMATION);
}

// The containers a sound may come in are saved with the videos.
MEDIA_TYPE SavedAsType(MEDIA_TYPE type)
{
    switch (type) {
    case MEDIA_TYPE_3GPP_SOUND:
        return MEDIA_TYPE_3GPP;
    case MEDIA_TYPE_MP4_SOUND:
        return MEDIA_TYPE_MP4;
    case MEDIA_TYPE_MPEG4_SOUND:
        return MEDIA_TYPE_MPEG;
    case MEDIA_TYPE_3G2_SOUND:
        return MEDIA_TYPE_3G2;
    default:
        return type;
    }
}

}  // namespace

BOOL Object_SaveToFolder(LPCWSTR folder, LPCWSTR sourcePath, MEDIA_TYPE type, HWND owner)
{
    if (!folder || !sourcePath || !*sourcePath)
        return FALSE;
    CString name = FileNameOf(sourcePath);
    CString fixed(sourcePath);
    if (Media_FixExtension(&fixed, type)) {
        name = FileNameOf(fixed);
        CString question;
        question.Format(Res_LoadUiString(IDS_OBJECT_RENAME), static_cast<LPCWSTR>(name));
        if (Ui_MessageBoxText(owner, question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return FALSE;
    }
    const CString base = Path_WithBackslash(folder);
    CString target = base + name;
    if (!FormAlive())
        return FALSE;

    bool replace = false;
    if (File_Exists(target)) {
        CString freeName = target;
        if (!Path_MakeUniqueFileName(&freeName))
            return FALSE;
        // The question names the file that is there; keeping both gives the
        // new one the free name.
        const int choice = Ui_ShowFileExistsDialog(name, owner);
        if (choice == FILE_EXISTS_CANCEL || !FormAlive())
            return FALSE;
        replace = choice == FILE_EXISTS_REPLACE;
        if (!replace)
            target = freeName;
    }

    if (!Install(sourcePath, base, target, type, replace)) {
        TellNotSaved(owner, GetLastError());
        return FALSE;
    }
    CString saved;
    saved.Format(Res_LoadUiString(IDS_OBJECT_SAVED), static_cast<LPCWSTR>(FileNameOf(target)),
                 static_cast<LPCWSTR>(base));
    Ui_MessageBoxText(owner, saved, MB_OK | MB_ICONINFORMATION);
    if (!FormAlive())
        return FALSE;
    File_CheckFreeSpace(0);
    return TRUE;
}

BOOL Object_OpenWithShell(LPCWSTR path, HWND owner)
{
    if (!path || !*path)
        return FALSE;
    const BOOL opened = Shell_OpenTempCopy(path, owner);
    File_CheckFreeSpace(0);
    return opened;
}

BOOL Object_SaveByKind(LPCWSTR path, MEDIA_TYPE type, HWND owner)
{
    type = SavedAsType(type);
    const uint32_t kind = Media_Kind(type);
    if (kind == MEDIA_KIND_PIM)
        return Object_OpenWithShell(path, owner);
    // A text is a file of its own here, not the quick texts.
    CString folder;
    Config_GetMediaFolder(&folder, kind == MEDIA_KIND_TEXT ? int(MEDIA_KIND_OTHER) : int(kind));
    // A kind without a media folder of its own gets only the backslash.
    if (folder.GetLength() <= 1)
        return FALSE;
    return Object_SaveToFolder(folder, path, type, owner);
}
