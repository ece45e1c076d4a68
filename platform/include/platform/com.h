// The component object model of the device: GUIDs, the base interfaces,
// in-process class activation through the registry, task memory, BSTR and
// VARIANT, and DATE values. Interfaces are abstract classes whose virtual
// methods are declared in the order of their published vtables.
#pragma once

#include "platform/heap.h"
#include "platform/types.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID &REFGUID;
typedef const IID &REFIID;
typedef const CLSID &REFCLSID;
typedef GUID *LPGUID;
typedef CLSID *LPCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}
inline bool IsEqualIID(REFIID a, REFIID b)
{
    return IsEqualGUID(a, b);
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return IsEqualGUID(a, b);
}
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr CLSID CLSID_NULL = GUID_NULL;
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IObjectWithSite = {0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};

// HRESULTs beyond the basic ones of types.h.
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_HANDLE ((HRESULT)0x80070006)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DV_E_FORMATETC ((HRESULT)0x80040064)
#define DV_E_TYMED ((HRESULT)0x80040069)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)

typedef WCHAR OLECHAR;
typedef OLECHAR *LPOLESTR;
typedef const OLECHAR *LPCOLESTR;

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
typedef IUnknown *LPUNKNOWN;

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

// The task allocator: the memory of CoTaskMemAlloc, as an object. Its
// blocks and CoTaskMemAlloc's are one heap, so either frees the other's.
class IMalloc : public IUnknown {
public:
    virtual void *Alloc(size_t bytes) = 0;
    virtual void *Realloc(void *p, size_t bytes) = 0;
    virtual void Free(void *p) = 0;
    // At least the bytes asked for; (size_t)-1 for a null block.
    virtual size_t GetSize(void *p) = 0;
    // 1 for a block of this allocator, 0 for null, -1 when it cannot tell.
    virtual int DidAlloc(void *p) = 0;
    virtual void HeapMinimize() = 0;
};
typedef IMalloc *LPMALLOC;

// ---- BSTR and VARIANT ----

// A BSTR points at its text; the byte length of the text sits in the DWORD
// just before it and a null character follows it. A null BSTR reads as "".
typedef OLECHAR *BSTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
// Days since 1899-12-30 00:00; the fraction is the time of day.
typedef double DATE;
typedef LONG DISPID;
typedef unsigned short VARTYPE;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
};

class IDispatch;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        DATE date;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        void *byref;
    };
};
typedef VARIANT VARIANTARG;

struct DISPPARAMS {
    VARIANTARG *rgvarg;
    DISPID *rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};
struct EXCEPINFO;
class ITypeInfo;

// Nothing on the device calls by name, so every method may answer E_NOTIMPL.
class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT *count)
    {
        if (count)
            *count = 0;
        return E_NOTIMPL;
    }
    virtual HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **info)
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    virtual HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) { return E_NOTIMPL; }
    virtual HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *)
    {
        return E_NOTIMPL;
    }
};

// ---- Streams ----

// Origins of IStream::Seek. The core library's own stream already owns the
// STREAM_SEEK_* names (with other values), so these carry another prefix.
enum STREAM_ORIGIN : DWORD { STREAM_ORIGIN_SET = 0, STREAM_ORIGIN_CUR = 1, STREAM_ORIGIN_END = 2 };
enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
#define STATFLAG_DEFAULT 0u
#define STATFLAG_NONAME 1u
#define STGM_READ 0x00000000u
#define STGM_WRITE 0x00000001u
#define STGM_READWRITE 0x00000002u
#define STGC_DEFAULT 0u

// pwcsName, when given, is task memory the caller frees with CoTaskMemFree.
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

class ISequentialStream : public IUnknown {
public:
    virtual HRESULT Read(void *buffer, ULONG bytes, ULONG *read) = 0;
    virtual HRESULT Write(const void *buffer, ULONG bytes, ULONG *written) = 0;
};

// The members after Seek, other than Commit and Stat, are seldom served;
// they answer E_NOTIMPL unless a stream overrides them.
class IStream : public ISequentialStream {
public:
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
    virtual HRESULT CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *) { return E_NOTIMPL; }
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() { return E_NOTIMPL; }
    virtual HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
    virtual HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
    virtual HRESULT Stat(STATSTG *stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream **out)
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
};
typedef IStream *LPSTREAM;

// ---- Data transfer ----

typedef WORD CLIPFORMAT;
struct DVTARGETDEVICE;
enum TYMED : DWORD {
    TYMED_NULL = 0,
    TYMED_HGLOBAL = 1,
    TYMED_FILE = 2,
    TYMED_ISTREAM = 4,
    TYMED_ISTORAGE = 8,
};
enum DVASPECT : DWORD { DVASPECT_CONTENT = 1, DVASPECT_THUMBNAIL = 2, DVASPECT_ICON = 4, DVASPECT_DOCPRINT = 8 };

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE *ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

// When pUnkForRelease is set, releasing the medium releases it instead of
// freeing the data, which then belongs to that object.
struct STGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream *pstm;
    };
    IUnknown *pUnkForRelease;
};

class IEnumFORMATETC;
class IAdviseSink;
class IEnumSTATDATA;

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(FORMATETC *format, STGMEDIUM *medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC *, STGMEDIUM *) { return E_NOTIMPL; }
    virtual HRESULT QueryGetData(FORMATETC *) { return E_NOTIMPL; }
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) { return E_NOTIMPL; }
    virtual HRESULT SetData(FORMATETC *, STGMEDIUM *, BOOL) { return E_NOTIMPL; }
    virtual HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC **) { return E_NOTIMPL; }
    virtual HRESULT DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) { return E_NOTIMPL; }
    virtual HRESULT DUnadvise(DWORD) { return E_NOTIMPL; }
    virtual HRESULT EnumDAdvise(IEnumSTATDATA **) { return E_NOTIMPL; }
};

class IObjectWithSite : public IUnknown {
public:
    virtual HRESULT SetSite(IUnknown *site) = 0;
    virtual HRESULT GetSite(REFIID iid, void **out) = 0;
};

// ---- Activation ----

enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};
enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// The two entry points an in-process server module exports.
typedef HRESULT (*PFN_DllGetClassObject)(REFCLSID clsid, REFIID iid, void **out);
typedef HRESULT (*PFN_DllCanUnloadNow)();

// Characters StringFromGUID2 writes for "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" and its null.
#define GUID_STRING_CHARS 39

extern "C" {
// A count per thread: S_OK for a thread's first call, S_FALSE after. Every
// object is free-threaded, so the apartment flags are accepted as given.
PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
PLATFORM_API void CoUninitialize();

// The class's server is the module named by the default value of
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32. Local servers are served
// in process as well. CO_E_NOTINITIALIZED while no thread of the process
// has initialised.
PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID reserved, REFIID iid, LPVOID *out);
PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, LPVOID *out);
// Unloads every server whose DllCanUnloadNow answers S_OK; the others, like
// every server until this is called, stay loaded.
PLATFORM_API void CoFreeUnusedLibraries();

PLATFORM_API HRESULT CoCreateGuid(GUID *out);
// A null string gives CLSID_NULL.
PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID out);
PLATFORM_API HRESULT IIDFromString(LPCOLESTR text, IID *out);
// Characters written with the null (39), or 0 when the buffer is too small.
PLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR out, int size);
// The braced text in task memory the caller frees with CoTaskMemFree.
PLATFORM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR *out);

PLATFORM_API LPVOID CoTaskMemAlloc(size_t bytes);
PLATFORM_API LPVOID CoTaskMemRealloc(LPVOID p, size_t bytes);
PLATFORM_API void CoTaskMemFree(LPVOID p);

PLATFORM_API void ReleaseStgMedium(STGMEDIUM *medium);

PLATFORM_API BSTR SysAllocString(const OLECHAR *text);
// A null text gives a string of len zero characters.
PLATFORM_API BSTR SysAllocStringLen(const OLECHAR *text, UINT len);
PLATFORM_API void SysFreeString(BSTR text);
PLATFORM_API UINT SysStringLen(BSTR text);
PLATFORM_API UINT SysStringByteLen(BSTR text);

PLATFORM_API void VariantInit(VARIANTARG *v);
// Frees a BSTR, releases an interface, and leaves VT_EMPTY. By-reference
// values are not owned. DISP_E_BADVARTYPE for a type it does not know.
PLATFORM_API HRESULT VariantClear(VARIANTARG *v);

// Valid from year 100 to 9999. A negative DATE counts whole days back from
// 1899-12-30 and its fraction is still a time of day. Seconds are rounded;
// milliseconds are neither read nor written.
PLATFORM_API INT VariantTimeToSystemTime(DATE time, LPSYSTEMTIME out);
PLATFORM_API INT SystemTimeToVariantTime(LPSYSTEMTIME time, DATE *out);
}
