/*
 * Unpacks a stored message into a folder, finds a custom folder's property tag by name, and sums
 * the unread messages of the custom folders. UnwrapMessage binds the message, decodes its package
 * into a scratch folder and copies the files from there into one folder per slide and one for
 * attachments. The other two calls read the custom-folder XML first and open a store session only
 * when they need one; a node's position in that file determines its folder's tag. Helpers return 0
 * or a result code, and the first code other than 0 ends the call.
 */
#include "transport/service/ExtractExports.h"

#include <memory>
#include <new>
#include <vector>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/files/ScratchFolder.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/XmlDom.h"
#include "platform/comref.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/StoreSession.h"

namespace {

constexpr int kPathChars = 260;

// The order in which a slide's files are copied.
constexpr int kCopyOrder[] = {SLIDE_SLOT_AUDIO, SLIDE_SLOT_IMAGE, SLIDE_SLOT_TEXT, SLIDE_SLOT_VIDEO};

// A property tag holds its id in the high word and its type in the low word, so the index is added
// to the id alone: index 2 adds 0x20000 and leaves the type as it was.
ULONG CustomFolderTag(long index)
{
    return PR_MMS_CUSTOMFOLDER_ENTRYID + (static_cast<ULONG>(index) << 16);
}

// The content temporary folder is shared: the compose form keeps its
// recordings and pending attachments there. A package is decoded into a
// folder of its own below it.
CString ContentTempFolder()
{
    CString base;
    return Path_GetContentTempFolder(&base) ? base : CString();
}

// A part that is absent or has no plain name also gives 0, so it is passed over and the rest are
// still copied.
int CopyPart(const MMS_PART *part, const CString &from, const CString &folder)
{
    // The names come from a received package: only a plain name may be
    // joined to a folder.
    if (!part || !Part_IsPlainFileName(part->fileName))
        return 0;
    // Made only when there is a file to copy, so a message without attachments gets no Attach
    // folder.
    if (!Path_CreateDirectoryTree(folder))
        return EXTRACT_E_NO_FOLDER;
    if (File_Copy(from + part->fileName, folder + part->fileName, FALSE))
        return 0;
    // Read directly after File_Copy, before another call can replace the error code.
    return GetLastError() == ERROR_DISK_FULL ? EXTRACT_E_DISK_FULL : EXTRACT_E_FAILED;
}

int CopySlides(const CMsgContent &content, const CString &from, const CString &destination)
{
    int number = 0;
    for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        CString folder;
        folder.Format(u"%sSlide%d\\", static_cast<LPCWSTR>(destination), ++number);
        if (!Path_CreateDirectoryTree(folder))
            return EXTRACT_E_NO_FOLDER;
        for (int slot : kCopyOrder) {
            const MMS_SLIDE_MEDIA *media = slide->media[slot];
            if (const int result = CopyPart(media ? media->part : nullptr, from, folder))
                return result;
        }
    }
    return 0;
}

int CopyAttachments(const CMsgContent &content, const CString &from, const CString &destination)
{
    const CString folder = destination + u"Attach\\";
    for (LIST_NODE *node = content.m_parts.m_pHead; node; node = node->pNext) {
        const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
        // Parts with a refCount other than 0 are not treated as attachments and are left out here.
        if (part->refCount != 0 || part->fileName.IsEmpty())
            continue;
        if (const int result = CopyPart(part, from, folder))
            return result;
    }
    return 0;
}

int Unwrap(CMMSMessage &bound, const CString &destination)
{
    std::unique_ptr<CMsgContent> content(new (std::nothrow) CMsgContent);
    if (!content)
        return EXTRACT_E_RESOURCES;
    const CString base = ContentTempFolder();
    if (base.IsEmpty())
        return EXTRACT_E_FAILED;
    const CScratchFolder scratch(base, u"un");
    CString package;
    bound.GetPackagePath(&package);
    // The folder is checked first, so nothing is decoded without one. A negative load result is
    // the failure; 0 and above go on.
    if (!scratch.Created() || content->LoadPackage(package, scratch.Path(), nullptr, FALSE) < 0)
        return EXTRACT_E_FAILED;
    if (const int result = CopySlides(*content, scratch.Path(), destination))
        return result;
    return CopyAttachments(*content, scratch.Path(), destination);
}

// The "foldername" nodes of the custom-folder file. 0, EXTRACT_NO_LIST or
// EXTRACT_E_LIST.
int OpenFolderList(CXmlDom &dom, ComRef<IXMLDOMNodeList> &list, LONG *count)
{
    CString path;
    Config_GetString(SETTING_STRING_CHARACTER_XML_PATH, &path, kPathChars);
    // No path or no file is reported apart from a file that exists but cannot be loaded or
    // searched.
    if (path.IsEmpty() || !File_Exists(path))
        return EXTRACT_NO_LIST;
    ComRef<IXMLDOMElement> root;
    if (!dom.Load(path) || !dom.GetDocumentElement(root.Out()) ||
        !dom.SelectNodes(root.Get(), u"//foldername", list.Out()) || FAILED(list->get_length(count)))
        return EXTRACT_E_LIST;
    return 0;
}

// The custom folders' names, in node order; EXTRACT_E_NODE when one cannot
// be read.
int ReadFolderNames(std::vector<CString> *names)
{
    CXmlDom dom;
    ComRef<IXMLDOMNodeList> list;
    LONG count = 0;
    if (const int result = OpenFolderList(dom, list, &count))
        return result;
    for (LONG i = 0; i < count; ++i) {
        ComRef<IXMLDOMNode> node;
        CString name;
        // An unreadable name fails the whole read instead of being skipped: names are matched to
        // folders by position, and a gap would shift each later name to the wrong tag.
        if (!dom.GetItem(list.Get(), i, node.Out()) || !dom.GetText(node.Get(), name))
            return EXTRACT_E_NODE;
        names->push_back(name);
    }
    return 0;
}

// A store session of the call's own, with its folder helper.
class CallStore {
public:
    CallStore() = default;
    ~CallStore()
    {
        // The helper works on the session's store, so it has to go before the logoff.
        m_pHelper.reset();
        if (m_bLoggedOn)
            StoreSession_Logoff(&m_session);
    }
    CallStore(const CallStore &) = delete;
    CallStore &operator=(const CallStore &) = delete;

    // Null when the logon, the store or the memory is missing. Meant to be called once per object:
    // another logon would overwrite m_session, and the destructor logs off once.
    CStoreHelper *Open()
    {
        m_bLoggedOn = StoreSession_Logon(&m_session);
        if (m_bLoggedOn && m_session.store)
            m_pHelper.reset(new (std::nothrow) CStoreHelper(m_session.store));
        return m_pHelper.get();
    }

private:
    STORE_SESSION m_session{};
    BOOL m_bLoggedOn = FALSE;
    std::unique_ptr<CStoreHelper> m_pHelper;
};

BOOL FolderExists(CStoreHelper &helper, ULONG tag)
{
    ComRef<IMAPIFolder> folder;
    return helper.OpenFolderByStoreProp(folder.Out(), tag);
}

// A folder that was never made counts nothing; counting does not make it.
int UnreadIn(CStoreHelper &helper, ULONG tag)
{
    int unread = 0;
    // A failed count adds 0 as well, so one folder cannot spoil the sum of the others.
    if (!FolderExists(helper, tag) || FAILED(helper.GetUnreadCount(tag, &unread)))
        return 0;
    return unread;
}

}  // namespace

// The arguments and the message class are checked before the destination is created, so a refused
// message leaves no folder behind. Files copied before a later failure stay where they are.
extern "C" CORE_EXPORT int UnwrapMessage(IMessage *message, LPCWSTR destination)
{
    if (!destination)
        return EXTRACT_E_NO_DESTINATION;
    if (!message || !Msg_IsOwnMessageClass(message))
        return EXTRACT_E_NOT_OURS;
    if (!Path_CreateDirectoryTree(destination))
        return EXTRACT_E_NO_FOLDER;
    std::unique_ptr<CMMSMessage> bound(new (std::nothrow) CMMSMessage);
    if (!bound)
        return EXTRACT_E_RESOURCES;
    if (!bound->OpenFromMapi(message, nullptr, MMSMSG_OPEN_ATTACH))
        return EXTRACT_E_FAILED;
    // The copy steps append folder names directly to this path.
    return Unwrap(*bound, Path_WithBackslash(destination));
}

// The tag is written only on success. The list is read before the name is looked at, so a null
// name gives the list's error if there is one, and EXTRACT_E_FAILED otherwise.
extern "C" CORE_EXPORT int GetFolderId(LPCWSTR name, DWORD *tag)
{
    if (!tag)
        return EXTRACT_E_ARGUMENT;
    std::vector<CString> names;
    if (const int result = ReadFolderNames(&names))
        return result;
    CallStore store;
    CStoreHelper *helper = nullptr;
    for (size_t i = 0; name && i < names.size(); ++i) {
        // The comparison is case-sensitive.
        if (lstrcmpW(names[i], name) != 0)
            continue;
        // Opened at the first matching name and kept for later ones, so a name that is not in the
        // list costs no logon.
        if (!helper && !(helper = store.Open()))
            return EXTRACT_NO_STORE;
        // A match whose folder does not exist lets the search go on. With the names A, B, A and
        // only the third folder present, asking for A returns the tag of index 2.
        if (FolderExists(*helper, CustomFolderTag(long(i)))) {
            *tag = CustomFolderTag(long(i));
            return 0;
        }
    }
    return EXTRACT_E_FAILED;
}

extern "C" CORE_EXPORT int GetUnreadMobileNewsCount(int *sum)
{
    if (!sum)
        return EXTRACT_E_ARGUMENT;
    CXmlDom dom;
    ComRef<IXMLDOMNodeList> list;
    LONG count = 0;
    // Only the number of nodes matters here; their names are not read. On failure the caller's sum
    // stays untouched.
    if (const int result = OpenFolderList(dom, list, &count))
        return result;
    int total = 0;
    // An empty list gives a sum of 0 without a logon. The session ends with this block, before the
    // sum is handed out.
    if (count > 0) {
        CallStore store;
        CStoreHelper *helper = store.Open();
        if (!helper)
            return EXTRACT_NO_STORE;
        for (LONG i = count - 1; i >= 0; --i)
            total += UnreadIn(*helper, CustomFolderTag(i));
    }
    *sum = total;
    return 0;
}
