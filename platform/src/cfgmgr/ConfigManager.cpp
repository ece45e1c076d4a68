// DMProcessConfigXML: the document is parsed and checked whole, then walked
// through its providers inside one registry batch.
#include <cstring>
#include <string>
#include <vector>

#include "cfgmgr/Grammar.h"
#include "cfgmgr/Refusal.h"
#include "internal/ComServer.h"
#include "internal/Utf.h"
#include "platform/cfgmgr.h"
#include "platform/comref.h"
#include "platform/format.h"
#include "platform/heap.h"
#include "platform/registry.h"
#include "xmldom/Node.h"
#include "xmldom/Tree.h"

namespace plat::cfgmgr {

namespace {

constexpr char16_t kProviderKey[] = u"\\Platform\\Provisioning\\";
// A registry key name is at most this long.
constexpr size_t kMaxKeyName = 255;

// RefCounted takes this function as a template argument, so every Callback shares the one
// ServerLife, built on the first call.
ServerLife &CallbackLife()
{
    static ServerLife life;
    return life;
}

class Callback final : public RefCounted<CallbackLife, IConfigManagerCallback> {
protected:
    // Both interface ids yield the same pointer, as COM identity requires; null means the
    // interface is not supported.
    void *Find(REFIID iid) override
    {
        if (iid == IID_IUnknown || iid == IID_IConfigManagerCallback)
            return static_cast<IConfigManagerCallback *>(this);
        return nullptr;
    }
};

std::u16string Wide(const std::string &utf8)
{
    return FromUtf8(utf8);
}

// A type names a key below "\Platform\Provisioning", so it must be one
// plain key name.
bool IsKeyName(const std::u16string &name)
{
    // An empty name would open the provisioning key itself, and a backslash would reach a key
    // deeper down, so both are refused before the path is built.
    if (name.empty() || name.size() > kMaxKeyName)
        return false;
    for (char16_t c : name) {
        if (c == u'\\' || c < 0x20)
            return false;
    }
    return true;
}

// The class registered for a top-level type, or GUID_NULL.
CLSID ProviderOf(const std::u16string &type)
{
    // Stays GUID_NULL on each early return, which MakeProviders reports as a type without a
    // provider.
    CLSID clsid = GUID_NULL;
    if (!IsKeyName(type))
        return clsid;
    std::u16string path = std::u16string(kProviderKey) + type;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return clsid;
    WCHAR text[64] = {};
    // One WCHAR is held back from the size: of the 128 zeroed bytes at most 126 are filled, so the
    // text ends in a null even if the stored value has none. A longer value makes the query fail
    // and counts as unregistered.
    DWORD size = sizeof(text) - sizeof(WCHAR);
    DWORD valueType = REG_NONE;
    LONG e = RegQueryValueExW(key, nullptr, nullptr, &valueType, reinterpret_cast<BYTE *>(text), &size);
    RegCloseKey(key);
    // A failed conversion may have touched clsid, so it is reset; a value that is not REG_SZ is
    // never converted.
    if (e == ERROR_SUCCESS && valueType == REG_SZ && FAILED(CLSIDFromString(text, &clsid)))
        clsid = GUID_NULL;
    return clsid;
}

// Drives one provider through one top-level element, turning each node into a provider call in
// document order. A Refusal with empty text means success, and the first one with text ends the
// walk. Tree and provider are borrowed, so both must outlive the Walk.
class Walk {
public:
    Walk(const xmldom::TreeRef &tree, IConfigServiceProvider *provider) : m_tree(tree), m_provider(provider) {}

    Refusal Top(xmlNodePtr element)
    {
        if (KindOf(element) == Kind::CharacteristicQuery)
            return QueryCharacteristic(element);
        return Characteristic(element);
    }

private:
    Refusal Check(xmlNodePtr element, const char *call, HRESULT hr)
    {
        // Only S_OK passes. Another success code such as S_FALSE is refused too, and its status is
        // mapped to a failure in DMProcessConfigXML.
        if (hr == S_OK)
            return {};
        return Refuse(PathOf(element), std::string(call) + " answered", hr);
    }

    // Wraps a tree node as the DOM element the provider calls take. An empty reference means
    // failure, which callers report as E_OUTOFMEMORY whatever the cause.
    ComRef<IXMLDOMElement> ElementOf(xmlNodePtr raw)
    {
        ComRef<IXMLDOMNode> node;
        if (FAILED(xmldom::NewNode(m_tree, raw, node.Out())))
            return ComRef<IXMLDOMElement>();
        return node.As<IXMLDOMElement>(IID_IXMLDOMElement);
    }

    // Recurses through Child, so nested characteristics reach the provider as nested begin and end
    // calls: A holding B gives Begin A, Begin B, End B, End A. After a refusal the open levels get
    // no EndCharacteristic; EndSession in ApplyTop is then the provider's only closing call.
    Refusal Characteristic(xmlNodePtr element)
    {
        std::u16string type = Wide(Attribute(element, "type"));
        Refusal refusal = Check(element, "BeginCharacteristic", m_provider->BeginCharacteristic(type.c_str()));
        if (!refusal.text.empty())
            return refusal;
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            refusal = Child(child);
            if (!refusal.text.empty())
                return refusal;
        }
        return Check(element, "EndCharacteristic", m_provider->EndCharacteristic());
    }

    Refusal Child(xmlNodePtr child)
    {
        switch (KindOf(child)) {
        case Kind::Characteristic:
            return Characteristic(child);
        case Kind::CharacteristicQuery:
            return QueryCharacteristic(child);
        case Kind::NoCharacteristic: {
            std::u16string type = Wide(Attribute(child, "type"));
            return Check(child, "DeleteCharacteristic", m_provider->DeleteCharacteristic(type.c_str()));
        }
        case Kind::Parm:
            return SetParm(child);
        case Kind::ParmQuery:
            return QueryParm(child);
        default:
            // CheckDocument has already refused such elements in the document as parsed.
            return Refuse(PathOf(child), "element outside the grammar", CFGMGR_E_DOCUMENT);
        }
    }

    Refusal SetParm(xmlNodePtr raw)
    {
        std::u16string name = Wide(Attribute(raw, "name"));
        std::u16string value = Wide(Attribute(raw, "value"));
        ComRef<IXMLDOMElement> element = ElementOf(raw);
        if (!element)
            return Refuse(PathOf(raw), "no element object", E_OUTOFMEMORY);
        return Check(raw, "SetParm",
                     m_provider->SetParm(name.c_str(), value.c_str(), element.Get(), nullptr, nullptr,
                                         CFGFLAG_PROCESS));
    }

    Refusal QueryParm(xmlNodePtr raw)
    {
        std::u16string name = Wide(Attribute(raw, "name"));
        ComRef<IXMLDOMElement> element = ElementOf(raw);
        if (!element)
            return Refuse(PathOf(raw), "no element object", E_OUTOFMEMORY);
        VARIANT value;
        // Initialised before the call so that VariantClear is valid on every path, including a
        // provider that fails without touching the value.
        VariantInit(&value);
        HRESULT hr = m_provider->QueryParm(name.c_str(), &value, element.Get(), nullptr, nullptr, 0);
        Refusal refusal = Check(raw, "QueryParm", hr);
        if (refusal.text.empty())
            refusal = PutValue(raw, element.Get(), value);
        VariantClear(&value);
        return refusal;
    }

    // Writes the queried value into the element's "value" attribute, which is how it reaches the
    // answer. VT_I4 becomes decimal text, a string is copied by its stored length, and VT_EMPTY or
    // a null BSTR gives an empty attribute. Other types are refused.
    Refusal PutValue(xmlNodePtr raw, IXMLDOMElement *element, const VARIANT &value)
    {
        std::u16string text;
        if (value.vt == VT_I4) {
            // The longest result, "-2147483648", needs 12 units with its null.
            WCHAR number[16];
            wsprintfW(number, u"%d", static_cast<int>(value.lVal));
            text = number;
        } else if (value.vt == VT_BSTR) {
            text = value.bstrVal ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : u"";
        } else if (value.vt != VT_EMPTY) {
            return Refuse(PathOf(raw), "QueryParm gave a value of another type", E_UNEXPECTED);
        }
        VARIANT attribute;
        VariantInit(&attribute);
        attribute.vt = VT_BSTR;
        attribute.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        Bstr name(u"value");
        // The BSTR stays owned here, and VariantClear frees it whether or not the attribute was
        // set. A null bstrVal means the allocation failed, even for empty text.
        HRESULT hr = attribute.bstrVal ? element->setAttribute(name, attribute) : E_OUTOFMEMORY;
        VariantClear(&attribute);
        return hr == S_OK ? Refusal{} : Refuse(PathOf(raw), "value not set", hr);
    }

    Refusal QueryCharacteristic(xmlNodePtr raw)
    {
        std::u16string type = Wide(Attribute(raw, "type"));
        ComRef<IXMLDOMElement> element = ElementOf(raw);
        if (!element)
            return Refuse(PathOf(raw), "no element object", E_OUTOFMEMORY);
        return Check(raw, "QueryCharacteristic",
                     m_provider->QueryCharacteristic(type.c_str(), element.Get(), nullptr, nullptr, 0));
    }

    const xmldom::TreeRef &m_tree;
    IConfigServiceProvider *m_provider;
};

// One provider for one top-level element: the session brackets its walk,
// however that ends.
Refusal ApplyTop(const xmldom::TreeRef &tree, xmlNodePtr element, IConfigServiceProvider *provider)
{
    // Held until this function returns, so it is still alive during EndSession.
    ComRef<IConfigManagerCallback> callback(new Callback);
    HRESULT hr = provider->BeginSession(callback.Get());
    Refusal refusal =
        hr == S_OK ? Walk(tree, provider).Top(element) : Refuse(PathOf(element), "BeginSession answered", hr);
    // Called even when BeginSession was refused. Its own status counts only if nothing failed
    // earlier, so the first cause is the one reported.
    HRESULT ended = provider->EndSession();
    if (refusal.text.empty() && ended != S_OK)
        refusal = Refuse(PathOf(element), "EndSession answered", ended);
    return refusal;
}

struct TopElement {
    xmlNodePtr element;
    ComRef<IConfigServiceProvider> provider;
};

// Every top-level type must have its provider before the walk starts. They
// are made before the registry batch, so that a provider's module loading
// never waits on it.
Refusal MakeProviders(xmlNodePtr root, std::vector<TopElement> *tops)
{
    for (xmlNodePtr child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        CLSID clsid = ProviderOf(Wide(Attribute(child, "type")));
        if (clsid == GUID_NULL)
            return Refuse(PathOf(child), "no provider registered for the type", CFGMGR_E_NO_PROVIDER);
        // Each top-level element makes its own CoCreateInstance call, even when two share a type.
        // The vector keeps document order, which Apply follows.
        TopElement top{child, {}};
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IConfigServiceProvider,
                                      top.provider.OutVoid());
        if (FAILED(hr))
            return Refuse(PathOf(child), "provider not created", hr);
        tops->push_back(std::move(top));
    }
    return {};
}

// All or nothing: the elements share one registry batch, and the first refusal stops the loop and
// ends the batch without committing. With three elements and a refusal in the second, the third is
// not started and the first one's registry writes in the batch are dropped too.
Refusal Apply(const xmldom::TreeRef &tree)
{
    xmlNodePtr root = xmlDocGetRootElement(tree->Doc());
    std::vector<TopElement> tops;
    Refusal refusal = MakeProviders(root, &tops);
    if (!refusal.text.empty())
        return refusal;
    LONG e = Reg_BeginBatch();
    if (e != ERROR_SUCCESS)
        return Refuse("document", "registry batch not begun", HRESULT_FROM_WIN32(e));
    for (const TopElement &top : tops) {
        refusal = ApplyTop(tree, top.element, top.provider.Get());
        if (!refusal.text.empty())
            break;
    }
    // Must run on every path once the batch has begun. A failure to end it is reported only when
    // the walk succeeded, so it cannot hide an earlier refusal.
    e = Reg_EndBatch(refusal.text.empty());
    if (refusal.text.empty() && e != ERROR_SUCCESS)
        refusal = Refuse("document", "registry batch not committed", HRESULT_FROM_WIN32(e));
    return refusal;
}

// Size, syntax and grammar are settled before Apply, so a malformed document creates no provider
// and opens no batch. The length is counted in UTF-16 units: 65536 pass, 65537 are refused. The
// caller's tree is the one the walk edits, and it later becomes the answer.
Refusal Process(LPCWSTR document, xmldom::TreeRef *tree)
{
    size_t length = document ? std::char_traits<char16_t>::length(document) : 0;
    if (length > CFGMGR_MAX_DOCUMENT_CHARS)
        return Refuse("document", std::to_string(length) + " characters, over 65536", CFGMGR_E_DOCUMENT);
    int line = 0;
    std::string text = ToUtf8(std::u16string_view(document, length));
    if (xmldom::ParseTree(text, tree, &line) != xmldom::LoadOutcome::Loaded)
        return Refuse("line " + std::to_string(line), "XML not well-formed", CFGMGR_E_DOCUMENT);
    Refusal refusal = CheckDocument((*tree)->Doc(), text);
    return refusal.text.empty() ? Apply(*tree) : refusal;
}

// The length of the character XML cannot hold at the start of text, or 0:
// controls other than tab and line ends, surrogates, U+FFFE and U+FFFF.
// The text is UTF-8 as the tree holds it.
size_t NotXmlChar(const unsigned char *text)
{
    if (text[0] < 0x20)
        return text[0] == '\t' || text[0] == '\n' || text[0] == '\r' ? 0 : 1;
    // Surrogates start at ED A0 80 in UTF-8, while U+D7FF, the last character before them, is ED
    // 9F BF, so the second byte tells them apart.
    if (text[0] == 0xED && text[1] >= 0xA0)
        return 3;
    if (text[0] == 0xEF && text[1] == 0xBF && (text[2] == 0xBE || text[2] == 0xBF))
        return 3;
    return 0;
}

// Registry values reach the answer through the provider's queries and may
// hold characters no XML document can carry, not even as references; they
// are answered as U+FFFD, so the answer stays a document.
void ReplaceUnrepresentable(xmlNodePtr text)
{
    const auto *content = reinterpret_cast<const unsigned char *>(text->content);
    if (!content)
        return;
    // Bytes are copied one by one, and each bad character, one or three bytes long, becomes a
    // single U+FFFD: "a", 0x01, "b" turns into "a", U+FFFD, "b". The node is rewritten only if
    // something changed.
    std::string fixed;
    bool changed = false;
    for (size_t i = 0; content[i];) {
        size_t bad = NotXmlChar(content + i);
        if (bad) {
            fixed += "\xEF\xBF\xBD";
            i += bad;
            changed = true;
        } else {
            fixed += char(content[i++]);
        }
    }
    if (changed)
        xmlNodeSetContent(text, reinterpret_cast<const xmlChar *>(fixed.c_str()));
}

// Cleans the tree in place before it is serialised. Attribute values are held as text nodes below
// the attribute, hence the inner loop.
void MakeAnswerXml(xmlNodePtr element)
{
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        for (xmlNodePtr text = attr->children; text; text = text->next) {
            if (text->type == XML_TEXT_NODE)
                ReplaceUnrepresentable(text);
        }
    }
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            MakeAnswerXml(child);
        else if (child->type == XML_TEXT_NODE)
            ReplaceUnrepresentable(child);
    }
}

// The caller owns the block and frees it with LocalFree. The extra unit is for the null; a failed
// allocation returns null.
LPWSTR LocalText(const std::u16string &text)
{
    auto *copy = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (copy) {
        std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
        copy[text.size()] = 0;
    }
    return copy;
}

}  // namespace

}  // namespace plat::cfgmgr

// Returns the processed document, with queried values filled in, through answer. After a refusal
// the same parameter carries the refusal's text instead, so the HRESULT must be read to know which
// it is. Invalid arguments leave it null.
HRESULT DMProcessConfigXML(LPCWSTR document, DWORD flags, LPWSTR *answer)
{
    using namespace plat::cfgmgr;
    if (!answer)
        return E_INVALIDARG;
    *answer = nullptr;
    if (!document || flags != CFGFLAG_PROCESS)
        return E_INVALIDARG;
    // The providers are COM objects of this thread, whether or not the
    // caller uses COM itself.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    plat::xmldom::TreeRef tree;
    Refusal refusal = Process(document, &tree);
    CoUninitialize();
    std::string utf8 = refusal.text;
    if (refusal.text.empty()) {
        xmlNodePtr root = xmlDocGetRootElement(tree->Doc());
        MakeAnswerXml(root);
        utf8 = plat::xmldom::Serialise(root);
    }
    std::u16string text = plat::FromUtf8(utf8);
    *answer = LocalText(text);
    // The refusal's status outranks a failed copy of its text, so answer may be null here. A
    // success code such as S_FALSE from a provider would look like success to the caller and is
    // replaced.
    if (!refusal.text.empty())
        return FAILED(refusal.status) ? refusal.status : CFGMGR_E_PROVIDER_STATUS;
    return *answer ? S_OK : E_OUTOFMEMORY;
}
