// A new message of the Drafts folder with an empty content, and the slide
// model made over it; source files are written under \Src\.
#pragma once

#include <memory>
#include <string>

#include "core/framework/Global.h"
#include "store/SlideModel.h"
#include "store/message/MessageFixture.h"

namespace slide_test {

using message_test::HostRelative;

class SlideTest : public message_test::MessageTest {
protected:
    void SetUp() override
    {
        MessageTest::SetUp();
        StartNewMessage();
    }
    void TearDown() override
    {
        // A QCELP sound makes the shared audio engine instance.
        QVR_Global::UninitAudioInstance();
        m_model.reset();
        m_message.reset();
        MessageTest::TearDown();
    }

    // A new draft and the model over it, replacing those of before.
    void StartNewMessage()
    {
        m_model.reset();
        m_message = NewMessage(PR_STORE_DRAFTS_ENTRYID);
        ASSERT_TRUE(m_message);
        m_model = std::make_unique<CSlideModel>(m_message.get(), FALSE);
        ASSERT_NE(nullptr, m_model->GetContent());
        CString folder;
        m_model->GetPartFolder(folder);
        m_folder = S(folder);
    }

    // Writes \Src\<name> and gives its device path.
    std::u16string Source(const std::string &name, const std::string &bytes)
    {
        device.WriteFile("Src/" + name, bytes);
        return u"\\Src\\" + Widen(name);
    }
    // Writes a file into the part folder and gives its device path.
    std::u16string InPartFolder(const std::string &name, const std::string &bytes)
    {
        device.WriteFile(HostRelative(m_folder) + name, bytes);
        return m_folder + Widen(name);
    }
    bool PartFileExists(const std::u16string &name) const { return HostExists(m_folder + name); }
    std::string PartFileBytes(const std::string &name) const
    {
        return device.ReadFile(HostRelative(m_folder) + name);
    }
    // Total bytes as the content counts them from the files.
    int CountedBytes() const { return int(m_model->GetContent()->GetPartBytes(m_folder.c_str())); }

    std::unique_ptr<CMMSMessage> m_message;
    std::unique_ptr<CSlideModel> m_model;
    std::u16string m_folder;
};

}  // namespace slide_test
