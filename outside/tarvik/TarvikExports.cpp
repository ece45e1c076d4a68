// The ordinal table through which the loader finds the library's unnamed
// calls. The calls exported by name are found under their symbols.
#include "TarvikCalls.h"
#include "platform/loader.h"

namespace {

// Lets functions of any signature share the table's untyped pointer field. The signature is lost
// here, so whoever fetches an entry must cast it back to the matching PFN_TARVIK_ type; the
// compiler cannot catch a mismatch.
template <typename Fn>
void *Entry(Fn *fn)
{
    return reinterpret_cast<void *>(fn);
}

}  // namespace

// Each row pairs an ordinal with its function and leaves the name field null. Ordinals have gaps,
// so a row's position is not its number: TARVIK_MIME_EXTRACT_ROOT is 18 but sits at index 15. The
// zero row ends the table, which works because no ordinal is 0; new rows must go before it. Calls
// marked TARVIK_NAMED have no row. The extern "C" also gives this const array external linkage,
// which a namespace-scope const would otherwise lack in C++.
extern "C" TARVIK_NAMED const MODULE_ORDINAL_EXPORT ModuleOrdinalExports[] = {
    {TARVIK_SESSION_OPEN, nullptr, Entry(&Tarvik_OpenSession)},
    {TARVIK_SESSION_CLOSE, nullptr, Entry(&Tarvik_CloseSession)},
    {TARVIK_SEND, nullptr, Entry(&Tarvik_Send)},
    {TARVIK_NOTIFY_RESPONSE, nullptr, Entry(&Tarvik_NotifyResponse)},
    {TARVIK_RETRIEVE, nullptr, Entry(&Tarvik_Retrieve)},
    {TARVIK_PARSE_NOTIFICATION, nullptr, Entry(&Tarvik_ParseNotification)},
    {TARVIK_PARSE_DELIVERY_REPORT, nullptr, Entry(&Tarvik_ParseDeliveryReport)},
    {TARVIK_PUSH_KIND, nullptr, Entry(&Tarvik_PushKind)},
    {TARVIK_SET_PROGRESS, nullptr, Entry(&Tarvik_SetProgress)},
    {TARVIK_CANCEL, nullptr, Entry(&Tarvik_Cancel)},
    {TARVIK_MIME_NEW_WRITER, nullptr, Entry(&Tarvik_MimeNewWriter)},
    {TARVIK_MIME_ADD_ROOT, nullptr, Entry(&Tarvik_MimeAddRoot)},
    {TARVIK_MIME_ADD_PART, nullptr, Entry(&Tarvik_MimeAddPart)},
    {TARVIK_MIME_WRITE_PACKAGE, nullptr, Entry(&Tarvik_MimeWritePackage)},
    {TARVIK_MIME_OPEN_READER, nullptr, Entry(&Tarvik_MimeOpenReader)},
    {TARVIK_MIME_EXTRACT_ROOT, nullptr, Entry(&Tarvik_MimeExtractRoot)},
    {TARVIK_MIME_PART_COUNT, nullptr, Entry(&Tarvik_MimePartCount)},
    {TARVIK_MIME_EXTRACT_PART, nullptr, Entry(&Tarvik_MimeExtractPart)},
    {TARVIK_MIME_IS_FORWARD_LOCKED, nullptr, Entry(&Tarvik_MimeIsForwardLocked)},
    {TARVIK_MIME_FREE, nullptr, Entry(&Tarvik_MimeFree)},
    {TARVIK_CONTENT_TYPE_PART, nullptr, Entry(&Tarvik_ContentTypePart)},
    {TARVIK_PROFILE_LOAD, nullptr, Entry(&Tarvik_LoadProfile)},
    {TARVIK_PROFILE_SAVE, nullptr, Entry(&Tarvik_SaveProfile)},
    {TARVIK_PROFILE_DELETE, nullptr, Entry(&Tarvik_DeleteProfile)},
    {TARVIK_PROFILE_COUNT, nullptr, Entry(&Tarvik_ProfileCount)},
    {TARVIK_PROFILE_CURRENT_ID, nullptr, Entry(&Tarvik_GetCurrentProfileId)},
    {TARVIK_STRING_NEW, nullptr, Entry(&Tarvik_NewString)},
    {TARVIK_STRING_FREE, nullptr, Entry(&Tarvik_FreeString)},
    {TARVIK_STRING_CHARSET, nullptr, Entry(&Tarvik_StringCharset)},
    {TARVIK_STRING_BYTES, nullptr, Entry(&Tarvik_StringBytes)},
    {TARVIK_STRING_LENGTH, nullptr, Entry(&Tarvik_StringLength)},
    {TARVIK_STRING_INSERT, nullptr, Entry(&Tarvik_StringInsert)},
    {0, nullptr, nullptr},
};
