// The body of a stored message: its MIME package file, unpacked into a part
// folder (CMsgContent::LoadPackage) and written back from it
// (CMsgContent::SavePackage, Mime_WritePackage). The package format is the
// protocol library's; this side only hands it part files and records.
#pragma once

#include <vector>

#include "core/text/CString.h"
#include "store/MsgContent.h"

// A part as unpacked, kept so that the package can be written again.
struct MIME_PART_ENTRY {
    CString contentType;
    CString folder;
    CString fileName;
    CString contentId;
    int forwardLock = 0;
};
typedef std::vector<MIME_PART_ENTRY> MIME_PART_LIST;

// A text part file and the copy it is restored from after a save.
struct TEXT_BACKUP {
    CString originalPath;
    CString backupPath;
};

// The subfolder of a part folder that holds the text backups.
#define TEXT_BACKUP_FOLDER u"texttempfile"
#define PACKAGE_ROOT_FILE u"mms.smil"

// Writes the package from the entries in order, after folder\mms.smil as the
// root when withRoot; the application ids of the package file being
// replaced are kept. 1 when written.
BOOL Mime_WritePackage(LPCWSTR folder, LPCWSTR packagePath, BOOL withRoot, const MIME_PART_LIST &entries);

// Gives an extension-less part file the first extension of its content
// type (".mp3d" for protected MP3), at a name no file has yet. 1 when the
// file was moved and *fileName changed.
BOOL Part_AddExtensionFromType(const CString &contentType, CString *fileName, LPCWSTR folder);
// Renames a ".amr" or ".com" part file whose content type is a sound or
// video type that does not use that extension to the type's first
// extension. 1 when the file was moved and *fileName changed.
BOOL Part_FixAudioExtension(const CString &contentType, CString *fileName, LPCWSTR folder);
