// A fresh device on which messages are built from files the way the send
// calls drive the builder, and the results read back from the store.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "media/Bitmap.h"
#include "media/CodecBinding.h"
#include "media/ImageFile.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "store/Mm1Config.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/NoUiBuilder.h"
#include "store/OperatorProfile.h"
#include "store/StoreSession.h"
#include "support/CStringText.h"
#include "support/ComposeFixtures.h"
#include "support/MediaFixtures.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace builder_test {

// Host-side spelling of a device path ("\A\b.dat" -> "A/b.dat").
inline std::string HostRelative(const std::u16string &devicePath)
{
    std::string path;
    for (char16_t c : devicePath)
        path += c == u'\\' ? '/' : char(c);
    return path[0] == '/' ? path.substr(1) : path;
}

class BuilderTest : public DeviceTest {
protected:
    void TearDown() override
    {
        // The codec binding keeps its entry addresses until it unloads the
        // library itself; the global object's end would leave them stale.
        Codec_UnloadLibrary();
        CSvgView::ReleaseInstance();
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitVideoInstance();
        QVR_Global::DestroyGlobal();
    }

    // Writes a device file under "\My Documents\in\" and gives its path.
    std::u16string Put(const std::string &name, const std::string &bytes) { return PutInputFile(device, name, bytes); }

    // A JPEG of noise, which compresses badly, so that its size follows its
    // sides; the same bytes on every run.
    std::u16string PutNoiseJpeg(const std::string &name, int width, int height)
    {
        const std::u16string path = Put(name, "");
        uint32_t state = 12345;
        EncodePicture(path, width, height, MEDIA_TYPE_JPEG, 95, [&state](int64_t) {
            state = state * 1103515245u + 12345u;
            return static_cast<BYTE>(state >> 24);
        });
        return path;
    }

    static void SetDword(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }

    // The current profile of the GSM network allows messages of this size.
    static void SetMaxSendSize(DWORD bytes)
    {
        ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(bytes));
        ASSERT_EQ(Config_GetMaxSendSize(), bytes);
    }

    static void SetFreeKB(DWORD kb)
    {
        ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", kb, FALSE, HKEY_LOCAL_MACHINE));
    }

    // The older send call's order: one file.
    static int SendFile(LPCWSTR path, DWORD options = 0, LPCWSTR messageClass = u"")
    {
        CNoUiBuilder builder;
        int result = builder.InitForFile(path, options);
        if (result >= 0)
            result = builder.CreateDraft();
        result = Then(result, [&] { return builder.SetSubject(u"Hello"); });
        result = Then(result, [&] { return builder.SetRecipients(u"+15550100"); });
        if (result >= 0) {
            builder.SetMessageClass(messageClass);
            builder.MarkVoiceMail(messageClass);
        }
        result = Then(result, [&] { return builder.BuildFromFile(); });
        return Finish(builder, result);
    }

    // The newer send call's order: slides and attachments.
    static int SendSlides(const std::vector<MMS_NOUI_SLIDE> &slides, const std::vector<MMS_NOUI_FILE> &files = {},
                          DWORD options = 0)
    {
        CNoUiBuilder builder;
        int result = builder.InitForSlides(slides.data(), options, int(slides.size()), int(files.size()),
                                           files.empty() ? nullptr : files.data());
        if (result >= 0)
            result = builder.CreateDraft();
        result = Then(result, [&] { return builder.SetSubject(u"Hello"); });
        result = Then(result, [&] { return builder.SetRecipients(u"+15550100"); });
        result = Then(result, [&] { return builder.BuildFromSlides(); });
        result = Then(result, [&] { return builder.AddAttachments(); });
        return Finish(builder, result);
    }

    static MMS_NOUI_SLIDE Slide(int index, LPCWSTR video, LPCWSTR picture, LPCWSTR sound, LPCWSTR text)
    {
        return MMS_NOUI_SLIDE{0, index, video, picture, sound, text};
    }

    // Messages in a folder of the store, through a session of the test's own.
    static int Count(ULONG tag) { return StoreFolderCount(tag); }

    // What the one message of the Outbox holds, read back from its package.
    struct Sent {
        bool packageExists = false;
        bool partFolderExisted = true;
        std::vector<int> durations;
        std::vector<std::vector<std::u16string>> slots;   // image, text, audio, video names per slide
        std::vector<std::u16string> attachments;
        std::u16string messageClass;
        DWORD flags = 0;
        std::vector<std::string> partBytes;                // in part order
        std::vector<std::u16string> partNames;
    };

    // Reads the Outbox's message and deletes it, so that the next build
    // finds the Outbox empty again.
    Sent TakeFromOutbox()
    {
        Sent sent;
        TakeOutboxMessage([&](CMMSMessage &message) { Read(message, &sent); });
        return sent;
    }

    // Hands the Outbox's message to read, then deletes it.
    template <typename ReadMessage>
    static void TakeOutboxMessage(ReadMessage read)
    {
        STORE_SESSION session{};
        EXPECT_TRUE(StoreSession_Logon(&session));
        QVR_Global::GetGlobal()->m_pMsgStore = session.store;
        {
            CStoreHelper helper(session.store);
            std::unique_ptr<CMMSMessage> message(helper.FindMessage(
                PR_IPM_OUTBOX_ENTRYID, [](CMMSMessage *m, void *) { return BOOL(m != nullptr); }, nullptr));
            EXPECT_NE(message, nullptr);
            if (message) {
                read(*message);
                Delete(helper, *message);
            }
        }
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&session);
    }

private:
    template <typename Step>
    static int Then(int result, Step step)
    {
        return result < 0 ? result : step();
    }

    static int Finish(CNoUiBuilder &builder, int result)
    {
        result = Then(result, [&] { return builder.ApplySendOptionDefaults(); });
        result = Then(result, [&] { return int(builder.MoveToOutbox()); });
        if (result < 0)
            builder.DeleteDraft();
        return result;
    }

    static void Delete(CStoreHelper &helper, CMMSMessage &message)
    {
        message.DeletePartFolder();
        IMessage *stored = message.OpenMapiMessage();
        ASSERT_NE(stored, nullptr);
        SBinary id{};
        EXPECT_TRUE(Mapi_GetEntryId(stored, &id));
        stored->Release();
        ENTRYLIST list{1, &id};
        EXPECT_EQ(helper.DeleteMessages(PR_IPM_OUTBOX_ENTRYID, &list), S_OK);
        SBinary_Free(&id);
    }

    void Read(CMMSMessage &message, Sent *sent)
    {
        CString package;
        sent->packageExists = std::filesystem::exists(device.Host(HostRelative(S(*message.GetPackagePath(&package)))));
        const std::u16string folder =
            u"\\My Documents\\UAContents\\" + Widen(std::to_string(message.GetProps()->GetKey())) + u"\\";
        sent->partFolderExisted = std::filesystem::exists(device.Host(HostRelative(folder)));
        CString messageClass;
        sent->messageClass = S(*message.GetProps()->GetMessageClass(&messageClass));
        sent->flags = message.GetProps()->GetFlags();
        CMsgContent *content = message.GetContent(FALSE);
        ASSERT_NE(content, nullptr);
        for (LIST_NODE *node = content->m_slides.m_pHead; node; node = node->pNext) {
            const MMS_SLIDE *slide = static_cast<MMS_SLIDE *>(node->data);
            sent->durations.push_back(slide->duration);
            std::vector<std::u16string> names;
            for (const MMS_SLIDE_MEDIA *media : slide->media)
                names.push_back(media && media->part ? S(media->part->fileName) : u"");
            sent->slots.push_back(names);
        }
        for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
            const MMS_PART *part = static_cast<MMS_PART *>(node->data);
            sent->partNames.push_back(S(part->fileName));
            sent->partBytes.push_back(device.ReadFile(HostRelative(S(content->m_strPartFolder) + S(part->fileName))));
            if (part->refCount == 0)
                sent->attachments.push_back(S(part->fileName));
        }
    }
};

}  // namespace builder_test
