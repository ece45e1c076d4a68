// The identifiers of the custom-form interfaces, as hosts and providers
// built elsewhere spell them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/mapi.h"

namespace {

TEST(FormInterfaces, IdentifiersReadAsTheirRegisteredText)
{
    struct Case {
        const IID *iid;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {&IID_IFormProviderEx, u"{F1BB10ED-4B19-4208-9C9C-80EE715DD976}"},
        {&IID_IMessageFormEx, u"{501A8BFB-D672-4B34-BACF-85C42051868E}"},
    };
    for (const Case &c : cases) {
        WCHAR text[GUID_STRING_CHARS];
        ASSERT_EQ(StringFromGUID2(*c.iid, text, GUID_STRING_CHARS), GUID_STRING_CHARS);
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

}  // namespace
