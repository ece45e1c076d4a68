/*
 * Decides from a message's decoded slides whether it is a voice mail or a video message, and takes
 * a missing subject from its text. Device settings gate the class changes and the automatic
 * subject, and are checked before the work they govern. Decoding leaves content and a part folder
 * behind on the message; the functions that take a message release both before they return, while
 * Msg_SubjectFromText leaves that to the owner of the model. Slides and parts belong to the
 * decoded content, so their pointers must not be kept beyond that release.
 */
#include "store/MessageKinds.h"

#include <memory>
#include <new>

#include "core/files/FileUtils.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/SlideModel.h"

namespace {

constexpr int kClassChars = 260;
constexpr DWORD kVoiceMailFlag = 0x1000;
// Subtypes of the sound a recording is made in, by RecordType.
constexpr uint32_t kRecordedAmrSubtype = 3;
constexpr uint32_t kRecordedQcelpSubtype = 6;

// The decoded body is only needed while the message is looked at.
class ContentRelease {
public:
    // The message is not owned and must be non-null and outlive this object, since the destructor
    // uses it unchecked.
    explicit ContentRelease(CMMSMessage *message) : m_message(message) {}
    ~ContentRelease()
    {
        m_message->FreeContent();
        m_message->DeletePartFolder();
    }
    ContentRelease(const ContentRelease &) = delete;
    ContentRelease &operator=(const ContentRelease &) = delete;

private:
    CMMSMessage *m_message;
};

// Null stands for an empty slot as well as for a medium without a part, so callers need only one
// test. The slide itself must not be null.
const MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    return slide->media[slot] ? slide->media[slot]->part : nullptr;
}

// The subtype has to fit the current record type: a sound of subtype 3 counts when the setting is
// 1, but not when it is 0, which wants subtype 6. With any other setting no sound counts, and so
// no message becomes a voice mail.
bool IsRecording(const MMS_PART *part)
{
    if (!part || Media_Kind(part->type) != MEDIA_KIND_SOUND)
        return false;
    switch (Config_GetDword(SETTING_DWORD_RECORD_TYPE)) {
    case 0:
        return Media_Subtype(part->type) == kRecordedQcelpSubtype;
    case 1:
        return Media_Subtype(part->type) == kRecordedAmrSubtype;
    default:
        return false;
    }
}

bool IsVoiceMailSlide(const MMS_SLIDE *slide)
{
    if (SlotPart(slide, SLIDE_SLOT_VIDEO) || SlotPart(slide, SLIDE_SLOT_IMAGE))
        return false;
    if (!IsRecording(SlotPart(slide, SLIDE_SLOT_AUDIO)))
        return false;
    const MMS_PART *text = SlotPart(slide, SLIDE_SLOT_TEXT);
    if (!text)
        return true;
    return Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT) && Media_Kind(text->type) == MEDIA_KIND_TEXT;
}

// One picture or sound on any slide settles it as false, even after a video was seen. Text does
// not matter, and a message without slides is no video message.
bool IsVideoOnly(const CMsgContent &content)
{
    bool video = false;
    for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        if (!slide)
            continue;
        if (SlotPart(slide, SLIDE_SLOT_IMAGE) || SlotPart(slide, SLIDE_SLOT_AUDIO))
            return false;
        video = video || SlotPart(slide, SLIDE_SLOT_VIDEO);
    }
    return video;
}

// The short, one-line text of a part file; empty when it has none.
CString ShortTextOf(const CString &folder, const MMS_PART *part)
{
    CString text;
    // Names of received parts are checked before they reach a path.
    if (part && Part_IsPlainFileName(part->fileName))
        File_ReadUcs2Text(folder + part->fileName, &text, TRUE, TRUE);
    return text;
}

const MMS_PART *FirstTextAttachment(const CMsgContent &content)
{
    for (LIST_NODE *node = content.m_parts.m_pHead; node; node = node->pNext) {
        const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
        // Only parts with a zero refCount are considered. The kind comes from the file name's
        // extension, not from the part's stored type.
        if (part && part->refCount == 0 &&
            Media_Kind(Media_TypeFromExtension(part->fileName, FALSE)) == MEDIA_KIND_TEXT)
            return part;
    }
    return nullptr;
}

std::unique_ptr<CSlideModel> NewModel(CMMSMessage *message, BOOL markPushMail)
{
    Ui_BeginWaitCursor();
    // With nothrow, running out of memory gives a null model instead of an exception, so callers
    // must test the result.
    std::unique_ptr<CSlideModel> model(new (std::nothrow) CSlideModel(message, markPushMail));
    Ui_EndWaitCursor();
    return model;
}

}  // namespace

BOOL Msg_ApplyVoiceMailClass(CMMSMessage *message)
{
    if (!message || !Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED))
        return FALSE;
    // Declared before the model so that it is destroyed after it: the model is gone by the time
    // the content and part folder are released, on each way out.
    ContentRelease release(message);
    CSlideModel model(message, FALSE);
    CString className;
    Config_GetString(SETTING_STRING_VOICEMAIL_CLASS, &className, kClassChars);
    // The count is tested first, so slide 0 is only asked for when there is exactly one slide.
    if (model.GetSlideCount() != 1 || !IsVoiceMailSlide(model.GetSlide(0)))
        return FALSE;
    CMsgProps *props = message->GetProps();
    if (!props)
        return FALSE;
    props->SetFlags(kVoiceMailFlag, FALSE, FALSE);
    props->SetMessageClass(className);
    return TRUE;
}

BOOL Msg_ApplyVideoMessageClass(CMMSMessage *message)
{
    if (!message || !Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA))
        return FALSE;
    ContentRelease release(message);
    const CMsgContent *content = message->GetContent(FALSE);
    CMsgProps *props = message->GetProps();
    if (!content || !props || !IsVideoOnly(*content))
        return FALSE;
    CString className;
    Config_GetString(SETTING_STRING_VIDRA_CLASS_NAME, &className, kClassChars);
    return props->SetMessageClass(className);
}

BOOL Msg_SubjectFromText(CSlideModel *model, CString *subject)
{
    if (!model || !subject)
        return FALSE;
    // A subject that is already there is kept and counts as success, even if the model has no
    // content.
    if (!subject->IsEmpty())
        return TRUE;
    const CMsgContent *content = model->GetContent();
    if (!content)
        return FALSE;
    CString folder;
    model->GetPartFolder(folder);
    // The first slide whose text is not empty wins: if slide 0 has none and slide 1 holds "Hi",
    // the subject is "Hi".
    for (int i = 0; i < model->GetSlideCount(); ++i) {
        const MMS_SLIDE *slide = model->GetSlide(i);
        CString text = slide ? ShortTextOf(folder, SlotPart(slide, SLIDE_SLOT_TEXT)) : CString();
        if (!text.IsEmpty()) {
            *subject = text;
            return TRUE;
        }
    }
    // Only the first text attachment is tried; if it yields nothing, later ones are not looked at.
    const CString text = ShortTextOf(folder, FirstTextAttachment(*content));
    if (text.IsEmpty())
        return FALSE;
    *subject = text;
    return TRUE;
}

BOOL Msg_AutoFillSubject(CMMSMessage *message)
{
    if (!message)
        return FALSE;
    std::unique_ptr<CSlideModel> model;
    const DWORD voiceMailTypeValid = Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID);
    // With this setting on, the model is built with markPushMail set whether or not the subject
    // needs filling; the subject step below then reuses it.
    if (voiceMailTypeValid) {
        model = NewModel(message, static_cast<BOOL>(voiceMailTypeValid));
        if (!model)
            return FALSE;
    }
    BOOL result = FALSE;
    CMsgProps *props = message->GetProps();
    CString subject;
    if (Config_GetDword(SETTING_DWORD_AUTO_APPEND_SUBJECT) && props && props->GetSubject(&subject)->IsEmpty()) {
        if (!model)
            model = NewModel(message, FALSE);
        if (!model)
            return FALSE;
        if (Msg_SubjectFromText(model.get(), &subject) && !subject.IsEmpty())
            props->SetSubject(subject);
        result = TRUE;
    }
    if (model) {
        // The model must go before the content and folder of the message it was built on. If no
        // model was built, nothing was decoded here and there is nothing to release.
        model.reset();
        message->FreeContent();
        message->DeletePartFolder();
    }
    return result;
}
