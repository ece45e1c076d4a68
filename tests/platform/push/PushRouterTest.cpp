// The push router over the device's spool: order, which router a push is
// for, what is thrown away, the message event, and the recorded clients.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "PushTestSupport.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const HRESULT kNoMore = HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);

// Keeps the handle of each router opened through Open, so that a test may stop at a failed ASSERT
// without leaving one open.
class PushRouterTest : public DeviceTest {
protected:
    void TearDown() override
    {
        // Some tests close a router themselves. Closing it again here just returns E_HANDLE, which
        // is ignored.
        for (HPUSHROUTER router : m_routers)
            PushRouter_Close(router);
    }

    // The checks are EXPECTs, so a failed open is recorded and the test goes on with whatever
    // handle it got. The event is passed on only to tests that ask for it, and they do not close
    // it.
    HPUSHROUTER Open(LPCWSTR contentType, LPCWSTR applicationId, HANDLE *event = nullptr)
    {
        HPUSHROUTER router = nullptr;
        HANDLE messageEvent = nullptr;
        EXPECT_EQ(PushRouter_Open(contentType, applicationId, &router, &messageEvent), S_OK);
        EXPECT_NE(messageEvent, nullptr);
        m_routers.push_back(router);
        if (event)
            *event = messageEvent;
        return router;
    }

    HPUSHROUTER OpenMms(HANDLE *event = nullptr) { return Open(PUSH_MMS_CONTENT_TYPE, nullptr, event); }

    // Puts bytes into the spool without Test_SubmitPush, which refuses malformed and oversized
    // pushes. The folder is created here because no push may have been submitted yet.
    void WriteSpoolFile(const std::string &name, const std::string &bytes)
    {
        fs::create_directories(SpoolFolder());
        std::ofstream(SpoolFolder() + "/" + name, std::ios::binary) << bytes;
    }

private:
    std::vector<HPUSHROUTER> m_routers;
};

// Three pushes of different forms go in and must come out in the order of their file names. The
// names are numbers padded to twelve digits, so sorting them as text gives the order of arrival.
TEST_F(PushRouterTest, PushesComeOutOldestFirstWithTheirHeaders)
{
    // The s suffix keeps the NULs inside the string; without it the text would end at the first
    // one.
    const std::string textHeaders = "application/vnd.wap.mms-message\0X-Wap-Application-Id\0x-wap-application:mms.ua\0"s;
    EXPECT_EQ(Submit(Test_WrapMmsPush("one", 7)), "000000000001.push");
    EXPECT_EQ(Submit(ConnectionOrientedPush(textHeaders, "two")), "000000000002.push");
    std::string confirmed = ConnectionlessPush("\xBE\xAF\x84", "three");
    // The second octet is the PDU type. Changing it makes this a confirmed push, which must show
    // as one more flag on the message.
    confirmed[1] = 0x07;
    EXPECT_EQ(Submit(confirmed), "000000000003.push");

    HPUSHROUTER router = OpenMms();
    std::optional<TakenPush> first = TakePush(router);
    std::optional<TakenPush> second = TakePush(router);
    std::optional<TakenPush> third = TakePush(router);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->body, "one");
    // Headers are handed over as the raw octets that were sent, not as decoded text.
    EXPECT_EQ(first->headers, "\xBE\xAF\x84");
    EXPECT_EQ(first->flags, PUSHMSG_CONNECTIONLESS);
    EXPECT_EQ(first->transactionId, 7u);
    EXPECT_EQ(second->body, "two");
    EXPECT_EQ(second->headers, textHeaders);
    // A connection-oriented push has no transaction id of its own, so both the flags and the id
    // read 0.
    EXPECT_EQ(second->flags, 0u);
    EXPECT_EQ(second->transactionId, 0u);
    EXPECT_EQ(third->body, "three");
    EXPECT_EQ(third->flags, PUSHMSG_CONNECTIONLESS | PUSHMSG_CONFIRMED);
    EXPECT_EQ(third->transactionId, 0x2Au);

    // With all three taken, the next call reports that there is no more, and the spool folder is
    // empty: taking a push also removes its file.
    PUSHMSG message = {};
    message.cbSize = sizeof(message);
    EXPECT_EQ(PushRouter_GetMessage(router, &message), kNoMore);
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

// One push and one router, with the expected outcome in taken. The headers are a std::string
// because several of them contain NULs.
struct MatchCase {
    const char *what;
    std::string headers;  // Content-Type first
    LPCWSTR contentType;
    LPCWSTR applicationId;
    bool taken;
};

// A router with a null application id takes MMS pushes that name the MMS application or none at
// all, but not those of the browser. Once a router names an application, a push without one no
// longer matches. Names compare without regard to case, both in the router's arguments and in the
// headers.
TEST_F(PushRouterTest, RouterTakesOnlyPushesOfItsTypeAndApplication)
{
    const LPCWSTR mms = PUSH_MMS_CONTENT_TYPE;
    // A hex escape swallows every hex digit that follows it, which is why some literals are split:
    // \x85 directly followed by the letter a would be read as one longer escape.
    const MatchCase cases[] = {
        {"MMS codes", "\xBE\xAF\x84", mms, nullptr, true},
        {"no application id", "\xBE", mms, nullptr, true},
        {"no application id, router asks for one", "\xBE", mms, PUSH_MMS_APPLICATION_ID, false},
        {"browser application", "\xBE\xAF\x82", mms, nullptr, false},
        {"browser application, its router", "\xBE\xAF\x82", mms, u"X-WAP-Application:WML.UA", true},
        {"application without a name here", "\xBE\xAF\x8F", mms, nullptr, false},
        {"other content type", "\xAE\xAF\x82", mms, nullptr, false},
        {"other content type, its router", "\xAE\xAF\x82", u"application/vnd.wap.sic", u"x-wap-application:wml.ua",
         true},
        {"content type as text", "APPLICATION/vnd.wap.mms-message\0\xAF\x84"s, mms, nullptr, true},
        {"general form with parameters", "\x06\xBE\x81\xEA\x85" "a\0\xAF\x84"s, mms, nullptr, true},
        {"general form, long code", "\x03\x02\x00\x3E\xAF\x84"s, mms, nullptr, true},
        {"application id as long integer", "\xBE\xAF\x01\x04", mms, nullptr, true},
        {"application id as text header", "\xBE" "X-Wap-Application-Id\0x-wap-application:wml.ua\0"s, mms, nullptr,
         false},
        {"other headers first", "\xBE\xB4\x03\x01\x02\x03" "X-Foo\0bar\0\x8D\x81\xAF\x82"s, mms, nullptr, false},
        {"field 0x2F of another code page", "\xBE\x7F\x02\xAF\x82", mms, nullptr, true},
    };
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row runs in both PDU forms, since the outcome must depend on the headers alone.
        for (bool connectionless : {true, false}) {
            std::string push = connectionless ? ConnectionlessPush(c.headers, "body")
                                              : ConnectionOrientedPush(c.headers, "body");
            std::string name = Submit(push);
            HPUSHROUTER router = Open(c.contentType, c.applicationId);
            std::optional<TakenPush> taken = TakePush(router);
            EXPECT_EQ(taken.has_value(), c.taken);
            if (taken) {
                EXPECT_EQ(taken->body, "body");
            }
            // What the router leaves stays in the spool for another.
            EXPECT_EQ(SpoolFiles(), c.taken ? std::vector<std::string>{} : std::vector<std::string>{name});
            // The router is closed and a push left behind is deleted, so the next round starts
            // with an empty spool. Removing a file that was already taken is no error.
            PushRouter_Close(router);
            fs::remove(SpoolFolder() + "/" + name);
        }
    }
}

// The other push lies between the two MMS ones. The MMS router has to step over it to reach "mms
// 2", and must leave it in place for the second router.
TEST_F(PushRouterTest, EachRouterGetsItsOwnPushes)
{
    const std::string si = ConnectionlessPush("\xAD\xAF\x82", "si");
    Submit(Test_WrapMmsPush("mms 1", 1));
    Submit(si);
    Submit(Test_WrapMmsPush("mms 2", 2));
    HPUSHROUTER mmsRouter = OpenMms();
    HPUSHROUTER siRouter = Open(u"text/vnd.wap.si", u"x-wap-application:wml.ua");

    EXPECT_EQ(TakePush(mmsRouter)->body, "mms 1");
    EXPECT_EQ(TakePush(mmsRouter)->body, "mms 2");
    EXPECT_FALSE(TakePush(mmsRouter));
    std::optional<TakenPush> taken = TakePush(siRouter);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->body, "si");
    EXPECT_FALSE(TakePush(siRouter));
}

TEST_F(PushRouterTest, MalformedAndOversizedFilesAreDiscarded)
{
    // The body alone has PUSH_MAX_BYTES bytes, so the headers around it take the push over the
    // limit.
    const std::string oversized = Test_WrapMmsPush(std::string(PUSH_MAX_BYTES, 'x'), 1);
    // The lengths in these entries disagree with the data on purpose of the case named beside
    // them. In the third, for example, the length says 5 but two octets follow.
    const std::string bad[] = {
        ""s,
        "\x2A\x06"s,                                        // no headers length
        "\x2A\x06\x05\xBE\xAF"s,                            // headers run past the end
        "\x2A\x06\x00" "body"s,                             // no Content-Type
        "\x2A\x06\x80\x80\x80\x80\x80\x01\xBE"s,            // six-octet uintvar
        "\x2A\x06\x05" "abcde"s,                            // text without its NUL
        "\x2A\x06\x03\xBE\xAF\x05"s,                        // value runs past the headers
        "\x2A\x06\x04\xBE\xB0" "ab" "body"s,                // header text without its NUL
        "\x2A\x06\x06\xBE" "X-a\0b" "body"s,                // application header value cut
        "\x2A\x06\x03\xBE\x00\x01"s,                        // NUL where a field name belongs
        "\x2A\x08\x01\xBE"s,                                // not a Push PDU type
        "\x09\x01\xBE"s,
        oversized,
    };
    int n = 0;
    for (const std::string &bytes : bad)
        WriteSpoolFile("00000000000" + std::to_string(n++) + ".push", bytes);
    // A link leads out of the spool: it goes, what it points at stays.
    const std::string outside = device.Root() + "/outside.push";
    // What the link points at is a well-formed MMS push, so being a link is the one reason to
    // refuse it. If it were followed, "outside" would be taken as well.
    std::ofstream(outside, std::ios::binary) << Test_WrapMmsPush("outside", 1);
    fs::create_symlink(outside, SpoolFolder() + "/000000000050.push");
    Submit(Test_WrapMmsPush("good", 1));

    HPUSHROUTER router = OpenMms();
    // A single take has to get past all the bad files to the good push instead of failing on the
    // first of them.
    std::optional<TakenPush> taken = TakePush(router);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->body, "good");
    EXPECT_FALSE(TakePush(router));
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(PushRouterTest, MessageEventFollowsArrivalsForTheRouter)
{
    HANDLE event = nullptr;
    HPUSHROUTER router = OpenMms(&event);
    // A timeout of 0 reads the state of the event without waiting.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    Submit(ConnectionlessPush("\xBE\xAF\x82", "browser"));
    // Waits longer than the 100 ms allowed for a matching push below, so a signal raised wrongly
    // for the browser's push has time to appear.
    EXPECT_EQ(WaitForSingleObject(event, 300), WAIT_TIMEOUT);

    Submit(Test_WrapMmsPush("mms", 1));
    // Waiting does not reset the event: it is found set again below, after the only matching push
    // has been taken. It is the take that finds nothing which resets it, so a client must take
    // pushes until none is left before it waits again.
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_OBJECT_0);
    ASSERT_TRUE(TakePush(router));
    // Taking until nothing is left leaves the event reset.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(TakePush(router));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // A router opened while a push of its own waits is told at once.
    Submit(Test_WrapMmsPush("waiting", 2));
    HANDLE second = nullptr;
    OpenMms(&second);
    // The push was there before this router, so no arrival will follow. The event must already be
    // set when the open call returns, or the client would wait for nothing.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
}

TEST_F(PushRouterTest, BadArgumentsAndHandles)
{
    HPUSHROUTER router = nullptr;
    HANDLE event = nullptr;
    // A null content type, one with parameters, an empty application id and a name one character
    // over the limit are all refused. Null and empty differ for the application id: null is
    // allowed and empty is not.
    EXPECT_EQ(PushRouter_Open(nullptr, nullptr, &router, &event), E_INVALIDARG);
    EXPECT_EQ(PushRouter_Open(u"text/plain; charset=x", nullptr, &router, &event), E_INVALIDARG);
    EXPECT_EQ(PushRouter_Open(PUSH_MMS_CONTENT_TYPE, u"", &router, &event), E_INVALIDARG);
    EXPECT_EQ(PushRouter_Open(std::u16string(PUSH_MAX_NAME_CHARS + 1, u'a').c_str(), nullptr, &router, &event),
              E_INVALIDARG);
    // A missing output pointer gives E_POINTER, apart from the E_INVALIDARG for bad names.
    EXPECT_EQ(PushRouter_Open(PUSH_MMS_CONTENT_TYPE, nullptr, nullptr, &event), E_POINTER);
    EXPECT_EQ(PushRouter_Open(PUSH_MMS_CONTENT_TYPE, nullptr, &router, nullptr), E_POINTER);

    // A push waits during the refused calls below, so the last check can show that none of them
    // used it up.
    Submit(Test_WrapMmsPush("kept", 1));
    router = OpenMms();
    PUSHMSG message = {};
    message.cbSize = 28;
    EXPECT_EQ(PushRouter_GetMessage(router, &message), E_INVALIDARG);
    EXPECT_EQ(PushRouter_GetMessage(router, nullptr), E_POINTER);
    EXPECT_EQ(PushRouter_FreeMessage(nullptr), E_POINTER);
    EXPECT_EQ(PushRouter_FreeMessage(&message), E_INVALIDARG);

    EXPECT_EQ(PushRouter_Close(router), S_OK);
    // The size is put right first, so that the closed handle is the only thing left to object to.
    message.cbSize = sizeof(message);
    EXPECT_EQ(PushRouter_GetMessage(router, &message), E_HANDLE);
    EXPECT_EQ(PushRouter_Close(router), E_HANDLE);
    // This address is valid memory but was never handed out as a router, so it must be recognised
    // as foreign.
    EXPECT_EQ(PushRouter_GetMessage(reinterpret_cast<HPUSHROUTER>(&message), &message), E_HANDLE);
    // Nothing above took the push.
    EXPECT_EQ(TakePush(OpenMms())->body, "kept");
}

// Gives nothing when the key or value is missing, is not a string or does not fit the buffer, but
// an empty string for a value that is present and empty. The test below relies on that difference.
// The key is closed before the result is checked, so each path releases it.
std::optional<std::u16string> ClientValue(const std::u16string &key, LPCWSTR name)
{
    HKEY handle = nullptr;
    std::u16string path = std::u16string(PUSH_CLIENTS_KEY) + u"\\" + key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR text[MAX_PATH] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    LONG err = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE *>(text), &size);
    RegCloseKey(handle);
    if (err != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    return std::u16string(text);
}

TEST_F(PushRouterTest, ClientsAreRecordedInTheDevice)
{
    const LPCWSTR mms = PUSH_MMS_CONTENT_TYPE;
    const std::u16string mmsKey = mms;
    // The key is named after the content type, followed by a space and the application id if there
    // is one.
    const std::u16string wmlKey = mmsKey + u" x-wap-application:wml.ua";
    EXPECT_EQ(PushRouter_RegisterClient(mms, nullptr, u"\\Windows\\corvane.exe"), S_OK);
    // A second registration for the same pair is refused and must not overwrite the first, whose
    // path is checked below.
    EXPECT_EQ(PushRouter_RegisterClient(mms, nullptr, u"\\Windows\\other.exe"), HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(PushRouter_RegisterClient(mms, u"x-wap-application:wml.ua", u"\\Windows\\browser.exe"), S_OK);
    EXPECT_EQ(ClientValue(mmsKey, u"Path"), u"\\Windows\\corvane.exe");
    EXPECT_EQ(ClientValue(mmsKey, u"ContentType"), mmsKey);
    // A null application id is recorded as an empty string; a missing value would not compare
    // equal here.
    EXPECT_EQ(ClientValue(mmsKey, u"ApplicationId"), u"");
    EXPECT_EQ(ClientValue(wmlKey, u"Path"), u"\\Windows\\browser.exe");
    EXPECT_EQ(ClientValue(wmlKey, u"ApplicationId"), u"x-wap-application:wml.ua");

    EXPECT_EQ(PushRouter_UnRegisterClient(mms, nullptr), S_OK);
    // The removed key's name is the beginning of the other one's, so only an exact match may be
    // deleted.
    EXPECT_FALSE(ClientValue(mmsKey, u"Path"));
    EXPECT_EQ(ClientValue(wmlKey, u"Path"), u"\\Windows\\browser.exe");
    EXPECT_EQ(PushRouter_UnRegisterClient(mms, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // Registering again after unregistering is what a listener does on start.
    EXPECT_EQ(PushRouter_RegisterClient(mms, nullptr, u"\\Windows\\corvane.exe"), S_OK);

    // A backslash separates registry keys and a space separates the two parts of the key name, so
    // neither may occur in the names themselves.
    EXPECT_EQ(PushRouter_RegisterClient(u"a\\b", nullptr, u"\\x.exe"), E_INVALIDARG);
    EXPECT_EQ(PushRouter_RegisterClient(mms, u"two words", u"\\x.exe"), E_INVALIDARG);
    EXPECT_EQ(PushRouter_RegisterClient(u"text/plain", nullptr, u""), E_INVALIDARG);
    // MAX_PATH characters leave no room for the terminator in a path buffer of that size.
    EXPECT_EQ(PushRouter_RegisterClient(u"text/plain", nullptr, std::u16string(MAX_PATH, u'a').c_str()),
              E_INVALIDARG);
    EXPECT_EQ(PushRouter_UnRegisterClient(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(PushRouterTest, WriterChecksAndNumbersWhatItSpools)
{
    std::string name;
    // Refused pushes must leave no file behind, as the empty spool below shows. A device folder
    // that does not exist is an error too and is not created.
    EXPECT_EQ(Test_SubmitPush(nullptr, "\x8C\x82\x98", &name), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(Test_SubmitPush(nullptr, Test_WrapMmsPush(std::string(PUSH_MAX_BYTES, 'x'), 1), &name),
              DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(Test_SubmitPush((device.Root() + "/missing").c_str(), Test_WrapMmsPush("x", 1), &name),
              DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});

    // Another device's spool, as the MMS centre reaches its devices.
    char other[] = "/tmp/tessaly-push-other-XXXXXX";
    ASSERT_TRUE(mkdtemp(other));
    EXPECT_EQ(Test_SubmitPush(other, Test_WrapMmsPush("elsewhere", 1), &name), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(fs::exists(std::string(other) + "/push/" + name));
    // The push went to the other device's folder, so a router on this one finds nothing.
    EXPECT_FALSE(TakePush(OpenMms()));
    fs::remove_all(other);

    // A lost counter never numbers a push below one that waits.
    EXPECT_EQ(Submit(Test_WrapMmsPush("first", 1)), "000000000001.push");
    // With the counter gone, the next number has to come from the files still waiting:
    // 000000000001 is there, so the new push gets 000000000002. Starting again at 1 would clash
    // with the waiting push.
    fs::remove(SpoolFolder() + "/.sequence");
    EXPECT_EQ(Submit(Test_WrapMmsPush("second", 1)), "000000000002.push");
    HPUSHROUTER router = OpenMms();
    EXPECT_EQ(TakePush(router)->body, "first");
    EXPECT_EQ(TakePush(router)->body, "second");
}

}  // namespace
