/*
 * Lets a configuration host read and change MMS settings stored in the registry as nested
 * characteristics and parms. BeginCharacteristic and EndCharacteristic move a current level up and
 * down, and m_keyPath holds the key path of each level; SetParm, QueryParm, DeleteCharacteristic
 * and QueryCharacteristic all act relative to it, so Begin and End calls must pair up. Values
 * cross between registry types and datatype names in WriteParm for writing and DescribeValue for
 * reading. A default profile name is kept in the root key and looked after when the first profile
 * is written and when the default one is deleted. Changes take effect at once, not at the end of
 * the session.
 */
#include "integration/MmsProvisioner.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/files/RegUtils.h"
#include "integration/ModuleCount.h"
#include "platform/comref.h"
#include "platform/format.h"
#include "platform/holders.h"
#include "platform/wstring.h"

namespace {

constexpr WCHAR kMm1[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
constexpr WCHAR kTopType[] = u"VelmoraMMS";
// Value under kMm1 that holds the name of the default profile; SetPendingDefault and
// DeleteCharacteristic write it.
constexpr WCHAR kDefaultSetting[] = u"DefaultSetting";
// Registry key names are at most this long.
constexpr size_t kMaxKeyName = 255;
// The buffers of the value enumeration of a characteristic query.
constexpr DWORD kEnumChars = 260;
// In bytes, unlike kEnumChars, which counts characters.
constexpr DWORD kEnumBytes = 260;

// Ignores case, and a null on either side never matches, so callers may pass a missing type or
// datatype.
bool SameText(LPCWSTR a, LPCWSTR b)
{
    return a && b && _wcsicmp(a, b) == 0;
}

// A characteristic type becomes one key name: an empty one would stand for
// its parent, and a backslash or control character would reach elsewhere.
bool IsKeyName(LPCWSTR type)
{
    if (!type || !*type)
        return false;
    size_t length = 0;
    for (const WCHAR *c = type; *c; ++c, ++length) {
        if (*c == u'\\' || *c < 0x20 || length >= kMaxKeyName)
            return false;
    }
    return true;
}

// The datatype of a registry type, and the value's text: a REG_DWORD in
// decimal, a REG_MULTI_SZ up to its first terminator, binary in lower-case
// hexadecimal pairs. False for a type outside the table.
bool DescribeValue(DWORD type, const BYTE *data, DWORD size, LPCWSTR *datatype, CString *text, DWORD *number)
{
    switch (type) {
    case REG_DWORD: {
        DWORD value = 0;
        // Copies at most four bytes, so shorter data leaves the remaining bytes of value zero.
        std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
        *datatype = u"integer";
        *number = value;
        WCHAR digits[16];
        // Printed as signed: 0xFFFFFFFF reads "-1", which WriteParm turns back into the same
        // DWORD.
        wsprintfW(digits, u"%d", static_cast<int>(value));
        *text = digits;
        return true;
    }
    case REG_SZ:
    case REG_MULTI_SZ: {
        size_t chars = size / sizeof(WCHAR);
        // Stored text need not end with a terminator; the string supplies one, and c_str() then
        // cuts at the first terminator found. An odd last byte is dropped by the division above.
        std::u16string copy(chars, u'\0');
        std::memcpy(copy.data(), data, chars * sizeof(WCHAR));
        *text = copy.c_str();
        *datatype = type == REG_SZ ? u"string" : u"multiplestring";
        return true;
    }
    case REG_BINARY: {
        CString hex;
        for (DWORD i = 0; i < size; ++i) {
            WCHAR pair[3];
            // Two digits for each byte, so the bytes 0A FF give "0aff", a form WriteParm reads
            // back.
            wsprintfW(pair, u"%02x", data[i]);
            hex += pair;
        }
        *text = hex;
        *datatype = u"binary";
        return true;
    }
    default:
        return false;
    }
}

// Returns -1 for anything but a hexadecimal digit, which WriteParm tests before it combines two
// digits.
int HexDigit(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

HRESULT SetText(IXMLDOMElement *element, LPCWSTR name, LPCWSTR text)
{
    Bstr attribute(name);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // A null text is stored as an empty attribute, so a null result here can only mean that memory
    // ran out.
    value.bstrVal = SysAllocString(text ? text : u"");
    if (!attribute.Get() || !value.bstrVal) {
        VariantClear(&value);
        return E_OUTOFMEMORY;
    }
    HRESULT hr = element->setAttribute(attribute, value);
    VariantClear(&value);
    return hr;
}

// The text of an attribute: S_OK with it, S_FALSE when the element has none.
HRESULT GetText(IXMLDOMElement *element, LPCWSTR name, CString *text)
{
    Bstr attribute(name);
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = element ? element->getAttribute(attribute, &value) : E_INVALIDARG;
    // Only a string variant counts as present. A successful call that yields any other type
    // becomes S_FALSE, so callers can compare with S_OK alone.
    if (hr == S_OK && value.vt == VT_BSTR)
        *text = value.bstrVal ? value.bstrVal : u"";
    else if (SUCCEEDED(hr))
        hr = S_FALSE;
    VariantClear(&value);
    return hr;
}

// One "parm" or "characteristic" element appended under node.
HRESULT AppendElement(IXMLDOMDocument *doc, IXMLDOMNode *node, LPCWSTR tag,
                      std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes)
{
    Bstr name(tag);
    ComRef<IXMLDOMElement> element;
    HRESULT hr = name.Get() ? doc->createElement(name, element.Out()) : E_OUTOFMEMORY;
    // The first failure, including that of createElement, stops the loop and is returned; the
    // element is appended only once all its attributes are set.
    for (const auto &[attribute, text] : attributes) {
        if (FAILED(hr))
            break;
        hr = SetText(element.Get(), attribute, text);
    }
    if (SUCCEEDED(hr))
        hr = node->appendChild(element.Get(), nullptr);
    // Turns other success codes into S_OK, so callers see either an error or S_OK.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace

CMmsProvisioner::CMmsProvisioner()
{
    // Every level starts at the root key, so the paths are usable before any characteristic is
    // opened.
    for (CString &path : m_keyPath)
        path = kMm1;
    Halvex_AddObject();
}

CMmsProvisioner::~CMmsProvisioner()
{
    // Covers a session that was begun and never ended.
    if (m_callback)
        m_callback->Release();
    Halvex_ReleaseObject();
}

HRESULT CMmsProvisioner::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConfigServiceProvider)
        return E_NOINTERFACE;
    *out = static_cast<IConfigServiceProvider *>(this);
    AddRef();
    return S_OK;
}

ULONG CMmsProvisioner::AddRef()
{
    return static_cast<ULONG>(++m_refs);
}

ULONG CMmsProvisioner::Release()
{
    LONG left = --m_refs;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT CMmsProvisioner::GetCapabilities(DWORD *capabilities)
{
    if (!capabilities)
        return E_POINTER;
    *capabilities = 0;
    return S_OK;
}

HRESULT CMmsProvisioner::Prepare()
{
    return S_OK;
}

HRESULT CMmsProvisioner::BeginSession(IConfigManagerCallback *callback)
{
    // The new callback is referenced before the old one is released, so passing the same object
    // again cannot destroy it in between.
    if (callback)
        callback->AddRef();
    if (m_callback)
        m_callback->Release();
    m_callback = callback;
    return S_OK;
}

HRESULT CMmsProvisioner::EndSession()
{
    // Clearing the pointer afterwards keeps the destructor, or a second EndSession, from releasing
    // it twice.
    if (m_callback)
        m_callback->Release();
    m_callback = nullptr;
    return S_OK;
}

// SetParm writes straight to the registry and no earlier values are kept, so there is nothing to
// restore from.
HRESULT CMmsProvisioner::Rollback()
{
    return E_UNEXPECTED;
}

HRESULT CMmsProvisioner::BeginCharacteristic(LPCWSTR type)
{
    // The top characteristic is the key of level 0 itself; opened again
    // inside itself it would leave its End to lower a level it never raised.
    if (SameText(type, kTopType)) {
        if (m_topOpen || m_level != 0)
            return PROV_S_NOT_HANDLED;
        m_topOpen = true;
        return S_OK;
    }
    // Levels 1 and 2 are a profile group and a profile: there is no key
    // path for a third.
    if (!IsKeyName(type) || m_level >= kLevels - 1)
        return PROV_S_NOT_HANDLED;
    // Level 1 means a profile is being opened inside its group. Its name is only remembered here;
    // SetPendingDefault decides at the first parm whether it becomes the default.
    if (m_level == 1)
        m_pendingDefault = type;
    ++m_level;
    // Built from the parent's path, so the level must be raised first. No registry key is created
    // here; that is left to the write of a parm.
    m_keyPath[m_level] = m_keyPath[m_level - 1] + u"\\" + type;
    return S_OK;
}

// Closes the innermost characteristic. At level 0 only the top one can be open, and it has no
// level to lower.
HRESULT CMmsProvisioner::EndCharacteristic()
{
    if (m_level == 0) {
        m_topOpen = false;
        return S_OK;
    }
    // Resets the closed level and those above it to the parent's path. Closing profile P in group
    // G turns level 2 from mm1\G\P into mm1\G; closing G then sets levels 1 and 2 to mm1.
    for (int level = m_level; level < kLevels; ++level)
        m_keyPath[level] = m_keyPath[level - 1];
    --m_level;
    return S_OK;
}

// Makes the profile being written the default when its group has no profiles yet. It acts only
// inside a profile and only once for each one opened, as the pending name is emptied at the end.
void CMmsProvisioner::SetPendingDefault()
{
    if (m_level != 2 || m_pendingDefault.IsEmpty())
        return;
    ScopedRegKey group;
    if (group.Open(HKEY_LOCAL_MACHINE, m_keyPath[1], KEY_READ) == ERROR_SUCCESS) {
        WCHAR name[kEnumChars];
        DWORD chars = kEnumChars;
        // Asks for subkey 0 only: if there is one, the group already has a profile and the current
        // default stays.
        if (RegEnumKeyExW(group.Get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            Reg_WriteString(kMm1, kDefaultSetting, m_pendingDefault, TRUE, HKEY_LOCAL_MACHINE);
    }
    m_pendingDefault.Empty();
}

// Writes one value into the key of the current level, in the registry type its datatype calls for.
// The result tells whether datatype and text were accepted, not whether the registry took the
// write.
HRESULT CMmsProvisioner::WriteParm(LPCWSTR name, LPCWSTR value, LPCWSTR datatype)
{
    const CString &path = m_keyPath[m_level];
    if (SameText(datatype, u"integer") || SameText(datatype, u"boolean")) {
        // Text that is not a number becomes 0, so a boolean has to arrive as a number and not as a
        // word.
        Reg_WriteDword(path, name, static_cast<DWORD>(_wtol(value)), TRUE, HKEY_LOCAL_MACHINE);
        return S_OK;
    }
    if (SameText(datatype, u"string")) {
        Reg_WriteString(path, name, value, TRUE, HKEY_LOCAL_MACHINE);
        return S_OK;
    }
    bool multi = SameText(datatype, u"multiplestring");
    if (!multi && !SameText(datatype, u"binary"))
        return PROV_S_NOT_HANDLED;
    // The data is built completely before the key is created, so a text refused below leaves no
    // empty key behind. As a multiplestring "ab" takes (2 + 2) * 2 = 8 bytes; as binary "0aff7"
    // gives 0A FF.
    std::vector<BYTE> data;
    size_t length = value ? wcslen(value) : 0;
    if (multi) {
        // A list of one text ends with an empty one: two terminators.
        data.assign((length + 2) * sizeof(WCHAR), 0);
        if (length)
            std::memcpy(data.data(), value, length * sizeof(WCHAR));
    } else {
        // Pairs of digits, the first the high nibble; an odd last digit is
        // ignored, and a text that is not hexadecimal is not written.
        for (size_t i = 0; i + 1 < length; i += 2) {
            int high = HexDigit(value[i]);
            int low = HexDigit(value[i + 1]);
            if (high < 0 || low < 0)
                return PROV_S_NOT_HANDLED;
            data.push_back(static_cast<BYTE>((high << 4) | low));
        }
    }
    HKEY raw = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, &disposition) !=
        ERROR_SUCCESS)
        return S_OK;
    RegKeyHandle key(raw);
    RegSetValueExW(key.Get(), name, 0, multi ? REG_MULTI_SZ : REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    // Pushes the change to storage now rather than at the system's own lazy flush.
    RegFlushKey(key.Get());
    return S_OK;
}

// Writes when CFGFLAG_PROCESS is set. A missing datatype attribute is answered like an unknown
// one, and CFGFLAG_METADATA turns the answer into "not supported" even after a successful write.
HRESULT CMmsProvisioner::SetParm(LPCWSTR name, LPCWSTR value, IXMLDOMElement *element, void *, void *, DWORD flags)
{
    HRESULT hr = S_OK;
    if (flags & CFGFLAG_PROCESS) {
        // Must run before WriteParm, which creates the profile's key: afterwards the group would
        // no longer look empty and the first profile would not become the default.
        SetPendingDefault();
        CString datatype;
        hr = GetText(element, u"datatype", &datatype);
        hr = hr == S_OK ? WriteParm(name, value, datatype) : PROV_S_NOT_HANDLED;
        // A datatype that is not served is told as such, whatever the flags.
        if (hr == PROV_S_NOT_HANDLED)
            return hr;
    }
    if (flags & CFGFLAG_METADATA)
        return PROV_S_NOT_SUPPORTED;
    return hr;
}

// Deleting a parm is not served, so nothing is touched; processing takes precedence over metadata
// when both flags are set.
HRESULT CMmsProvisioner::NoParm(LPCWSTR, IXMLDOMElement *, void *, void *, DWORD flags)
{
    if (flags & CFGFLAG_PROCESS)
        return PROV_S_NOT_HANDLED;
    if (flags & CFGFLAG_METADATA)
        return PROV_S_NOT_SUPPORTED;
    return S_OK;
}

// Reads one value of the current level into value and puts its datatype on the element. DWORDs are
// returned as VT_I4, the other served types as text.
HRESULT CMmsProvisioner::QueryParm(LPCWSTR name, VARIANT *value, IXMLDOMElement *element, void *, void *,
                                   DWORD flags)
{
    if (!value || !element)
        return E_INVALIDARG;
    // Done first so the caller gets an empty variant on every later refusal.
    VariantInit(value);
    ScopedRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, m_keyPath[m_level], KEY_READ) != ERROR_SUCCESS)
        return PROV_S_NOT_HANDLED;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first call gets only the size. Should the value grow before the second call, that call
    // fails and the parm is reported as not handled.
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return PROV_S_NOT_HANDLED;
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return PROV_S_NOT_HANDLED;
    LPCWSTR datatype = nullptr;
    CString text;
    DWORD number = 0;
    if (!DescribeValue(type, data.data(), size, &datatype, &text, &number))
        return PROV_S_NOT_HANDLED;
    if (type == REG_DWORD) {
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(number);
    } else {
        m_lastQueried = text;
        value->bstrVal = SysAllocString(m_lastQueried);
        // The variant type is set only after this check, so a failed allocation leaves the variant
        // empty and not a string.
        if (!value->bstrVal)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
    }
    HRESULT hr = SetText(element, u"datatype", datatype);
    if (FAILED(hr))
        return hr;
    return (flags & CFGFLAG_METADATA) ? PROV_S_NOT_SUPPORTED : S_OK;
}

// Deletes a profile by name from the open group, so it is accepted only at level 1. If that
// profile was the default, the first one the registry still lists in the group takes its place.
HRESULT CMmsProvisioner::DeleteCharacteristic(LPCWSTR type)
{
    if (m_level != 1)
        return PROV_E_DELETE_LEVEL;
    if (!IsKeyName(type))
        return PROV_S_NOT_HANDLED;
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_keyPath[1] + u"\\" + type);
    CString current;
    Reg_ReadString(kMm1, kDefaultSetting, &current, 260 / sizeof(WCHAR), HKEY_LOCAL_MACHINE);
    // Deleting any other profile leaves the default as it is.
    if (!SameText(current, type))
        return S_OK;
    ScopedRegKey group;
    if (group.Open(HKEY_LOCAL_MACHINE, m_keyPath[1], KEY_READ) != ERROR_SUCCESS)
        return E_FAIL;
    WCHAR first[kEnumChars] = {};
    DWORD chars = kEnumChars;
    // With no profile left the default is written as an empty string. If P and Q exist and the
    // default P is deleted, Q is written instead.
    if (RegEnumKeyExW(group.Get(), 0, first, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        first[0] = 0;
    Reg_WriteString(kMm1, kDefaultSetting, first, TRUE, HKEY_LOCAL_MACHINE);
    return S_OK;
}

// Describes a key under node: one parm element for each value, then one characteristic element for
// each subkey. Subkeys are only named, so the host has to query each in turn. Elements appended
// before an error stay in place.
HRESULT CMmsProvisioner::QueryCharacteristic(LPCWSTR type, IXMLDOMNode *node, void *, void *, DWORD flags)
{
    if (!node)
        return E_INVALIDARG;
    ComRef<IXMLDOMDocument> doc;
    // New elements must be made by the document that owns node. If node is itself the document, it
    // has no owner, so this is tried first.
    HRESULT hr = node->QueryInterface(IID_IXMLDOMDocument, doc.OutVoid());
    if (FAILED(hr))
        hr = node->get_ownerDocument(doc.Out());
    if (FAILED(hr) || !doc)
        return FAILED(hr) ? hr : E_FAIL;
    CString path;
    // The top type always means the root key, whatever level is open; other types must name an
    // existing subkey of the current level.
    if (SameText(type, kTopType)) {
        path = m_keyPath[0];
    } else {
        if (!IsKeyName(type) || !Reg_FindSubkey(m_keyPath[m_level], type, HKEY_LOCAL_MACHINE))
            return PROV_S_NOT_HANDLED;
        path = m_keyPath[m_level] + u"\\" + type;
    }
    ScopedRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) != ERROR_SUCCESS)
        return E_FAIL;
    for (DWORD index = 0;; ++index) {
        WCHAR name[kEnumChars];
        // Reset on every pass, because the call replaces both sizes with the lengths it returned.
        DWORD chars = kEnumChars;
        BYTE data[kEnumBytes];
        DWORD size = kEnumBytes;
        DWORD valueType = REG_NONE;
        if (RegEnumValueW(key.Get(), index, name, &chars, nullptr, &valueType, data, &size) != ERROR_SUCCESS)
            break;
        LPCWSTR datatype = u"";
        CString text;
        DWORD number = 0;
        // The result is not needed: a value of an unserved type keeps the empty datatype and text
        // set above and is still listed by name.
        DescribeValue(valueType, data, size, &datatype, &text, &number);
        hr = AppendElement(doc.Get(), node, u"parm", {{u"name", name}, {u"datatype", datatype}, {u"value", text}});
        if (FAILED(hr))
            return hr;
    }
    for (DWORD index = 0;; ++index) {
        WCHAR name[kEnumChars];
        DWORD chars = kEnumChars;
        if (RegEnumKeyExW(key.Get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        hr = AppendElement(doc.Get(), node, u"characteristic", {{u"type", name}});
        if (FAILED(hr))
            return hr;
    }
    return (flags & CFGFLAG_METADATA) ? PROV_S_NOT_SUPPORTED : S_OK;
}

HRESULT CMmsProvisioner::GetResultText(BSTR *text)
{
    if (!text)
        return E_POINTER;
    // The provider keeps no result text of its own.
    *text = nullptr;
    return S_OK;
}

// Deletes the object whatever its reference count, so no pointer to it may be used or released
// afterwards.
HRESULT CMmsProvisioner::Destroy(DWORD)
{
    delete this;
    return S_OK;
}
