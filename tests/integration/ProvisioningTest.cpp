// Halvex's provisioning handler, loaded through COM from the seeded
// registry: the provider's slots called directly, then whole documents
// through the configuration manager, whose refusals must leave the registry
// exactly as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/cfgmgr.h"
#include "platform/comref.h"
#include "platform/windows.h"
#include "support/TestDevice.h"
#include "support/XmlLint.h"
#include "tools/common/Utf8.h"

namespace {

constexpr CLSID kProvisionerClass = {0x713EB0FC, 0x30CF, 0x46B5, {0x90, 0x8A, 0x2C, 0x4A, 0x26, 0x57, 0x28, 0x2C}};
// The top bit is clear in this status and the next, so SUCCEEDED would accept both. That is why
// the tests compare with S_OK or with the exact value.
constexpr HRESULT kNotHandled = 0x42006;
constexpr HRESULT kNotSupported = 0x42003;
// This one has the top bit set and is a real failure. The cast is needed because the number lies
// beyond the positive range of a signed 32-bit HRESULT.
constexpr HRESULT kDeleteLevel = static_cast<HRESULT>(0x86000011);
constexpr char16_t kMm1[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
// Profiles are keys below this one, while the name of the default profile is a value one level up,
// in kMm1.
constexpr char16_t kMmsc[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting";

// Copies byte by byte, which is right for ASCII only; text that may hold more goes through Widen
// instead.
std::u16string ProvWide(const std::string &ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Meant for traces and dumps: units beyond ASCII all turn into '?', so two names differing only
// there look the same.
std::string ProvNarrow(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// A registry value as the tests compare it: type and bytes.
struct StoredValue {
    // A value nobody has read yet counts as absent; ReadStored overwrites this with the result of
    // its last registry call.
    LONG error = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Asks twice, first without a buffer to learn the size and then for the bytes. The error of the
// step that failed is kept, so a missing key and a missing value both read as
// ERROR_FILE_NOT_FOUND.
StoredValue ReadStored(const std::u16string &key, const char16_t *name)
{
    StoredValue v;
    HKEY h = nullptr;
    v.error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h);
    if (v.error != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    v.error = RegQueryValueExW(h, name, nullptr, &v.type, nullptr, &size);
    if (v.error == ERROR_SUCCESS) {
        v.data.resize(size);
        v.error = RegQueryValueExW(h, name, nullptr, &v.type, v.data.data(), &size);
    }
    RegCloseKey(h);
    return v;
}

std::u16string StoredText(const std::u16string &key, const char16_t *name)
{
    StoredValue v = ReadStored(key, name);
    if (v.error != ERROR_SUCCESS || v.type != REG_SZ)
        return u"<none>";
    // The stored size includes the terminator: "Home" takes 10 bytes and gives 5 units. Returning
    // through c_str() cuts the text at the first zero and so drops it.
    std::u16string text(v.data.size() / 2, u'\0');
    std::memcpy(text.data(), v.data.data(), text.size() * 2);
    return text.c_str();
}

// Any failure to open counts as missing, not just an absent key.
bool KeyExists(const std::u16string &key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// Creates missing parents too and merely opens a key that exists. A failed assertion leaves this
// helper only, and the calling test goes on.
void MakeKey(const std::u16string &key)
{
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &h, nullptr));
    RegCloseKey(h);
}

// Every key and value below HKLM, in enumeration order, as text.
void DumpKey(HKEY key, const std::string &path, std::string *out)
{
    for (DWORD i = 0;; ++i) {
        WCHAR name[300];
        // Capacity on the way in, length on the way out: this and size must be set anew on each
        // pass, or a short entry would shrink the room for the next.
        DWORD chars = 300;
        // The bytes go into the dump raw, embedded zeros included, so a change in a value of
        // whatever type makes two dumps differ.
        BYTE data[4096];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &chars, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        *out += path + "|" + ProvNarrow(name) + "|" + std::to_string(type) + "|" +
                std::string(reinterpret_cast<char *>(data), size) + "\n";
    }
    // Subkeys follow the key's own values, depth first. A key's line is written before its
    // contents, so even an empty key leaves a trace in the dump.
    for (DWORD i = 0;; ++i) {
        WCHAR name[300];
        DWORD chars = 300;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY child = nullptr;
        // A key that cannot be opened is passed over, and the walk goes on with the next one.
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS)
            continue;
        *out += path + "\\" + ProvNarrow(name) + "\n";
        DumpKey(child, path + "\\" + ProvNarrow(name), out);
        RegCloseKey(child);
    }
}

// Two dumps are equal only if nothing that they show has changed, which is how the tests prove
// that a refusal left no trace. Other root keys are not covered.
std::string DumpMachine()
{
    std::string out;
    DumpKey(HKEY_LOCAL_MACHINE, "HKLM", &out);
    return out;
}

// COM is started and ended around each test. The interface references are locals of the test
// bodies, so they are released before TearDown calls CoUninitialize.
class Provisioning : public DeviceTest {
protected:
    // SUCCEEDED rather than S_OK, since S_FALSE only says that COM was already running on this
    // thread and still has to be balanced by CoUninitialize.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override { CoUninitialize(); }

    // A new provider has no characteristic open. On failure the reference comes back empty after a
    // recorded error, so callers assert it before use.
    static ComRef<IConfigServiceProvider> NewProvider()
    {
        ComRef<IConfigServiceProvider> provider;
        EXPECT_EQ(S_OK, CoCreateInstance(kProvisionerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IConfigServiceProvider,
                                         provider.OutVoid()));
        return provider;
    }

    // The root element of a parsed text, kept alive with its document.
    ComRef<IXMLDOMElement> Element(const std::u16string &xml)
    {
        ComRef<IXMLDOMDocument> doc;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                         doc.OutVoid()));
        VARIANT_BOOL done = VARIANT_FALSE;
        // Malformed text answers S_FALSE, so expecting S_OK covers it and done needs no check of
        // its own.
        EXPECT_EQ(S_OK, doc->loadXML(Bstr(xml), &done));
        ComRef<IXMLDOMElement> root;
        EXPECT_EQ(S_OK, doc->get_documentElement(root.Out()));
        return root;
    }

    // The value is passed as an argument, but the datatype reaches SetParm only as an attribute of
    // the element. The name and datatype are pasted in unescaped and must hold no markup.
    HRESULT Set(IConfigServiceProvider *p, const char16_t *name, const char16_t *value, const char16_t *datatype,
                DWORD flags = CFGFLAG_PROCESS)
    {
        std::u16string xml = u"<parm name=\"" + std::u16string(name) + u"\" datatype=\"" + datatype + u"\"/>";
        ComRef<IXMLDOMElement> parm = Element(xml);
        return p->SetParm(name, value, parm.Get(), nullptr, nullptr, flags);
    }

    // A parm-query's value and the datatype the provider gave it.
    HRESULT Query(IConfigServiceProvider *p, const char16_t *name, std::u16string *value, std::u16string *datatype,
                  DWORD flags = 0)
    {
        ComRef<IXMLDOMElement> parm = Element(u"<parm-query name=\"" + std::u16string(name) + u"\"/>");
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = p->QueryParm(name, &v, parm.Get(), nullptr, nullptr, flags);
        // The value is taken whatever hr says, because the provider can give one together with a
        // status other than S_OK. An integer is turned into decimal text; with other variant types
        // *value keeps what it had.
        if (v.vt == VT_BSTR)
            *value = v.bstrVal;
        else if (v.vt == VT_I4)
            *value = ProvWide(std::to_string(v.lVal));
        // Clearing frees the string, so it has to wait until the text has been copied.
        VariantClear(&v);
        VARIANT type;
        VariantInit(&type);
        // The provider's answer is written into the element itself. If the attribute is missing
        // the call does not return S_OK, and *datatype is left alone.
        if (parm->getAttribute(Bstr(u"datatype"), &type) == S_OK)
            *datatype = type.bstrVal;
        VariantClear(&type);
        return hr;
    }

    // The provider opened on the profile group and one profile.
    static void OpenProfile(IConfigServiceProvider *p, const char16_t *profile)
    {
        // Leaves the provider inside the profile, three levels down; EndCharacteristic leads back
        // to the group. A failure returns from this helper only, so the test meets it again in its
        // own checks.
        ASSERT_EQ(S_OK, p->BeginCharacteristic(u"VelmoraMMS"));
        ASSERT_EQ(S_OK, p->BeginCharacteristic(u"MMSCSetting"));
        ASSERT_EQ(S_OK, p->BeginCharacteristic(profile));
    }

    // DMProcessConfigXML's result and answer text in UTF-8. An accepted
    // document's answer goes back to the network, so it must be XML itself.
    static HRESULT Process(const std::u16string &document, std::string *answer)
    {
        LPWSTR text = nullptr;
        HRESULT hr = DMProcessConfigXML(document.c_str(), CFGFLAG_PROCESS, &text);
        *answer = text ? Narrow(text) : "<null>";
        // The answer belongs to the caller and is freed here once copied; LocalFree accepts null.
        LocalFree(text);
        // Only an accepted document is answered in XML. A refusal gives a plain sentence, which
        // the XML check would reject.
        if (hr == S_OK) {
            EXPECT_EQ("", XmlLintComplaints(*answer)) << *answer;
        }
        return hr;
    }
};

}  // namespace

// A default is chosen only if the group key was there beforehand and had no profile. If opening
// the profile is what creates the group, DefaultSetting stays absent although the profile itself
// is written.
TEST_F(Provisioning, FirstProfileBecomesTheDefaultOnlyUnderAnExistingEmptyGroup)
{
    for (bool groupExists : {true, false}) {
        SCOPED_TRACE(groupExists);
        // Both passes work on the same registry, so the group and the default are removed first.
        // The results are ignored, as either may be absent.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMmsc);
        HKEY mm1 = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMm1, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &mm1, nullptr));
        RegDeleteValueW(mm1, u"DefaultSetting");
        RegCloseKey(mm1);
        if (groupExists)
            MakeKey(kMmsc);
        // A new provider for each pass, so the levels opened in the pass before do not carry over.
        ComRef<IConfigServiceProvider> p = NewProvider();
        ASSERT_TRUE(p);
        OpenProfile(p.Get(), u"Home");
        EXPECT_EQ(S_OK, Set(p.Get(), u"MmscUri", u"http://mmsc/", u"string"));
        EXPECT_EQ(u"http://mmsc/", StoredText(std::u16string(kMmsc) + u"\\Home", u"MmscUri"));
        EXPECT_EQ(groupExists ? u"Home" : u"<none>", StoredText(kMm1, u"DefaultSetting"));
        // A second profile leaves the default alone.
        EXPECT_EQ(S_OK, p->EndCharacteristic());
        // The provider is back at the group by now, so Away opens beside Home. Without that step
        // it would be a third level, which is refused.
        EXPECT_EQ(S_OK, p->BeginCharacteristic(u"Away"));
        EXPECT_EQ(S_OK, Set(p.Get(), u"Wap2", u"1", u"integer"));
        EXPECT_EQ(groupExists ? u"Home" : u"<none>", StoredText(kMm1, u"DefaultSetting"));
    }
}

TEST_F(Provisioning, DatatypesAreWrittenAndQueriedBack)
{
    ComRef<IConfigServiceProvider> p = NewProvider();
    ASSERT_TRUE(p);
    OpenProfile(p.Get(), u"P");
    const std::u16string key = std::u16string(kMmsc) + u"\\P";
    // Each row gives what is written, the type and bytes expected in the registry, and what a
    // query returns. Datatype names match in any case and come back in lower case; a boolean comes
    // back as an integer, as both are stored as REG_DWORD. -2 is stored as FE FF FF FF, lowest
    // byte first. Of the five digits "0A1Bc" the unpaired last one is dropped, leaving 0A 1B.
    struct Case {
        const char16_t *datatype;
        const char16_t *value;
        DWORD type;
        std::vector<BYTE> bytes;
        const char16_t *queried;
        const char16_t *queriedType;
    } cases[] = {
        {u"BOOLEAN", u"1", REG_DWORD, {1, 0, 0, 0}, u"1", u"integer"},
        {u"integer", u"-2", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}, u"-2", u"integer"},
        {u"string", u"text", REG_SZ, {'t', 0, 'e', 0, 'x', 0, 't', 0, 0, 0}, u"text", u"string"},
        {u"binary", u"0a1b", REG_BINARY, {0x0A, 0x1B}, u"0a1b", u"binary"},
        {u"binary", u"0A1Bc", REG_BINARY, {0x0A, 0x1B}, u"0a1b", u"binary"},
        // One text ends its list with a second terminator.
        {u"MultipleString", u"ab", REG_MULTI_SZ, {'a', 0, 'b', 0, 0, 0, 0, 0}, u"ab", u"multiplestring"},
    };
    // All rows write the same value name, so each write must replace both the type and the bytes
    // of the row before.
    for (const Case &c : cases) {
        SCOPED_TRACE(ProvNarrow(std::u16string(c.datatype) + u"=" + c.value));
        ASSERT_EQ(S_OK, Set(p.Get(), u"V", c.value, c.datatype));
        StoredValue stored = ReadStored(key, u"V");
        EXPECT_EQ(c.type, stored.type);
        EXPECT_EQ(c.bytes, stored.data);
        std::u16string value, datatype;
        EXPECT_EQ(S_OK, Query(p.Get(), u"V", &value, &datatype));
        EXPECT_EQ(c.queried, value);
        EXPECT_EQ(c.queriedType, datatype);
    }

    // Unknown datatypes and text that is not hexadecimal write nothing.
    for (const char16_t *datatype : {u"float", u""}) {
        EXPECT_EQ(kNotHandled, Set(p.Get(), u"W", u"1", datatype));
        // The unhandled datatype decides the status even when metadata is asked for, which with a
        // known datatype would give kNotSupported.
        EXPECT_EQ(kNotHandled, Set(p.Get(), u"W", u"1", datatype, CFGFLAG_PROCESS | CFGFLAG_METADATA));
    }
    // Digits are judged here, not length: an odd count was accepted above, while a letter outside
    // the hexadecimal range refuses the whole text.
    EXPECT_EQ(kNotHandled, Set(p.Get(), u"W", u"zz", u"binary"));
    // W was tried only with refused input, so its absence shows that none of those calls wrote
    // anything.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadStored(key, u"W").error);
    std::u16string value, datatype;
    EXPECT_EQ(kNotHandled, Query(p.Get(), u"W", &value, &datatype));
}

// CFGFLAG_PROCESS decides whether a write happens, while CFGFLAG_METADATA affects the status. The
// checks build on one another: X is first absent, then 3, and has to stay 3.
TEST_F(Provisioning, FlagsGiveTheirStatuses)
{
    ComRef<IConfigServiceProvider> p = NewProvider();
    ASSERT_TRUE(p);
    ASSERT_EQ(S_OK, p->BeginCharacteristic(u"VelmoraMMS"));
    ComRef<IXMLDOMElement> parm = Element(u"<parm name=\"X\" datatype=\"integer\"/>");
    // Slot 8: metadata is not served, whether or not the write was done.
    EXPECT_EQ(kNotSupported, p->SetParm(u"X", u"3", parm.Get(), nullptr, nullptr, CFGFLAG_METADATA));
    // Without CFGFLAG_PROCESS nothing is stored, whatever the status.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadStored(kMm1, u"X").error);
    EXPECT_EQ(kNotSupported, p->SetParm(u"X", u"3", parm.Get(), nullptr, nullptr, CFGFLAG_PROCESS | CFGFLAG_METADATA));
    // With both flags the value is written although the call answers kNotSupported, so a caller
    // cannot take that status to mean that nothing changed.
    EXPECT_EQ(REG_DWORD, ReadStored(kMm1, u"X").type);
    // Flags of 0 answer S_OK without writing. The query further down proves it by still finding 3
    // and not 4.
    EXPECT_EQ(S_OK, p->SetParm(u"X", u"4", parm.Get(), nullptr, nullptr, 0));
    // Slot 9.
    EXPECT_EQ(kNotHandled, p->NoParm(u"X", parm.Get(), nullptr, nullptr, CFGFLAG_PROCESS | CFGFLAG_METADATA));
    // Unlike SetParm, NoParm answers kNotHandled once CFGFLAG_PROCESS is set, even with metadata;
    // the metadata status appears only when that flag is absent.
    EXPECT_EQ(kNotSupported, p->NoParm(u"X", parm.Get(), nullptr, nullptr, CFGFLAG_METADATA));
    EXPECT_EQ(S_OK, p->NoParm(u"X", parm.Get(), nullptr, nullptr, 0));
    // Slots 10 and 14.
    std::u16string value, datatype;
    EXPECT_EQ(kNotSupported, Query(p.Get(), u"X", &value, &datatype, CFGFLAG_METADATA));
    // The value is delivered in spite of the kNotSupported status.
    EXPECT_EQ(u"3", value);
    ComRef<IXMLDOMElement> query = Element(u"<characteristic-query type=\"VelmoraMMS\"/>");
    EXPECT_EQ(kNotSupported, p->QueryCharacteristic(u"VelmoraMMS", query.Get(), nullptr, nullptr, CFGFLAG_METADATA));
    // The fixed slots.
    DWORD capabilities = 7;
    // The variable starts at 7 so that the 0 is known to come from the provider.
    EXPECT_EQ(S_OK, p->GetCapabilities(&capabilities));
    EXPECT_EQ(0u, capabilities);
    EXPECT_EQ(E_UNEXPECTED, p->Rollback());
    // A pointer that is not null but must never be followed: it shows that the provider itself
    // sets the result to null.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(S_OK, p->GetResultText(&text));
    EXPECT_EQ(nullptr, text);
}

// Moves one provider through the levels and tries the same deletion at each: outside everything,
// in VelmoraMMS, in the profile and in the group. Only the group accepts it; the other three
// answer kDeleteLevel.
TEST_F(Provisioning, CharacteristicsAreDeletedAndQueriedAtTheirLevels)
{
    // The key and the default are laid down directly in the registry, so the test does not depend
    // on the provider's own way of creating profiles.
    MakeKey(std::u16string(kMmsc) + u"\\Only");
    HKEY mm1 = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMm1, 0, KEY_ALL_ACCESS, &mm1));
    const char16_t only[] = u"Only";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(mm1, u"DefaultSetting", 0, REG_SZ, reinterpret_cast<const BYTE *>(only),
                                            sizeof only));
    RegCloseKey(mm1);

    ComRef<IConfigServiceProvider> p = NewProvider();
    ASSERT_TRUE(p);
    EXPECT_EQ(kDeleteLevel, p->DeleteCharacteristic(u"Only"));
    ASSERT_EQ(S_OK, p->BeginCharacteristic(u"VelmoraMMS"));
    EXPECT_EQ(kDeleteLevel, p->DeleteCharacteristic(u"Only"));

    // A missing characteristic: its status and nothing added.
    ComRef<IXMLDOMElement> query = Element(u"<characteristic-query type=\"Nowhere\"/>");
    // The provider is now inside VelmoraMMS, so names are looked up among its children.
    EXPECT_EQ(kNotHandled, p->QueryCharacteristic(u"Nowhere", query.Get(), nullptr, nullptr, 0));
    Bstr xml;
    ASSERT_EQ(S_OK, query->get_xml(xml.Out()));
    EXPECT_EQ(u"<characteristic-query type=\"Nowhere\"/>", xml.Text());

    // The group lists its profile as a characteristic.
    ComRef<IXMLDOMElement> group = Element(u"<characteristic-query type=\"MMSCSetting\"/>");
    // The lower-case name finds the group, so case does not matter. The element keeps its own
    // spelling, since the provider only adds children to it.
    EXPECT_EQ(S_OK, p->QueryCharacteristic(u"mmscsetting", group.Get(), nullptr, nullptr, 0));
    ASSERT_EQ(S_OK, group->get_xml(xml.Out()));
    EXPECT_EQ(u"<characteristic-query type=\"MMSCSetting\"><characteristic type=\"Only\"/></characteristic-query>",
              xml.Text());

    ASSERT_EQ(S_OK, p->BeginCharacteristic(u"MMSCSetting"));
    ASSERT_EQ(S_OK, p->BeginCharacteristic(u"Only"));
    EXPECT_EQ(kDeleteLevel, p->DeleteCharacteristic(u"Only"));
    // The profile has to be closed first, because deletion works from the group that holds it.
    ASSERT_EQ(S_OK, p->EndCharacteristic());
    // Deleting the only profile, the default, leaves the default empty.
    EXPECT_EQ(S_OK, p->DeleteCharacteristic(u"only"));
    EXPECT_FALSE(KeyExists(std::u16string(kMmsc) + u"\\Only"));
    EXPECT_EQ(u"", StoredText(kMm1, u"DefaultSetting"));
}

// A characteristic's type becomes a registry key name, so one that reads as a path could touch
// keys outside its level. The same names are tried on deleting, querying and opening.
TEST_F(Provisioning, NamesThatWouldReachOtherKeysAreRefused)
{
    // A neighbour under the same group, there to show at the end that the refused deletions spared
    // it.
    MakeKey(std::u16string(kMmsc) + u"\\Keep");
    ComRef<IConfigServiceProvider> p = NewProvider();
    ASSERT_TRUE(p);
    ASSERT_EQ(S_OK, p->BeginCharacteristic(u"VelmoraMMS"));
    // The top characteristic opened again inside itself.
    EXPECT_EQ(kNotHandled, p->BeginCharacteristic(u"VelmoraMMS"));
    ASSERT_EQ(S_OK, p->BeginCharacteristic(u"MMSCSetting"));
    std::string before = DumpMachine();
    // An empty name, two with the registry's path separator, one of 256 characters where a key
    // name may have 255, and one with a control character.
    const std::u16string refused[] = {u"", u"a\\b", u"..\\..", std::u16string(256, u'x'), u"tab\there"};
    for (const std::u16string &type : refused) {
        SCOPED_TRACE(ProvNarrow(type));
        EXPECT_EQ(kNotHandled, p->DeleteCharacteristic(type.c_str()));
        // The element's type is a plain x because the name under test is passed as an argument,
        // and not each of these names could stand in the XML unchanged.
        ComRef<IXMLDOMElement> query = Element(u"<characteristic-query type=\"x\"/>");
        EXPECT_EQ(kNotHandled, p->QueryCharacteristic(type.c_str(), query.Get(), nullptr, nullptr, 0));
        // Opening comes last in the loop: if it succeeded it would change the level and with it
        // the meaning of the calls after it.
        EXPECT_EQ(kNotHandled, p->BeginCharacteristic(type.c_str()));
    }
    // 255 characters is still a name.
    EXPECT_EQ(S_OK, p->BeginCharacteristic(std::u16string(255, u'y').c_str()));
    // No third level: refused, and the level stays that of the profile.
    EXPECT_EQ(kNotHandled, p->BeginCharacteristic(u"Deeper"));
    // Writing after the refused third level shows where the provider stands: the value must land
    // in the profile with the long name.
    EXPECT_EQ(S_OK, Set(p.Get(), u"Name", u"n", u"string"));
    EXPECT_EQ(u"n", StoredText(std::u16string(kMmsc) + u"\\" + std::u16string(255, u'y'), u"Name"));
    EXPECT_FALSE(KeyExists(std::u16string(kMmsc) + u"\\" + std::u16string(255, u'y') + u"\\Deeper"));
    EXPECT_TRUE(KeyExists(std::u16string(kMmsc) + u"\\Keep"));
    // Keep was already in the registry before the refused calls, so finding it afterwards means
    // that it survived them.
    EXPECT_NE(std::string::npos, before.find("MMSCSetting\\Keep"));
}

TEST_F(Provisioning, DocumentIsAppliedAndItsQueriesAnswered)
{
    MakeKey(kMmsc);
    // Queries stand after the parms they ask for, so they have to see what the document itself
    // wrote. The characteristic-query follows the closed profile and is answered at group level;
    // the query for EnableDebug comes after the group is closed, so it also checks that the
    // provider returned to the outer level.
    const std::u16string document =
        u"<wap-provisioningdoc version=\"1.0\">"
        u"<characteristic type=\"VelmoraMMS\">"
        u"<parm name=\"DefaultSetting\" value=\"Local\" datatype=\"string\"/>"
        u"<parm name=\"EnableDebug\" value=\"1\" datatype=\"integer\"/>"
        u"<characteristic type=\"MMSCSetting\">"
        u"<characteristic type=\"Local\">"
        u"<parm name=\"MmscUri\" value=\"http://127.0.0.1:8002/mms\" datatype=\"string\"/>"
        u"<parm-query name=\"MmscUri\"/>"
        u"</characteristic>"
        u"<characteristic-query type=\"Local\"/>"
        u"</characteristic>"
        u"<parm-query name=\"EnableDebug\"/>"
        u"</characteristic>"
        u"</wap-provisioningdoc>";
    std::string answer;
    ASSERT_EQ(S_OK, Process(document, &answer)) << answer;
    EXPECT_EQ(u"Local", StoredText(kMm1, u"DefaultSetting"));
    EXPECT_EQ(u"http://127.0.0.1:8002/mms", StoredText(std::u16string(kMmsc) + u"\\Local", u"MmscUri"));
    // The answer repeats the query element and adds datatype and value to it, in that order.
    EXPECT_NE(std::string::npos,
              answer.find("<parm-query name=\"MmscUri\" datatype=\"string\" value=\"http://127.0.0.1:8002/mms\"/>"))
        << answer;
    EXPECT_NE(std::string::npos,
              answer.find("<characteristic-query type=\"Local\"><parm name=\"MmscUri\" datatype=\"string\" "
                          "value=\"http://127.0.0.1:8002/mms\"/></characteristic-query>"))
        << answer;
    EXPECT_NE(std::string::npos, answer.find("<parm-query name=\"EnableDebug\" datatype=\"integer\" value=\"1\"/>"))
        << answer;

    // The caller's argument errors.
    LPWSTR text = reinterpret_cast<LPWSTR>(1);
    // Metadata without CFGFLAG_PROCESS is an argument error. The out pointer starts non-null to
    // show that the call clears it even then.
    EXPECT_EQ(E_INVALIDARG, DMProcessConfigXML(document.c_str(), CFGFLAG_METADATA, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(E_INVALIDARG, DMProcessConfigXML(document.c_str(), CFGFLAG_PROCESS, nullptr));
}

// A document is applied whole or not at all. Each case has one fault, and the registry is compared
// before and after, including cases where the fault comes only after a valid write.
TEST_F(Provisioning, RefusedDocumentsWriteNothing)
{
    MakeKey(kMmsc);
    // Puts a valid parm ahead of the part under test, so a provider that refuses that part has
    // already written First, and this write must be undone.
    auto wrap = [](const std::u16string &inside) {
        return u"<wap-provisioningdoc><characteristic type=\"VelmoraMMS\">"
               u"<parm name=\"First\" value=\"1\" datatype=\"integer\"/>" +
               inside + u"</characteristic></wap-provisioningdoc>";
    };
    std::u16string deep = u"<wap-provisioningdoc>";
    // Eight characteristics plus the root make nine levels, one more than allowed. The provider
    // would refuse the repeated type as well, but the expected status shows that the depth check
    // comes first.
    for (int i = 0; i < 8; ++i)
        deep += u"<characteristic type=\"VelmoraMMS\">";
    for (int i = 0; i < 8; ++i)
        deep += u"</characteristic>";
    deep += u"</wap-provisioningdoc>";
    // The status tells who refused: CFGMGR_E_DOCUMENT for the document's form,
    // CFGMGR_E_NO_PROVIDER for an unknown top characteristic, CFGMGR_E_PROVIDER_STATUS when a
    // provider answers something other than S_OK that is not a failure code, such as 0x42006. A
    // real failure code is passed on unchanged. The reason is only a part of the expected
    // explanation.
    struct Case {
        std::u16string document;
        HRESULT status;
        const char *reason;
    } cases[] = {
        {wrap(u"<!--" + std::u16string(70000, u'x') + u"-->"), CFGMGR_E_DOCUMENT, "over 65536"},
        {u"<wap-provisioningdoc>\n<characteristic type=\"VelmoraMMS\">\n</wap-provisioningdoc>", CFGMGR_E_DOCUMENT,
         "line 3"},
        {deep, CFGMGR_E_DOCUMENT, "nested more than 8"},
        {u"<!DOCTYPE wap-provisioningdoc [<!ENTITY e \"1\">]>" + wrap(u"<parm name=\"E\" value=\"&e;\" "
                                                                       u"datatype=\"integer\"/>"),
         CFGMGR_E_DOCUMENT, "DOCTYPE"},
        // Empty brackets declare nothing, but the grammar has no use for them either.
        {u"<!DOCTYPE wap-provisioningdoc []>" + wrap(u""), CFGMGR_E_DOCUMENT, "document: DOCTYPE with an internal subset"},
        {u"<?xml version=\"1.0\"?>\n<!-- > -->\n<!DOCTYPE wap-provisioningdoc\n[\n]>" + wrap(u""), CFGMGR_E_DOCUMENT,
         "DOCTYPE with an internal subset"},
        {wrap(u"<script/>"), CFGMGR_E_DOCUMENT, "characteristic(VelmoraMMS)/script: element outside"},
        {wrap(u"<parm name=\"A\" value=\"1\" datatype=\"integer\" extra=\"1\"/>"), CFGMGR_E_DOCUMENT,
         "attribute extra"},
        {wrap(u"<parm value=\"1\" datatype=\"integer\"/>"), CFGMGR_E_DOCUMENT, "parm without name"},
        {wrap(u"<parm name=\"A\" value=\"1\"/>"), CFGMGR_E_DOCUMENT, "parm(A): parm without datatype"},
        {wrap(u"text"), CFGMGR_E_DOCUMENT, "text outside"},
        {u"<other/>", CFGMGR_E_DOCUMENT, "root element"},
        {u"<wap-provisioningdoc><characteristic type=\"Unknown\"/></wap-provisioningdoc>", CFGMGR_E_NO_PROVIDER,
         "characteristic(Unknown): no provider"},
        {u"<wap-provisioningdoc><characteristic type=\"VelmoraMMS\\..\"/></wap-provisioningdoc>",
         CFGMGR_E_NO_PROVIDER, "no provider"},
        // Refused by the provider after a good parm was written.
        {wrap(u"<parm name=\"Second\" value=\"1\" datatype=\"float\"/>"), CFGMGR_E_PROVIDER_STATUS,
         "parm(Second): SetParm answered (0x00042006)"},
        {wrap(u"<characteristic type=\"MMSCSetting\"><characteristic type=\"P\"><characteristic type=\"Third\">"
              u"<parm name=\"N\" value=\"1\" datatype=\"integer\"/></characteristic></characteristic>"
              u"</characteristic>"),
         CFGMGR_E_PROVIDER_STATUS, "characteristic(Third): BeginCharacteristic answered (0x00042006)"},
        {wrap(u"<characteristic type=\"VelmoraMMS\"/>"), CFGMGR_E_PROVIDER_STATUS, "BeginCharacteristic answered"},
        {wrap(u"<characteristic type=\"MMSCSetting\"><nocharacteristic type=\"\"/></characteristic>"),
         CFGMGR_E_PROVIDER_STATUS, "nocharacteristic(): DeleteCharacteristic answered (0x00042006)"},
        {wrap(u"<characteristic type=\"MMSCSetting\"><characteristic type=\"a\\b\"/></characteristic>"),
         CFGMGR_E_PROVIDER_STATUS, "BeginCharacteristic answered"},
        {wrap(u"<characteristic type=\"MMSCSetting\"><characteristic type=\"" + std::u16string(256, u'n') +
              u"\"/></characteristic>"),
         CFGMGR_E_PROVIDER_STATUS, "BeginCharacteristic answered"},
        // The provider's own failure is returned as it gave it.
        {wrap(u"<nocharacteristic type=\"MMSCSetting\"/>"), kDeleteLevel, "DeleteCharacteristic answered (0x86000011)"},
        {wrap(u"<parm-query name=\"Missing\"/>"), CFGMGR_E_PROVIDER_STATUS, "QueryParm answered (0x00042006)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // Taken anew for each case, so a leftover is blamed on the document that caused it.
        std::string before = DumpMachine();
        std::string answer;
        EXPECT_EQ(c.status, Process(c.document, &answer));
        EXPECT_NE(std::string::npos, answer.find(c.reason)) << answer;
        // The explanation must fit on one line, even for documents that have line breaks
        // themselves.
        EXPECT_EQ(std::string::npos, answer.find('\n')) << answer;
        EXPECT_EQ(before, DumpMachine());
    }
    // The same document without its fault is applied, a DOCTYPE without
    // brackets included.
    std::string answer;
    EXPECT_EQ(S_OK, Process(u"<!DOCTYPE wap-provisioningdoc>" + wrap(u""), &answer)) << answer;
    // First appears only now, which shows that the shared wrapping is acceptable and that the
    // refusals above came from the inserted parts.
    EXPECT_EQ(REG_DWORD, ReadStored(kMm1, u"First").type);
}

// Stores text directly in the registry, has it answered in two ways, by parm-query and by
// characteristic-query, and parses the answer again to compare what a reader would get.
TEST_F(Provisioning, AnswersCarryAnyStoredTextAsXml)
{
    const std::u16string profile = std::u16string(kMmsc) + u"\\Odd";
    MakeKey(profile);
    // Stored by other means than a document: markup, line ends and text
    // beyond ASCII come back as they are; what XML cannot hold at all comes
    // back as U+FFFD, the stored value left untouched.
    const struct {
        const char16_t *name;
        // Held as a string object because the lone surrogate has to be added as a number; an
        // escape for it is not valid in a literal. The control case is split into two literals,
        // since \x would otherwise take the following b as another hexadecimal digit.
        std::u16string stored;
        // Differs from stored only where XML has no way to write the character; each such unit
        // becomes one U+FFFD.
        std::u16string answered;
    } values[] = {
        {u"Markup", u"a<b & \"c\" 'd'>", u"a<b & \"c\" 'd'>"},
        {u"Lines", u"one\ttwo\nthree\r", u"one\ttwo\nthree\r"},
        {u"Beyond", u"\u00e9\u20ac\U0001F600", u"\u00e9\u20ac\U0001F600"},
        {u"Control", u"a\x01" u"b\x1f", u"a\uFFFDb\uFFFD"},
        {u"NonCharacter", u"a\uFFFFb\uFFFE", u"a\uFFFDb\uFFFD"},
        {u"Lone", std::u16string(u"a") + char16_t(0xD800) + u"b", u"a\uFFFDb"},
    };
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, profile.c_str(), 0, KEY_ALL_ACCESS, &key));
    std::u16string queries;
    for (const auto &v : values) {
        // The size is in bytes and includes the terminator: the three units of Lone take 8 bytes.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, v.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(v.stored.c_str()),
                                                DWORD((v.stored.size() + 1) * sizeof(char16_t))));
        queries += u"<parm-query name=\"" + std::u16string(v.name) + u"\"/>";
    }
    RegCloseKey(key);

    std::string answer;
    // The queries run inside the profile and the characteristic-query after it is closed, so both
    // read the same stored values. Process also checks that this answer is well-formed.
    ASSERT_EQ(S_OK, Process(u"<wap-provisioningdoc><characteristic type=\"VelmoraMMS\">"
                            u"<characteristic type=\"MMSCSetting\"><characteristic type=\"Odd\">" +
                                queries +
                                u"</characteristic><characteristic-query type=\"Odd\"/></characteristic>"
                                u"</characteristic></wap-provisioningdoc>",
                            &answer));
    // Both the queried parms and those the characteristic query listed.
    ComRef<IXMLDOMElement> root = Element(Widen(answer));
    ASSERT_TRUE(root);
    // Parsing turns a raw tab or line end in an attribute into a space, so the Lines row passes
    // only if the answer holds these as character references.
    for (const char16_t *path : {u"//parm-query", u"//characteristic-query/parm"}) {
        SCOPED_TRACE(ProvNarrow(path));
        // Keyed by name, so the order in which the answer lists the values does not matter.
        std::map<std::u16string, std::u16string> answered;
        ComRef<IXMLDOMNodeList> parms;
        ASSERT_EQ(S_OK, root->selectNodes(Bstr(path), parms.Out()));
        LONG count = 0;
        ASSERT_EQ(S_OK, parms->get_length(&count));
        for (LONG i = 0; i < count; ++i) {
            ComRef<IXMLDOMNode> node;
            ASSERT_EQ(S_OK, parms->get_item(i, node.Out()));
            ComRef<IXMLDOMElement> parm = node.As<IXMLDOMElement>(IID_IXMLDOMElement);
            VARIANT name, value;
            VariantInit(&name);
            VariantInit(&value);
            ASSERT_EQ(S_OK, parm->getAttribute(Bstr(u"name"), &name));
            ASSERT_EQ(S_OK, parm->getAttribute(Bstr(u"value"), &value));
            // Built with the BSTR's own length, so the text would not be cut short at an embedded
            // zero.
            answered[name.bstrVal] = std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
            VariantClear(&name);
            VariantClear(&value);
        }
        // Has to be fatal and come first: looking up a missing name in the map would insert an
        // empty entry instead of reporting it.
        ASSERT_EQ(std::size(values), answered.size());
        for (const auto &v : values)
            EXPECT_EQ(v.answered, answered[v.name]) << ProvNarrow(v.name);
    }
    // The replacement happens in the answer only; reading must not write U+FFFD back to the
    // registry.
    EXPECT_EQ(u"a\x01" u"b\x1f", StoredText(profile, u"Control"));
}
