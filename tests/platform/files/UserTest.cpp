/*
 * Checks that MessageBoxW answers by itself with the default button and journals the box, and that
 * LoadStringW reports a missing resource.
 */
#include <gtest/gtest.h>

#include "Handles.h"
#include "platform/testing.h"

TEST(MessageBox, AnswersTheDefaultButtonAndJournalsTheBox)
{
    // MB_DEFBUTTON picks by position in the button set: the third button of MB_YESNOCANCEL is
    // Cancel. Icon and topmost bits do not change the answer.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},  // past the last button: the first
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_TOPMOST, IDCANCEL},
    };
    // The journal outlives single calls, so boxes left from earlier would upset the count below.
    Test_ClearMessageBoxJournal();
    HWND owner = reinterpret_cast<HWND>(uintptr_t(0x42));
    for (const Case &c : cases)
        EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", c.type), c.answer) << std::hex << c.type;

    std::vector<TEST_MESSAGE_BOX> boxes = Test_ReadMessageBoxJournal();
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].owner, owner);
        EXPECT_EQ(boxes[i].text, u"Text");
        EXPECT_EQ(boxes[i].caption, u"Caption");
        EXPECT_EQ(boxes[i].type, cases[i].type);
    }
    // An unknown button set returns 0 and is not journalled, so the count stays the same.
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, 0x0F), 0);
    EXPECT_EQ(Test_ReadMessageBoxJournal().size(), std::size(cases));
    Test_ClearMessageBoxJournal();
    EXPECT_TRUE(Test_ReadMessageBoxJournal().empty());
}

TEST(LoadString, FindsNoStringResourceYet)
{
    // The buffer starts with text so that the empty string written on failure can be seen.
    WCHAR buffer[8] = u"junk";
    EXPECT_EQ(LoadStringW(nullptr, 1234, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(buffer[0], 0);
}
