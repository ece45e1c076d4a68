// A fresh device on which a client program loads Corvane and calls its
// package exports, with the files they take and the records they fill.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "corvane/MmsWrap.h"
#include "media/Bitmap.h"
#include "media/CodecBinding.h"
#include "media/ImageDispatch.h"
#include "platform/windows.h"
#include "store/Mm1Config.h"
#include "store/StoreSession.h"
#include "support/ComposeFixtures.h"
#include "support/MediaFixtures.h"
#include "support/PackageWriter.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace wrap_test {

constexpr int kDefaultDuration = 2000;
constexpr char kDestroyGlobal[] = "_ZN10QVR_Global13DestroyGlobalEv";
constexpr char kGetGlobal[] = "_ZN10QVR_Global9GetGlobalEv";
constexpr char kPeekGlobal[] = "_ZN10QVR_Global10PeekGlobalEv";

// A text buffer of a record, readable in a failure message when null.
inline std::u16string Buffer(const WCHAR *text)
{
    return text ? std::u16string(text) : u"<null>";
}

// Caller-side records of an unwrap: `slides` slide records and `files` file
// records, every text buffer exactly MMS_WRAP_TEXT_CHARS units on the heap
// so that a write past one is caught.
class UnwrapRecords {
public:
    UnwrapRecords(int slides, int files) : m_slides(size_t(slides)), m_media(size_t(slides) * 4), m_files(size_t(files))
    {
        for (size_t i = 0; i < m_slides.size(); ++i) {
            MMS_WRAP_SLIDE &slide = m_slides[i];
            slide = MMS_WRAP_SLIDE{sizeof(MMS_WRAP_SLIDE), -1, -1, Text(), Text(), Text(), Text(),
                                   Media(i * 4), Media(i * 4 + 1), Media(i * 4 + 2), Media(i * 4 + 3)};
        }
        for (MMS_WRAP_FILE &file : m_files)
            file = MMS_WRAP_FILE{sizeof(MMS_WRAP_FILE), Text()};
        info = MMS_WRAP_INFO{sizeof(MMS_WRAP_INFO), slides, slides ? m_slides.data() : nullptr, files,
                             files ? m_files.data() : nullptr};
    }

    MMS_WRAP_SLIDE &Slide(int i) { return m_slides[size_t(i)]; }
    MMS_WRAP_FILE &File(int i) { return m_files[size_t(i)]; }

    MMS_WRAP_INFO info{};

private:
    WCHAR *Text()
    {
        auto &buffer = m_texts.emplace_back(std::make_unique<WCHAR[]>(MMS_WRAP_TEXT_CHARS));
        buffer[0] = u'#';   // so a record left alone shows
        buffer[1] = 0;
        return buffer.get();
    }
    MMS_WRAP_MEDIA *Media(size_t i)
    {
        m_media[i] = MMS_WRAP_MEDIA{sizeof(MMS_WRAP_MEDIA), Text(), Text(), Text()};
        return &m_media[i];
    }

    std::vector<std::unique_ptr<WCHAR[]>> m_texts;
    std::vector<MMS_WRAP_SLIDE> m_slides;
    std::vector<MMS_WRAP_MEDIA> m_media;
    std::vector<MMS_WRAP_FILE> m_files;
};

// One slide of a wrap: paths as the caller gives them (empty for none).
struct SlideFiles {
    int index;
    int duration;
    std::u16string video, picture, sound, text;
    std::u16string pictureId;
};

class WrapTest : public DeviceTest {
protected:
    void SetUp() override
    {
        m_corvane = LoadLibraryW(u"Corvane.dll");
        ASSERT_NE(m_corvane, nullptr);
        wrap = ProcAs<PFN_VELMMMS_WRAPMIME>(GetProcAddressW(m_corvane, MMS_WRAP_EXPORT_NAME));
        unwrap = ProcAs<PFN_VELMMMS_UNWRAPMIME>(GetProcAddressW(m_corvane, MMS_UNWRAP_EXPORT_NAME));
        ASSERT_NE(wrap, nullptr);
        ASSERT_NE(unwrap, nullptr);
        device.WriteFile("Out/.keep", "");
    }

    void TearDown() override
    {
        // A client that is done with Corvane ends its global object before
        // letting the library go.
        if (m_corvane) {
            if (auto destroy = ProcAs<void (*)()>(GetProcAddressA(m_corvane, kDestroyGlobal)))
                destroy();
            FreeLibrary(m_corvane);
        }
        Codec_DestroyBindings();
        QVR_Global::DestroyGlobal();
    }

    // Corvane's own global object, made if it has none.
    QVR_Global *CorvaneGlobal() const
    {
        auto get = ProcAs<QVR_Global *(*)()>(GetProcAddressA(m_corvane, kGetGlobal));
        return get ? get() : nullptr;
    }

    // Corvane's global object when it has one.
    QVR_Global *CorvanePeekGlobal() const
    {
        auto peek = ProcAs<QVR_Global *(*)()>(GetProcAddressA(m_corvane, kPeekGlobal));
        EXPECT_NE(peek, nullptr);
        return peek ? peek() : nullptr;
    }

    // Writes a device file under "\My Documents\in\" and gives its path.
    std::u16string Put(const std::string &name, const std::string &bytes) { return PutInputFile(device, name, bytes); }

    // A PNG of a colour pattern, encoded by the test's own codec binding.
    std::u16string PutPng(const std::string &name, int width, int height)
    {
        const std::u16string path = Put(name, "");
        EncodePicture(path, width, height, MEDIA_TYPE_PNG, 0,
                      [](int64_t i) { return static_cast<BYTE>((i * 37) & 0xFF); });
        return path;
    }

    // The pixels of a picture file, as the test's own drivers decode it.
    static std::string Pixels(const std::u16string &path)
    {
        SIZE size{4096, 4096};
        PACKED_DIB *dib = Image_DecodeFile(path.c_str(), &size, MEDIA_TYPE_PNG, 0xFFFFFF);
        if (!dib)
            return {};
        const std::string bits(reinterpret_cast<const char *>(Dib_GetBits(dib)),
                               size_t(Dib_RowBytes(size.cx, 24) * size.cy));
        Image_FreeDib(dib);
        return std::to_string(size.cx) + "x" + std::to_string(size.cy) + ":" + bits;
    }

    static void SetDword(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }

    // The current profile of the GSM network allows messages of this size.
    static void SetMaxSendSize(DWORD bytes) { SaveGsmMaxSendSize(bytes); }

    // Wraps the slides and attachments as a client would lay them out.
    int Wrap(std::vector<SlideFiles> slides, std::vector<std::u16string> files, const std::u16string &package)
    {
        std::vector<MMS_WRAP_MEDIA> ids(slides.size());
        std::vector<MMS_WRAP_SLIDE> records;
        auto field = [](std::u16string &text) { return text.empty() ? nullptr : text.data(); };
        for (size_t i = 0; i < slides.size(); ++i) {
            SlideFiles &s = slides[i];
            ids[i] = MMS_WRAP_MEDIA{sizeof(MMS_WRAP_MEDIA), nullptr, field(s.pictureId), nullptr};
            records.push_back(MMS_WRAP_SLIDE{sizeof(MMS_WRAP_SLIDE), s.index, s.duration, field(s.video),
                                             field(s.picture), field(s.sound), field(s.text), nullptr,
                                             s.pictureId.empty() ? nullptr : &ids[i], nullptr, nullptr});
        }
        std::vector<MMS_WRAP_FILE> fileRecords;
        for (std::u16string &file : files)
            fileRecords.push_back(MMS_WRAP_FILE{sizeof(MMS_WRAP_FILE), file.data()});
        const MMS_WRAP_INFO info{sizeof(MMS_WRAP_INFO), int(records.size()),
                                 records.empty() ? nullptr : records.data(), int(fileRecords.size()),
                                 fileRecords.empty() ? nullptr : fileRecords.data()};
        return wrap(&info, package.c_str(), u"com.example.app", nullptr);
    }

    // Writes a package of the given parts through the protocol library, with
    // smil as its presentation when given. Each part: {file name, content
    // type, bytes, content location (empty: the file name)}.
    struct SourcePart {
        std::string fileName;
        std::string contentType;
        std::string bytes;
        std::u16string contentLocation;
    };
    void WritePackage(const std::u16string &package, const std::vector<SourcePart> &parts,
                      const std::string &smil = "")
    {
        std::vector<WrittenPart> written;
        for (const SourcePart &part : parts)
            written.push_back({part.fileName, part.contentType, part.bytes, u"", part.contentLocation});
        WritePartsPackage(device, package, written, smil);
    }

    // Messages left in Drafts, through a session of the test's own.
    static int DraftCount() { return StoreFolderCount(PR_STORE_DRAFTS_ENTRYID); }

    // Files left anywhere below the contents folder, where the workspace
    // keeps its package and part folder.
    std::vector<std::string> ContentFiles() const
    {
        std::vector<std::string> files;
        const std::filesystem::path root = device.Host("My Documents/UAContents");
        if (!std::filesystem::exists(root))
            return files;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file())
                files.push_back(std::filesystem::relative(entry.path(), root).string());
        }
        return files;
    }

    HMODULE m_corvane = nullptr;
    PFN_VELMMMS_WRAPMIME wrap = nullptr;
    PFN_VELMMMS_UNWRAPMIME unwrap = nullptr;
};

}  // namespace wrap_test
