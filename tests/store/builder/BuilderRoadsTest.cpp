// Both roads of the builder end with a complete message in the Outbox: its
// package written, its part folder gone and its slides timed by their media.
// The caller's files, the process's global object and its store stay as
// they were.
#include <algorithm>
#include <filesystem>

#include "BuilderFixture.h"

namespace builder_test {
namespace {

// The UTF-8 byte order mark. A text that starts with it can become a slide's text; the same text
// without it ends up as an attachment.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// The order is that of a sent slide's slots: image, text, audio, video. An unused slot is the
// empty string and not null, because each pointer is turned into a std::u16string.
std::vector<std::u16string> Slots(LPCWSTR image, LPCWSTR text, LPCWSTR audio, LPCWSTR video)
{
    return {image, text, audio, video};
}

class BuilderRoads : public BuilderTest {
protected:
    // Names are sorted because a directory iterator promises no order. A folder that does not
    // exist gives an empty list, so an expected empty listing holds for a removed folder too.
    std::vector<std::string> Listing(const std::string &deviceFolder) const
    {
        std::vector<std::string> names;
        const std::filesystem::path folder = device.Host(deviceFolder);
        if (!std::filesystem::exists(folder))
            return names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BuilderRoads, OneFileBecomesOneTimedSlide)
{
    // The duration comes from the medium itself: three seconds of video give 3000 ms, and the
    // animation's dur of 3s makes even a picture last 3000 ms. The 500 ms sound shows the lower
    // bound, as its slide still lasts 2000 ms.
    const struct {
        const char *name;
        std::string bytes;
        std::vector<std::u16string> slots;
        int duration;
    } cases[] = {
        {"talk.wav", Wav(7000), Slots(u"", u"", u"talk.wav", u""), 7000},
        {"clip.3gp", Video3gp(3), Slots(u"", u"", u"", u"clip.3gp"), 3000},
        {"short.wav", Wav(500), Slots(u"", u"", u"short.wav", u""), 2000},
        {"moving.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><rect width=\"10\" "
         "height=\"10\"><animate attributeName=\"x\" from=\"0\" to=\"190\" dur=\"3s\"/></rect></svg>",
         Slots(u"moving.svg", u"", u"", u""), 3000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SendFile(Put(c.name, c.bytes).c_str()), 0);
        EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID), 0);
        const Sent sent = TakeFromOutbox();
        EXPECT_TRUE(sent.packageExists);
        EXPECT_FALSE(sent.partFolderExisted);
        ASSERT_EQ(sent.slots.size(), 1u);
        EXPECT_EQ(sent.slots[0], c.slots);
        EXPECT_NEAR(sent.durations[0], c.duration, 70);
        EXPECT_TRUE(sent.attachments.empty());
    }
}

TEST_F(BuilderRoads, OneTextIsTheSlideTextOnlyWithAMark)
{
    ASSERT_EQ(SendFile(Put("marked.txt", kUtf8Mark + "Hi").c_str()), 0);
    Sent sent = TakeFromOutbox();
    ASSERT_EQ(sent.slots.size(), 1u);
    EXPECT_EQ(sent.slots[0], Slots(u"", u"marked_temp.txt", u"", u""));
    EXPECT_TRUE(sent.attachments.empty());

    // Without a mark the send still succeeds, but the one slide stays empty and the text travels
    // as an attachment, under the name of its working copy.
    ASSERT_EQ(SendFile(Put("plain.txt", "Hi").c_str()), 0);
    sent = TakeFromOutbox();
    ASSERT_EQ(sent.slots.size(), 1u);
    EXPECT_EQ(sent.slots[0], Slots(u"", u"", u"", u""));
    EXPECT_EQ(sent.attachments, std::vector<std::u16string>{u"plain_temp.txt"});
}

TEST_F(BuilderRoads, SlidesAndAttachmentsArriveInTheirPlaces)
{
    const std::u16string picture = PutNoiseJpeg("p.jpg", 32, 32);
    const std::u16string sound = Put("s.wav", Wav(7000));
    const std::u16string first = Put("a.txt", kUtf8Mark + "line 1\nline 2\r\n\xC3\xA9");
    // UTF-16 big endian for OK. The length is given because a plain literal would end at the first
    // zero byte.
    const std::u16string third = Put("b.txt", std::string("\xFE\xFF\x00O\x00K", 6));
    const std::u16string card = Put("card.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
    const MMS_NOUI_FILE attachment{0, card.c_str()};
    // The slides are handed over as index 2, then 0, with 1 left out. They must come back sorted
    // by index, with an empty slide filling the gap.
    ASSERT_EQ(SendSlides({Slide(2, nullptr, nullptr, nullptr, third.c_str()),
                          Slide(0, nullptr, picture.c_str(), sound.c_str(), first.c_str())},
                         {attachment}),
              0);
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID), 0);

    const Sent sent = TakeFromOutbox();
    EXPECT_TRUE(sent.packageExists);
    EXPECT_FALSE(sent.partFolderExisted);
    ASSERT_EQ(sent.slots.size(), 3u);
    EXPECT_EQ(sent.slots[0], Slots(u"p.jpg", u"a_temp.txt", u"s.wav", u""));
    EXPECT_EQ(sent.slots[1], Slots(u"", u"", u"", u""));
    EXPECT_EQ(sent.slots[2], Slots(u"", u"b_temp.txt", u"", u""));
    EXPECT_NEAR(sent.durations[0], 7000, 70);
    // A slide with no timed medium has nothing to measure and gets exactly 2000 ms, whether it is
    // empty or holds only text.
    EXPECT_EQ(sent.durations[1], 2000);
    EXPECT_EQ(sent.durations[2], 2000);
    EXPECT_EQ(sent.attachments, std::vector<std::u16string>{u"card.vcf"});
    // The first text as it must be stored: the mark takes 2 bytes, each line of six characters 12,
    // each CR LF 4 and the last letter 2, so 2 + 12 + 4 + 12 + 4 + 2 = 36. The literal is split
    // before the digits because \0 followed by 1 would be read as one octal escape.
    const std::string expected("\xFF\xFEl\0i\0n\0e\0 \0" "1\0\r\0\n\0l\0i\0n\0e\0 \0" "2\0\r\0\n\0\xE9\0", 36);
    const auto text = std::find(sent.partNames.begin(), sent.partNames.end(), u"a_temp.txt");
    ASSERT_NE(text, sent.partNames.end());
    EXPECT_EQ(sent.partBytes[size_t(text - sent.partNames.begin())], expected);
}

TEST_F(BuilderRoads, IndexesZeroAndFourGiveFiveSlides)
{
    const std::u16string sound = Put("s.wav", Wav(300));
    // The highest index decides the number of slides: 4 gives 4 + 1 = 5, and indexes 1 to 3 are
    // filled with empty ones.
    ASSERT_EQ(SendSlides({Slide(0, nullptr, nullptr, sound.c_str(), nullptr),
                          Slide(4, nullptr, nullptr, sound.c_str(), nullptr)}),
              0);
    const Sent sent = TakeFromOutbox();
    ASSERT_EQ(sent.slots.size(), 5u);
    for (int i : {1, 2, 3})
        EXPECT_EQ(sent.slots[i], Slots(u"", u"", u"", u"")) << i;
    // One file on two slides is one part.
    EXPECT_EQ(sent.slots[4], sent.slots[0]);
    EXPECT_EQ(sent.partNames, std::vector<std::u16string>{u"s.wav"});
}

TEST_F(BuilderRoads, OnACdmaPhoneAVideoGetsTheVideoClass)
{
    SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1);
    // Two different class names show which setting was used: the video takes the first, while a
    // sound sent under the same settings takes the second.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDRA_CLASS_NAME, u"IPM.MMS.Vidra", FALSE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MMS_CLASS_NAME, u"IPM.MMS.Plain", FALSE));
    ASSERT_EQ(SendFile(Put("clip.3gp", Video3gp(1)).c_str()), 0);
    EXPECT_EQ(TakeFromOutbox().messageClass, u"IPM.MMS.Vidra");
    ASSERT_EQ(SendFile(Put("talk.wav", Wav(300)).c_str()), 0);
    EXPECT_EQ(TakeFromOutbox().messageClass, u"IPM.MMS.Plain");
}

TEST_F(BuilderRoads, TheVoiceMailClassMarksTheMessage)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, u"IPM.MMS.Voice", FALSE));
    const std::u16string sound = Put("talk.wav", Wav(300));
    ASSERT_EQ(SendFile(sound.c_str(), 0, u"IPM.MMS.Voice"), 0);
    Sent sent = TakeFromOutbox();
    EXPECT_EQ(sent.messageClass, u"IPM.MMS.Voice");
    EXPECT_EQ(sent.flags & 0x1000, 0x1000u);
    // This name is the configured class with one letter more. It must not set the flag, so the
    // names have to be compared in full and not by prefix.
    ASSERT_EQ(SendFile(sound.c_str(), 0, u"IPM.MMS.Voices"), 0);
    sent = TakeFromOutbox();
    EXPECT_EQ(sent.messageClass, u"IPM.MMS.Voices");
    EXPECT_EQ(sent.flags & 0x1000, 0u);
}

TEST_F(BuilderRoads, TheWorkingCopyOfATextNeverTouchesItsFolder)
{
    const std::string own = "the user's own notes";
    // This file already has the name the working copy will take. A copy made beside the source
    // would overwrite it.
    Put("notes_temp.txt", own);
    const std::u16string notes = Put("notes.txt", kUtf8Mark + "to send");
    ASSERT_EQ(SendFile(notes.c_str()), 0);
    EXPECT_EQ(device.ReadFile("My Documents/in/notes_temp.txt"), own);
    EXPECT_EQ(Listing("My Documents/in"), (std::vector<std::string>{"notes.txt", "notes_temp.txt"}));
    EXPECT_TRUE(Listing("My Documents/UAContents/temp").empty());
    const Sent sent = TakeFromOutbox();
    ASSERT_EQ(sent.slots.size(), 1u);
    EXPECT_EQ(sent.slots[0], Slots(u"", u"notes_temp.txt", u"", u""));
}

TEST_F(BuilderRoads, AGlobalObjectTheBuilderMadeGoesWithIt)
{
    const std::u16string sound = Put("s.wav", Wav(300));
    QVR_Global::DestroyGlobal();
    ASSERT_EQ(SendFile(sound.c_str()), 0);
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(Count(PR_IPM_OUTBOX_ENTRYID), 1);
}

TEST_F(BuilderRoads, TheProcessKeepsItsGlobalObjectAndItsStore)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    ASSERT_NE(global, nullptr);
    // A mark on the object: if the send replaced or reset the object, this text would be gone
    // afterwards.
    global->m_strFormsText = u"forms in use";
    const std::u16string sound = Put("s.wav", Wav(300));

    // A process without a store of its own lends none afterwards.
    ASSERT_EQ(SendFile(sound.c_str()), 0);
    EXPECT_EQ(S(QVR_Global::GetGlobal()->m_strFormsText), u"forms in use");
    EXPECT_EQ(QVR_Global::GetGlobal()->m_pMsgStore, nullptr);

    // A host's own store stays the process's.
    STORE_SESSION host{};
    ASSERT_TRUE(StoreSession_Logon(&host));
    global->m_pMsgStore = host.store;
    EXPECT_EQ(SendSlides({Slide(0, nullptr, nullptr, sound.c_str(), nullptr)}), 0);
    EXPECT_EQ(QVR_Global::GetGlobal(), global);
    EXPECT_EQ(global->m_pMsgStore, host.store);
    EXPECT_EQ(S(global->m_strFormsText), u"forms in use");
    // The pointer is taken back before the logoff, so that the global object does not keep a store
    // whose session has ended.
    global->m_pMsgStore = nullptr;
    StoreSession_Logoff(&host);
    EXPECT_EQ(Count(PR_IPM_OUTBOX_ENTRYID), 2);
}

}  // namespace
}  // namespace builder_test
