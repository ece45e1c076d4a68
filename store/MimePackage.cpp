/*
 * Unpacks a stored MIME package into a part folder and a CMsgContent, and packs such a content
 * back into a package. Loading extracts the root and the parts first, then settles each part's
 * file name, adds the part to the content, and last builds the slides from the root or, failing
 * that, from the folder. A file is moved first and its recorded name changed only when the move
 * worked, so records and disk stay in step. Saving turns text files into UTF-8 for the time of the
 * write and brings them back from backups when the saver is destroyed.
 */
#include "store/MimePackage.h"

#include <memory>
#include <string>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaTypes.h"
#include "core/media/ShellDrm.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "core/text/StringFunctions.h"
#include "platform/shell.h"
#include "store/DrmParts.h"
#include "store/SmilImport.h"
#include "store/SmilWriter.h"
#include "store/TextParts.h"

namespace {

constexpr char kDrmMessageType[] = "application/vnd.oma.drm.message";
constexpr char kDrmContentType[] = "application/vnd.oma.drm.content";
constexpr char kUtf8TextType[] = "text/plain;charset=utf_8";
constexpr char kOctetStream[] = "application/octet-stream";
constexpr int kCharsetCapacity = 30;
constexpr int kBareTypeCapacity = 260;

using AnsiChars = std::unique_ptr<char[]>;

// Takes ownership of the converted array. Whoever passes get() on must keep the AnsiChars alive
// until that call is over.
AnsiChars Ansi(const CString &text)
{
    return AnsiChars(Text_WideToAnsi(text));
}

// Null for an empty text: the library takes null as "not given".
LPCWSTR OrNull(const CString &text)
{
    return text.IsEmpty() ? nullptr : static_cast<LPCWSTR>(text);
}

const char *OrNull(const char *text)
{
    return text && *text ? text : nullptr;
}

// A file name's stem and extension (from its last dot, dot included).
void SplitFileName(const CString &fileName, CString *stem, CString *extension)
{
    // The last dot counts: "a.b.jpg" gives "a.b" and ".jpg", while ".jpg" alone gives an empty
    // stem. Stem plus extension is the input again in each case.
    const int dot = fileName.ReverseFind(u'.');
    *stem = dot < 0 ? fileName : fileName.Left(dot);
    *extension = dot < 0 ? CString() : fileName.Mid(dot);
}

bool EndsWith(const CString &text, LPCWSTR ending, bool ignoreCase)
{
    const int length = lstrlenW(ending);
    if (text.GetLength() < length)
        return false;
    const CString tail = text.Right(length);
    return ignoreCase ? lstrcmpiW(tail, ending) == 0 : lstrcmpW(tail, ending) == 0;
}

const MEDIA_MIME_ROW *FindMimeRow(const char *contentType)
{
    // The first match wins, so the table order decides if a type is listed twice.
    for (const MEDIA_MIME_ROW &row : MEDIA_MIME_TABLE) {
        if (Str_AsciiEqualNoCase(row.contentType, contentType))
            return &row;
    }
    return nullptr;
}

// The row of the content type as given, else of its bare media type: the
// library reports text parts with their charset, which few rows spell.
const MEDIA_MIME_ROW *MimeRowFor(const CString &contentType)
{
    const AnsiChars type = Ansi(contentType);
    if (!type)
        return nullptr;
    // The full text goes first, so that a row spelled with parameters beats the bare type. If only
    // "text/plain" is listed, "text/plain;charset=utf_8" fails here and is found by the second
    // search.
    if (const MEDIA_MIME_ROW *row = FindMimeRow(type.get()))
        return row;
    char bare[kBareTypeCapacity] = {};
    // A null parameter name asks for the media type itself; ConvertText passes "charset" to the
    // same call to get that parameter.
    if (!Mm1_ContentTypePart(type.get(), bare, sizeof bare, nullptr) || !bare[0])
        return nullptr;
    return FindMimeRow(bare);
}

// The row order sets the preferred extension. Null means that the type has no row, so callers must
// test for it before they build a name.
LPCWSTR FirstExtension(MEDIA_TYPE type)
{
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE) {
        if (row.type == type)
            return row.extension;
    }
    return nullptr;
}

// folder + stem + ext, or with 1, 2, ... after the stem, whichever no file
// has yet.
CString FreeNumberedName(const CString &folder, const CString &stem, LPCWSTR extension)
{
    CString name = stem + extension;
    // With "a.jpg" and "a1.jpg" on disk, the stem "a" gives "a2.jpg". The name is only found, not
    // reserved, so the move has to follow before another search.
    for (int n = 1; File_Exists(folder + name); n++) {
        name.Format(u"%s%d%s", static_cast<LPCWSTR>(stem), n, extension);
    }
    return name;
}

BOOL MovePartFile(const CString &folder, CString *fileName, const CString &newName)
{
    // MoveFileW fails if the target exists, so no file is overwritten here, unlike in RenamePart.
    if (!MoveFileW(folder + *fileName, folder + newName))
        return FALSE;
    *fileName = newName;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Unpacking

// A part as the reader extracted it, with the name its file has now.
struct ExtractedPart {
    // The strings are copies, because the parts are used long after the reader has gone out of
    // scope in Unpack.
    std::string contentType;
    // Follows each successful move, so m_folder + fileName is the current path at every step of
    // the load.
    CString fileName;
    CString contentId;
    CString contentLocation;
    int forwardLock = 0;
};

// Holds the state of a single load. Two settings choose among three modes: with DRM support,
// protected parts are installed on the device; with forward lock alone, unwrapped parts are
// renamed; otherwise neither happens and no entries are collected.
class PackageLoader {
public:
    // The order of the member declarations matters: m_smilPath is built from m_folder and
    // m_forwardLockOnly reads m_supportDrm, and members are initialised in declaration order
    // whatever this list says.
    PackageLoader(CMsgContent &content, LPCWSTR packagePath, LPCWSTR folder)
        : m_content(content), m_packagePath(packagePath), m_folder(Path_WithBackslash(folder)),
          m_smilPath(m_folder + PACKAGE_ROOT_FILE), m_supportDrm(Config_GetDword(SETTING_DWORD_IS_SUPPORT_DRM) != 0),
          m_forwardLockOnly(!m_supportDrm && Config_GetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK) != 0)
    {
    }

    // The number of parts, or -1.
    int Run(BOOL *outPushMail, BOOL checkSpace)
    {
        const bool success = Load(outPushMail);
        // Only a complete load may write back. m_entries is filled part by part, so after a
        // failure half way the package would be replaced by a shorter one.
        if (success && m_supportDrm && m_rewrite)
            WriteBack();
        if (checkSpace)
            File_CheckFreeSpace(0);
        // Zero is a valid result, for a package without parts; only -1 reports a failure.
        return success ? int(m_parts.size()) : -1;
    }

private:
    bool KeepsEntries() const { return m_supportDrm || m_forwardLockOnly; }

    bool Load(BOOL *outPushMail)
    {
        if (!Unpack())
            return false;
        for (ExtractedPart &part : m_parts) {
            if (!AddPart(part))
                return false;
        }
        if (!BuildSlides(outPushMail))
            return false;
        // Has to follow BuildSlides, which can still clear the content.
        CountAttachments();
        m_content.m_strPartFolder = m_folder;
        return true;
    }

    bool Unpack()
    {
        CMm1MimeHandle reader(Mm1_MimeOpenReader(m_packagePath));
        if (!reader)
            return false;
        m_content.m_nAttachments = 0;
        // A missing root is no failure. It is only noted here, and BuildSlides then makes the
        // slides from the folder.
        m_hasSmil = Mm1_MimeExtractRoot(reader.Get(), m_folder, PACKAGE_ROOT_FILE, 0) != 0;
        const int count = Mm1_MimePartCount(reader.Get());
        // Cleared only once the reader is open, so a package that cannot be opened leaves the
        // content as it was.
        m_content.Clear(TRUE);
        // Every part is on disk before any is renamed, so that no rename can
        // take a name another part of the package was extracted under.
        m_parts.reserve(size_t(count > 0 ? count : 0));
        for (int i = 0; i < count; i++) {
            if (!Extract(reader.Get(), i))
                return false;
        }
        return true;
    }

    bool Extract(void *reader, int index)
    {
        MIME_PART_INFO info{};
        info.folder = m_folder;
        // One part that cannot be extracted, or whose name is refused below, fails the whole load.
        // No part is skipped, so the count Run returns is the reader's.
        if (!Mm1_MimeExtractPart(reader, index, &info))
            return false;
        // The name came from the sender; it is used as a path below.
        if (!Part_IsPlainFileName(info.fileName))
            return false;
        ExtractedPart &part = m_parts.emplace_back();
        // A std::string must not be assigned from null; a part without a type is carried on with
        // an empty one.
        part.contentType = info.contentType ? info.contentType : "";
        part.fileName = info.fileName;
        part.contentId = info.contentId;
        part.contentLocation = info.contentLocation;
        part.forwardLock = info.forwardLock;
        return true;
    }

    // The name is settled before the part enters the content: first the extension, then the DRM or
    // forward-lock rename, then AddPartFromMime with the final name. Text conversion comes last,
    // as it needs the added MMS_PART. A false ends the load.
    bool AddPart(ExtractedPart &part)
    {
        MEDIA_TYPE type = MEDIA_TYPE_UNKNOWN;
        const CString contentType(part.contentType.c_str());
        // This call and the next may move the file and change part.fileName. Their results are not
        // needed, since FALSE just means that the name stayed.
        Part_AddExtensionFromType(contentType, &part.fileName, m_folder);
        Part_FixAudioExtension(contentType, &part.fileName, m_folder);

        MIME_PART_ENTRY *entry = nullptr;
        if (KeepsEntries()) {
            // The pointer is good only until the next emplace_back, so it is used within this call
            // and not kept.
            entry = &m_entries.emplace_back();
            entry->contentType = contentType;
            entry->folder = m_folder;
            entry->fileName = part.fileName;
            entry->contentId = part.contentId;
            entry->forwardLock = part.forwardLock;
        }
        if (m_supportDrm)
            InstallDrmPart(part, entry, &type);
        else if (m_forwardLockOnly)
            RenameUnwrappedPart(part, entry);

        MIME_PART_INFO info{part.contentType.c_str(), m_folder, part.fileName, part.contentId,
                            part.contentLocation, part.forwardLock};
        // The type is passed by address, and its value after the call decides whether the part is
        // handled as text. Before the call only InstallDrmPart can have set it.
        MMS_PART *added = m_content.AddPartFromMime(&info, &m_content.m_parts, &type, part.fileName);
        if (!added)
            return false;
        // HTML is of the text kind too, but it keeps the bytes it arrived with.
        if (Media_Kind(type) != MEDIA_KIND_TEXT || type == MEDIA_TYPE_HTML)
            return true;
        // Installed protected text is a DRM container: its bytes are not text.
        if (Drm_CheckFile(m_folder + part.fileName, FALSE, nullptr) != DRM_CHECK_NONE)
            return true;
        return ConvertText(part, added, entry);
    }

    // A DRM message or content goes into the device's DRM store; the part
    // file then holds the installed content and is named for what is inside.
    void InstallDrmPart(ExtractedPart &part, MIME_PART_ENTRY *entry, MEDIA_TYPE *type)
    {
        // Other types return with *type and m_rewrite untouched, so an ordinary part neither asks
        // for a write-back nor cancels one.
        if (part.contentType != kDrmMessageType && part.contentType != kDrmContentType)
            return;
        CString innerType;
        if (!Drm_InstallPart(m_folder, part.fileName, &innerType, part.contentType.c_str(), nullptr))
            return;   // the part stays as it arrived
        const AnsiChars inner = Ansi(innerType);
        *type = Media_TypeFromContentType(inner ? inner.get() : "", nullptr);
        // Protected MP3 gets ".mp3d", the same mark Part_AddExtensionFromType uses. An empty
        // extension offers no new name and sends the part on to the forwardable check.
        LPCWSTR extension = *type == MEDIA_TYPE_MP3 ? u".mp3d" : Mime_ExtensionFromMediaType(*type, TRUE);
        if (EndsWith(part.fileName, u".dm", false) && *extension) {
            CString newName = part.fileName;
            newName.Replace(u".dm", extension);
            // "song.dm" with an MP3 inside becomes "song.mp3d". The flags are set only after the
            // move worked, because the SMIL and the package are written again on their account.
            if (RenamePart(part, entry, newName)) {
                m_renamed = true;
                m_rewrite = true;
            }
            return;
        }
        if (Drm_CheckFile(m_folder + part.fileName, FALSE, nullptr) == DRM_CHECK_FORWARDABLE) {
            CString newName = part.fileName;
            Media_FixExtension(&newName, *type);
            // The length test leaves a name that is nothing but ".mp3" alone; "a.mp3" becomes
            // "a.mp3d".
            if (newName.GetLength() > 4 && EndsWith(newName, u".mp3", true))
                newName = newName.Left(newName.GetLength() - 4) + u".mp3d";
            if (newName == part.fileName || RenamePart(part, entry, newName))
                m_renamed = true;
            m_rewrite = false;
            return;
        }
        m_rewrite = false;
    }

    // Without a DRM agent the reader has already unwrapped a forward-lock
    // message; its ".dm" name becomes one of the inner content.
    void RenameUnwrappedPart(ExtractedPart &part, MIME_PART_ENTRY *entry)
    {
        if (part.contentType.empty())
            return;
        // This flag does not lead to a write-back here, since Run also asks for m_supportDrm. It
        // only lets BuildSlides write the SMIL again once a part was renamed.
        m_rewrite = true;
        if (!EndsWith(part.fileName, u".dm", false))
            return;
        LPCWSTR extension =
            Mime_ExtensionFromMediaType(Media_TypeFromContentType(part.contentType.c_str(), nullptr), TRUE);
        if (!*extension)
            return;
        CString newName = part.fileName;
        newName.Replace(u".dm", extension);
        if (RenamePart(part, entry, newName))
            m_renamed = true;
    }

    // The part being renamed is skipped by address, so the caller must pass the element of m_parts
    // itself and not a copy. The root's name counts as taken because mms.smil lies in the same
    // folder and a part moved there would replace it.
    bool IsRunName(const CString &name, const ExtractedPart &except) const
    {
        for (const ExtractedPart &other : m_parts) {
            if (&other != &except && lstrcmpiW(other.fileName, name) == 0)
                return true;
        }
        return lstrcmpiW(name, PACKAGE_ROOT_FILE) == 0;
    }

    // The wanted name, or with "_1", "_2", ... before its extension, so that
    // it is no name a part of this package has.
    CString RunFreeName(const CString &wanted, const ExtractedPart &part) const
    {
        CString stem;
        CString extension;
        SplitFileName(wanted, &stem, &extension);
        CString name = wanted;
        // If "a.jpg" is taken, "a_1.jpg" is tried, then "a_2.jpg". Only names of this package
        // count; a leftover file on disk does not lead to a number.
        for (int n = 1; IsRunName(name, part); n++)
            name.Format(u"%s_%d%s", static_cast<LPCWSTR>(stem), n, static_cast<LPCWSTR>(extension));
        return name;
    }

    // Moves the part file to a name no other part uses, replacing a stale
    // file of an earlier unpack; on failure the part keeps its name.
    bool RenamePart(ExtractedPart &part, MIME_PART_ENTRY *entry, const CString &wanted)
    {
        const CString newName = RunFreeName(wanted, part);
        // The name has changed since Extract checked it, so it is checked again before it becomes
        // a path.
        if (!Part_IsPlainFileName(newName))
            return false;
        // Replacing is acceptable only because RunFreeName has ruled out the files of this
        // package. Without that step a rename could destroy another part.
        if (!MoveFileExW(m_folder + part.fileName, m_folder + newName, MOVEFILE_REPLACE_EXISTING))
            return false;
        part.fileName = newName;
        if (entry)
            entry->fileName = newName;
        return true;
    }

    // Text parts are kept as UTF-16; the entry is relabelled so that a
    // package written again from the entries declares what the file holds.
    bool ConvertText(const ExtractedPart &part, MMS_PART *added, MIME_PART_ENTRY *entry)
    {
        const CString path = m_folder + part.fileName;
        char charset[kCharsetCapacity] = {};
        Mm1_ContentTypePart(part.contentType.c_str(), charset, sizeof charset, "charset");
        // Null stands for "no charset given". The file is opened only if the answer is
        // TEXT_KIND_DETECT, so a charset that maps to another kind wins over a byte order mark.
        int kind = Text_KindFromCharset(charset[0] ? charset : nullptr);
        if (kind == TEXT_KIND_DETECT && !DetectKind(path, &kind))
            return false;
        // Taken before the conversion changes the file, so it is the size of the text as received.
        added->originalSize = int(File_GetSize(path));
        // A failed conversion leaves the old label on the entry and does not fail the load.
        if (Text_ConvertFileToUcs2(path, kind) && entry)
            entry->contentType = TEXT_UCS2_CONTENT_TYPE;
        return true;
    }

    // Three bytes are enough for the UTF-8 mark EF BB BF and for the UTF-16 marks FF FE and FE FF.
    // An empty file is read successfully with a length of 0; false means that the file could not
    // be opened or read, and that fails the load.
    static bool DetectKind(const CString &path, int *kind)
    {
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        BYTE head[3] = {};
        DWORD read = 0;
        const BOOL ok = ReadFile(file, head, sizeof head, &read, nullptr);
        CloseHandle(file);
        if (!ok)
            return false;
        switch (Text_DetectBom(head, int(read))) {
        case TEXT_BOM_UTF8:
            *kind = TEXT_KIND_UTF8;
            break;
        case TEXT_BOM_UTF16LE:
        case TEXT_BOM_UTF16BE:
            *kind = TEXT_KIND_UCS2;
            break;
        default:
            *kind = TEXT_KIND_UNMARKED;
            break;
        }
        return true;
    }

    // If the root cannot be imported, the content is cleared and the slides come from the folder,
    // as for a package without a root. A failed import therefore does not fail the load. Resetting
    // m_hasSmil also tells WriteBack to generate the SMIL.
    bool BuildSlides(BOOL *outPushMail)
    {
        if (m_hasSmil) {
            if (!Smil_ImportToSlides(m_smilPath, &m_content, &m_content.m_slides, &m_content.m_parts, outPushMail,
                                     m_folder)) {
                m_content.Clear(FALSE);
                m_hasSmil = false;
            } else if (m_rewrite && m_renamed && !Smil_WriteFile(m_smilPath, &m_content, &m_content.m_slides)) {
                // The parts were added under their new names while the SMIL on disk may still hold
                // the old ones, so a SMIL that cannot be written ends the load.
                return false;
            }
        }
        if (!m_hasSmil && !Smil_ImportSlides(m_folder, &m_content, &m_content.m_slides, &m_content.m_parts))
            m_content.Clear(TRUE);
        return true;
    }

    void CountAttachments()
    {
        // A part with a refCount of 0 is counted as an attachment.
        int unused = 0;
        for (LIST_NODE *node = m_content.m_parts.m_pHead; node; node = node->pNext) {
            const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
            if (part && part->refCount == 0)
                unused++;
        }
        m_content.m_nAttachments = unused;
    }

    // A renamed DRM part is written back, so that the next opening finds
    // the installed content under its new name.
    void WriteBack()
    {
        // Mime_WritePackage is called with the root below, so without an imported SMIL one has to
        // be generated in the folder first.
        if (!m_hasSmil)
            Smil_WriteFile(m_smilPath, &m_content, &m_content.m_slides);
        // The result is not looked at: Run reports on the load, which has already succeeded.
        Mime_WritePackage(m_folder, m_packagePath, TRUE, m_entries);
    }

    CMsgContent &m_content;
    const CString m_packagePath;
    const CString m_folder;
    const CString m_smilPath;
    const bool m_supportDrm;
    const bool m_forwardLockOnly;
    bool m_hasSmil = false;
    // Set when a DRM or forward-lock part has its final name; only together with m_rewrite does it
    // make BuildSlides write the SMIL.
    bool m_renamed = false;
    bool m_rewrite = false;
    // Complete before the first rename, because IsRunName searches it, and not resized later,
    // because AddPart works on references into it.
    std::vector<ExtractedPart> m_parts;
    // In package order, and empty unless KeepsEntries() holds.
    MIME_PART_LIST m_entries;
};

// ---------------------------------------------------------------------------
// Packing

class PackageSaver {
public:
    PackageSaver(CMsgContent &content, LPCWSTR folder, LPCWSTR packagePath)
        : m_content(content), m_folder(Path_WithBackslash(folder)), m_packagePath(packagePath),
          m_supportDrm(Config_GetDword(SETTING_DWORD_IS_SUPPORT_DRM) != 0)
    {
    }
    // Restoring in the destructor covers every return from Run, early failures included. The saver
    // must therefore live until the package is written.
    ~PackageSaver() { RestoreTexts(); }
    // A copy would restore the same backups a second time.
    PackageSaver(const PackageSaver &) = delete;
    PackageSaver &operator=(const PackageSaver &) = delete;

    bool Run()
    {
        CMm1MimeHandle writer(Mm1_MimeNewWriter());
        if (!writer)
            return false;
        // Stays true when there are no parts at all, which is why the root test below also looks
        // at m_nCount: an empty message still gets its presentation.
        bool onlyCards = true;
        for (LIST_NODE *node = m_content.m_parts.m_pHead; node; node = node->pNext) {
            MMS_PART *part = static_cast<MMS_PART *>(node->data);
            if (!part)
                continue;
            if (Media_Kind(part->type) != MEDIA_KIND_PIM)
                onlyCards = false;
            if (!AddPart(writer.Get(), part))
                return false;
        }
        const CString smilPath = m_folder + PACKAGE_ROOT_FILE;
        // Written after the parts were added, since MakeForwardable may have given a part a ".dcf"
        // name that the SMIL has to use.
        if (!Smil_WriteFile(smilPath, &m_content, &m_content.m_slides))
            return false;
        // A message of vCards and vCalendars only goes without a presentation.
        const bool withRoot = !onlyCards || m_content.m_parts.m_nCount == 0;
        if (withRoot && !Mm1_MimeAddRoot(writer.Get(), m_folder, PACKAGE_ROOT_FILE))
            return false;
        // Both buffers are named locals so that they outlive the write call.
        const AnsiChars appId = Ansi(m_content.m_strApplicationId);
        const AnsiChars replyAppId = Ansi(m_content.m_strReplyToApplicationId);
        return Mm1_MimeWritePackage(writer.Get(), m_packagePath, OrNull(appId.get()), OrNull(replyAppId.get())) != 0;
    }

private:
    bool AddPart(void *writer, MMS_PART *part)
    {
        CString fileName = part->fileName;
        std::string contentType;
        const CString full = m_folder + fileName;
        // The file's own protection comes before part->type: protected text or sound goes out as
        // DRM content. Without DRM support the file is not checked and part->type alone decides.
        const int drm = m_supportDrm ? Drm_CheckFile(full, FALSE, nullptr) : DRM_CHECK_NONE;
        if (drm != DRM_CHECK_NONE) {
            contentType = kDrmContentType;
            if (drm == DRM_CHECK_FORWARDABLE)
                MakeForwardable(part, &fileName);
        } else if (Media_Kind(part->type) == MEDIA_KIND_TEXT && part->type != MEDIA_TYPE_HTML) {
            contentType = kUtf8TextType;
            if (!PrepareText(full))
                return false;
        } else {
            contentType = Mime_ContentTypeFromMediaType(part->type);
            if (contentType.empty())
                contentType = kOctetStream;
        }
        MIME_PART_INFO info{contentType.c_str(), m_folder, fileName, OrNull(part->contentId), nullptr, 0};
        return Mm1_MimeAddPart(writer, &info) != 0;
    }

    // Received DRM content goes out as a new forwardable ".dcf" file, which
    // the part keeps afterwards.
    void MakeForwardable(MMS_PART *part, CString *fileName)
    {
        CString name;
        CString extension;
        SplitFileName(*fileName, &name, &extension);
        const PFN_FileDrmCreateForwardableContent create = ShellDrm::Get().createForwardable;
        // Without a stem or without the shell's function the part goes out with the file it has.
        if (name.IsEmpty() || !create)
            return;
        CString dcfName = name + u".dcf";
        // For "tune.dm" the names tried are "tune.dcf", "tune_0.dcf", "tune_1.dcf" and so on.
        for (int n = 0; File_Exists(m_folder + dcfName); n++)
            dcfName.Format(u"%s_%d.dcf", static_cast<LPCWSTR>(name), n);
        const CString full = m_folder + *fileName;
        Drm_StripContentHeader(full, DRM_HEADER_CONTENT);
        // The file is looked for as well, so a success code without a file does not make the part
        // lose its old one.
        if (FAILED(create(full, FDCF_FORWARDABLE, m_folder + dcfName)) || !File_Exists(m_folder + dcfName))
            return;
        // The part is switched to the new file before the old one is deleted, so it does not name
        // a missing file in between.
        MmsPart_SetFile(part, part->type, dcfName);
        File_Delete(full);
        *fileName = dcfName;
    }

    // The part file goes out as UTF-8; a copy in the backup folder brings
    // the UTF-16 text back once the package is written.
    bool PrepareText(const CString &full)
    {
        const CString backupFolder = m_folder + TEXT_BACKUP_FOLDER u"\\";
        if (!Path_CreateDirectoryTree(backupFolder))
            return false;
        CString extension;
        Path_Split(full, nullptr, nullptr, &extension);
        CString backup;
        // Tries temp_0, temp_1 and so on with the part's extension. A name in use may be another
        // part's backup or one that an earlier save could not restore, so it is passed over.
        for (int n = 0;; n++) {
            backup.Format(u"%stemp_%d%s", static_cast<LPCWSTR>(backupFolder), n, static_cast<LPCWSTR>(extension));
            if (!File_Exists(backup))
                break;
        }
        if (!File_Copy(full, backup, TRUE))
            return false;
        // Recorded before the conversion, so that a conversion that fails part way is undone too.
        m_backups.push_back(TEXT_BACKUP{full, backup});
        return Text_ConvertFileToUtf8(full, Config_GetDword(SETTING_DWORD_ENABLE_INSERT_UTF8_BOM) != 0);
    }

    // A backup copied back has done its work; one that could not be copied
    // back stays, so that its text is not lost. The folder goes once empty.
    void RestoreTexts()
    {
        for (const TEXT_BACKUP &backup : m_backups) {
            if (File_Copy(backup.backupPath, backup.originalPath, FALSE))
                File_Delete(backup.backupPath);
        }
        // RemoveDirectoryW refuses a folder that still holds files, which keeps an unrestored
        // backup in place.
        RemoveDirectoryW(m_folder + TEXT_BACKUP_FOLDER);
    }

    CMsgContent &m_content;
    const CString m_folder;
    const CString m_packagePath;
    const bool m_supportDrm;
    std::vector<TEXT_BACKUP> m_backups;
};

}  // namespace

BOOL Mime_WritePackage(LPCWSTR folder, LPCWSTR packagePath, BOOL withRoot, const MIME_PART_LIST &entries)
{
    if (!folder || !packagePath)
        return FALSE;
    CMm1MimeHandle writer(Mm1_MimeNewWriter());
    if (!writer)
        return FALSE;
    // packagePath is not handed to the writer before the last call, so an entry or root that
    // cannot be added leaves the old package as it is.
    for (const MIME_PART_ENTRY &entry : entries) {
        const AnsiChars type = Ansi(entry.contentType);
        const MIME_PART_INFO info{type.get(), entry.folder, entry.fileName, OrNull(entry.contentId), nullptr,
                                  entry.forwardLock};
        if (!Mm1_MimeAddPart(writer.Get(), &info))
            return FALSE;
    }
    if (withRoot && !Mm1_MimeAddRoot(writer.Get(), folder, PACKAGE_ROOT_FILE))
        return FALSE;
    // The package being replaced keeps its application ids.
    char appId[TARVIK_APPID_CAPACITY];
    char replyAppId[TARVIK_APPID_CAPACITY];
    // Has to come before the write, which replaces the file the ids are read from.
    Mm1_MimeGetAppId(packagePath, appId, replyAppId);
    return Mm1_MimeWritePackage(writer.Get(), packagePath, OrNull(appId), OrNull(replyAppId)) != 0;
}

BOOL Part_AddExtensionFromType(const CString &contentType, CString *fileName, LPCWSTR folder)
{
    // Any dot counts as an extension, even a leading or trailing one, and leaves the file alone.
    if (!fileName || fileName->Find(u'.') >= 0 || contentType.IsEmpty() || !folder || !*folder)
        return FALSE;
    const MEDIA_MIME_ROW *row = MimeRowFor(contentType);
    if (!row)
        return FALSE;
    const CString base = Path_WithBackslash(folder);
    LPCWSTR extension = FirstExtension(row->type);
    if (row->type == MEDIA_TYPE_MP3)
        extension = Drm_CheckFile(base + *fileName, FALSE, nullptr) == DRM_CHECK_NONE ? u".mp3" : u".mp3d";
    // A type without an extension row has nothing to add.
    if (!extension)
        return FALSE;
    // "song" of an MP3 type becomes "song.mp3", or "song1.mp3" if that file exists.
    return MovePartFile(base, fileName, FreeNumberedName(base, *fileName, extension));
}

BOOL Part_FixAudioExtension(const CString &contentType, CString *fileName, LPCWSTR folder)
{
    if (!fileName || !folder || !*folder)
        return FALSE;
    const int dot = fileName->ReverseFind(u'.');
    if (dot < 0)
        return FALSE;
    const CString extension = fileName->Mid(dot);
    // Only these two extensions are questioned; a file with another one keeps it, whatever its
    // type.
    if (lstrcmpiW(extension, u".amr") != 0 && lstrcmpiW(extension, u".com") != 0)
        return FALSE;
    const MEDIA_MIME_ROW *row = MimeRowFor(contentType);
    if (!row || (Media_Kind(row->type) != MEDIA_KIND_SOUND && Media_Kind(row->type) != MEDIA_KIND_VIDEO))
        return FALSE;
    LPCWSTR first = nullptr;
    // Does two jobs: it gives up as soon as the type lists the present extension, and it remembers
    // the first one listed. All rows must be seen before the first is used, since the present
    // extension may come later in the table.
    for (const MEDIA_EXT_ROW &ext : MEDIA_EXT_TABLE) {
        if (ext.type != row->type)
            continue;
        if (lstrcmpiW(ext.extension, extension) == 0)
            return FALSE;
        if (!first)
            first = ext.extension;
    }
    if (!first)
        return FALSE;
    const CString base = Path_WithBackslash(folder);
    // If the type's first extension is ".3gp", "clip.amr" becomes "clip.3gp", or "clip1.3gp" if
    // that is taken.
    return MovePartFile(base, fileName, FreeNumberedName(base, fileName->Left(dot), first));
}

int CMsgContent::LoadPackage(LPCWSTR packagePath, LPCWSTR partFolder, BOOL *outPushMail, BOOL checkSpace)
{
    BOOL pushMail = FALSE;
    // The loader can write through pushOut without a null test, and the caller's flag is reset
    // even if the paths are refused.
    BOOL *pushOut = outPushMail ? outPushMail : &pushMail;
    *pushOut = FALSE;
    if (!packagePath || !*packagePath || !partFolder || !*partFolder)
        return -1;
    PackageLoader loader(*this, packagePath, partFolder);
    return loader.Run(pushOut, checkSpace);
}

BOOL CMsgContent::SavePackage(LPCWSTR partFolder, LPCWSTR packagePath)
{
    if (!partFolder || !*partFolder || !packagePath || !*packagePath)
        return FALSE;
    PackageSaver saver(*this, partFolder, packagePath);
    // The result is settled before the saver's destructor runs, so TRUE speaks for the package and
    // not for the restored text files.
    return saver.Run() ? TRUE : FALSE;
}
