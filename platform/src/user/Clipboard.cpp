// The clipboard. Text is the device's: it lives in the run database, so a
// program of the device pastes what another copied. Other formats, and the
// blocks handed to callers, stay in this process.
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "internal/DeviceDb.h"
#include "internal/Utf.h"
#include "platform/automation.h"
#include "platform/heap.h"
#include "platform/kernel.h"
#include "platform/nls.h"
#include "platform/user.h"
#include "user/RunTable.h"

namespace {

constexpr UINT kFirstFormat = 0xC000;
constexpr UINT kLastFormat = 0xFFFF;
// Format names share the limits of the atom table they live in.
constexpr size_t kMaxNameLength = 255;

// The registered formats of this process, by folded name.
class ClipboardFormats {
public:
    static ClipboardFormats &Instance()
    {
        // Never destroyed: a thread may still register a format while the process exits.
        static ClipboardFormats &formats = *new ClipboardFormats;
        return formats;
    }

    UINT Register(const std::u16string &key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (auto it = m_formats.find(key); it != m_formats.end())
            return it->second;
        if (m_next > kLastFormat) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        m_formats.emplace(key, m_next);
        return m_next++;
    }

private:
    std::mutex m_lock;
    std::map<std::u16string, UINT> m_formats;
    UINT m_next = kFirstFormat;
};

using plat::devicedb::Database;
using plat::devicedb::Statement;
using plat::devicedb::Transaction;

constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS clipboard_holder(id INTEGER PRIMARY KEY CHECK(id = 1), serial INTEGER NOT NULL,"
    " thread INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS clipboard_text(format INTEGER PRIMARY KEY, text BLOB NOT NULL);"
    // Counts the emptyings, so that a process's own formats of an earlier
    // content lapse when another program copies.
    "CREATE TABLE IF NOT EXISTS clipboard_content(id INTEGER PRIMARY KEY CHECK(id = 1), generation INTEGER NOT NULL);";

constexpr UINT kCodePage = 1252;

// Made once and never destroyed: sessions may outlive static destruction.
plat::wm::run::TablesMade &Made()
{
    static plat::wm::run::TablesMade &made = *new plat::wm::run::TablesMade;
    return made;
}

class Session : public plat::wm::run::TablesSession {
public:
    Session() : TablesSession(kSchema, Made()) {}
};

bool IsText(UINT format)
{
    return format == CF_TEXT || format == CF_UNICODETEXT;
}

size_t UnitSize(UINT format)
{
    return format == CF_UNICODETEXT ? sizeof(char16_t) : 1;
}

// The text of a block, bounded by its size and ended by its first NUL; the
// bytes of its characters without terminator.
std::string BlockText(HANDLE block, UINT format)
{
    const size_t unit = UnitSize(format);
    const size_t units = LocalSize(block) / unit;
    const char *bytes = static_cast<const char *>(block);
    size_t n = 0;
    for (; n < units; ++n) {
        char16_t c = 0;
        std::memcpy(&c, bytes + n * unit, unit);
        if (c == 0)
            break;
    }
    return std::string(bytes, n * unit);
}

std::u16string Units(const std::string &bytes)
{
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

std::string UnitBytes(std::u16string_view units)
{
    return std::string(reinterpret_cast<const char *>(units.data()), units.size() * sizeof(char16_t));
}

std::string UnicodeFromAnsi(const std::string &ansi)
{
    if (ansi.empty())
        return {};
    int n = MultiByteToWideChar(kCodePage, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::u16string units(size_t(n > 0 ? n : 0), u'\0');
    MultiByteToWideChar(kCodePage, 0, ansi.data(), int(ansi.size()), units.data(), n);
    return UnitBytes(units);
}

std::string AnsiFromUnicode(const std::string &unicode)
{
    std::u16string units = Units(unicode);
    if (units.empty())
        return {};
    int n = WideCharToMultiByte(kCodePage, 0, units.data(), int(units.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(kCodePage, 0, units.data(), int(units.size()), ansi.data(), n, nullptr, nullptr);
    return ansi;
}

// The clipboard's state in the run database; every call runs inside one
// transaction of the caller's.
class DeviceClipboard {
public:
    explicit DeviceClipboard(Database &db) : m_db(db) {}

    enum class Hold { None, Caller, Other };

    // A holder whose process has ended holds nothing.
    Hold Holder()
    {
        uint32_t serial = 0;
        DWORD thread = 0;
        {
            Statement q = m_db.Query("SELECT serial, thread FROM clipboard_holder");
            if (!q.Row())
                return Hold::None;
            serial = uint32_t(q.Int(0));
            thread = DWORD(q.Int(1));
        }
        if (serial == plat::wm::run::Serial() && thread == GetCurrentThreadId())
            return Hold::Caller;
        return plat::wm::run::ProcessAlive(serial) ? Hold::Other : Hold::None;
    }

    LONG Take()
    {
        return m_db.Query("INSERT OR REPLACE INTO clipboard_holder(id, serial, thread) VALUES(1, ?, ?)")
            .Bind(1, plat::wm::run::Serial())
            .Bind(2, GetCurrentThreadId())
            .Run();
    }

    LONG Release() { return m_db.Query("DELETE FROM clipboard_holder").Run(); }

    int64_t Generation()
    {
        Statement q = m_db.Query("SELECT generation FROM clipboard_content");
        return q.Row() ? q.Int(0) : 0;
    }

    LONG Clear()
    {
        LONG rc = m_db.Query("DELETE FROM clipboard_text").Run();
        if (rc != ERROR_SUCCESS)
            return rc;
        return m_db
            .Query("INSERT INTO clipboard_content(id, generation) VALUES(1, 1)"
                   " ON CONFLICT(id) DO UPDATE SET generation = generation + 1")
            .Run();
    }

    LONG Store(UINT format, const std::string &text)
    {
        auto bytes = std::span(reinterpret_cast<const BYTE *>(text.data()), text.size());
        return m_db.Query("INSERT OR REPLACE INTO clipboard_text(format, text) VALUES(?, ?)")
            .Bind(1, format)
            .Bind(2, bytes)
            .Run();
    }

    // The text in that format, made from the other text format when only
    // that one was set.
    std::optional<std::string> Text(UINT format)
    {
        if (auto own = Stored(format))
            return own;
        auto other = Stored(format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT);
        if (!other)
            return std::nullopt;
        return format == CF_TEXT ? AnsiFromUnicode(*other) : UnicodeFromAnsi(*other);
    }

private:
    std::optional<std::string> Stored(UINT format)
    {
        Statement q = m_db.Query("SELECT text FROM clipboard_text WHERE format = ?");
        q.Bind(1, format);
        if (!q.Row())
            return std::nullopt;
        auto bytes = q.Bytes(0);
        return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

    Database &m_db;
};

// A transaction on the device's clipboard; Db() is null, with the last error
// set, when the device has no run database or the transaction did not begin.
class ClipboardTransaction {
public:
    explicit ClipboardTransaction(Transaction::Kind kind)
    {
        if (!m_session.Db()) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return;
        }
        m_transaction.emplace(*m_session.Db(), kind);
        if (m_transaction->Status() != ERROR_SUCCESS) {
            SetLastError(DWORD(m_transaction->Status()));
            return;
        }
        m_clipboard.emplace(*m_session.Db());
    }

    DeviceClipboard *Clipboard() { return m_clipboard ? &*m_clipboard : nullptr; }
    const std::shared_ptr<const void> &Database() const { return m_session.Keep(); }

    // Commits when the changes made went well; false with the last error
    // set otherwise.
    bool CommitAfter(LONG changes)
    {
        LONG rc = changes == ERROR_SUCCESS ? m_transaction->Commit() : changes;
        if (rc != ERROR_SUCCESS)
            SetLastError(DWORD(rc));
        return rc == ERROR_SUCCESS;
    }

private:
    Session m_session;
    std::optional<Transaction> m_transaction;
    std::optional<DeviceClipboard> m_clipboard;
};

// The clipboard held open by the calling thread, or the last error set.
class OpenedClipboard : public ClipboardTransaction {
public:
    explicit OpenedClipboard(Transaction::Kind kind) : ClipboardTransaction(kind)
    {
        if (Clipboard() && Clipboard()->Holder() != DeviceClipboard::Hold::Caller)
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        else
            m_open = Clipboard() != nullptr;
    }
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

// The blocks this process owns: those set in formats of its own, valid for
// one content of one device's clipboard, and the text blocks handed to
// readers, valid while the text is the same.
class ClipboardBlocks {
public:
    static ClipboardBlocks &Instance()
    {
        // Never destroyed: a thread may still read the clipboard while the process exits.
        static ClipboardBlocks &blocks = *new ClipboardBlocks;
        return blocks;
    }

    void SetOwn(UINT format, HANDLE block, const std::shared_ptr<const void> &database, int64_t generation)
    {
        std::lock_guard lock(m_lock);
        Own &own = m_own[format];
        if (own.block != block)
            LocalFree(own.block);
        own = {block, database, generation};
    }

    HANDLE GetOwn(UINT format, const std::shared_ptr<const void> &database, int64_t generation)
    {
        std::lock_guard lock(m_lock);
        auto it = m_own.find(format);
        if (it == m_own.end() || it->second.database.lock() != database || it->second.generation != generation)
            return nullptr;
        return it->second.block;
    }

    // The block holding that text, terminated; the same block while the
    // text stays the same.
    HANDLE Text(UINT format, const std::string &text, HANDLE given = nullptr)
    {
        std::lock_guard lock(m_lock);
        HANDLE &block = m_text[format];
        if (given && given != block) {
            LocalFree(block);
            block = given;
        }
        const size_t unit = UnitSize(format);
        if (block && BlockText(block, format) == text && LocalSize(block) / unit * unit > text.size())
            return block;
        HANDLE made = LocalAlloc(LMEM_ZEROINIT, text.size() + unit);
        if (!made) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::memcpy(made, text.data(), text.size());
        LocalFree(block);
        block = made;
        return block;
    }

    void FreeAll()
    {
        std::lock_guard lock(m_lock);
        for (auto &[format, own] : m_own)
            LocalFree(own.block);
        for (auto &[format, block] : m_text)
            LocalFree(block);
        m_own.clear();
        m_text.clear();
    }

private:
    struct Own {
        HANDLE block = nullptr;
        std::weak_ptr<const void> database;
        int64_t generation = 0;
    };

    std::mutex m_lock;
    std::map<UINT, Own> m_own;
    std::map<UINT, HANDLE> m_text;
};

}  // namespace

extern "C" UINT RegisterClipboardFormatW(LPCWSTR name)
{
    std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
    if (text.empty() || text.size() > kMaxNameLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return ClipboardFormats::Instance().Register(plat::FoldCase(text));
}

extern "C" BOOL OpenClipboard(HWND)
{
    ClipboardTransaction t(Transaction::Kind::Write);
    DeviceClipboard *clipboard = t.Clipboard();
    if (!clipboard)
        return FALSE;
    if (clipboard->Holder() == DeviceClipboard::Hold::Other) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return t.CommitAfter(clipboard->Take());
}

extern "C" BOOL CloseClipboard()
{
    OpenedClipboard t(Transaction::Kind::Write);
    return t.IsOpen() && t.CommitAfter(t.Clipboard()->Release());
}

extern "C" BOOL EmptyClipboard()
{
    OpenedClipboard t(Transaction::Kind::Write);
    if (!t.IsOpen() || !t.CommitAfter(t.Clipboard()->Clear()))
        return FALSE;
    ClipboardBlocks::Instance().FreeAll();
    return TRUE;
}

extern "C" HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (!data || format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    OpenedClipboard t(Transaction::Kind::Write);
    if (!t.IsOpen())
        return nullptr;
    ClipboardBlocks &blocks = ClipboardBlocks::Instance();
    if (!IsText(format)) {
        blocks.SetOwn(format, data, t.Database(), t.Clipboard()->Generation());
        return data;
    }
    std::string text = BlockText(data, format);
    if (!t.CommitAfter(t.Clipboard()->Store(format, text)))
        return nullptr;
    blocks.Text(format, text, data);
    return data;
}

extern "C" HANDLE GetClipboardData(UINT format)
{
    OpenedClipboard t(Transaction::Kind::Read);
    if (!t.IsOpen())
        return nullptr;
    ClipboardBlocks &blocks = ClipboardBlocks::Instance();
    if (!IsText(format)) {
        HANDLE block = blocks.GetOwn(format, t.Database(), t.Clipboard()->Generation());
        if (!block)
            SetLastError(ERROR_NOT_FOUND);
        return block;
    }
    std::optional<std::string> text = t.Clipboard()->Text(format);
    if (!text) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    return blocks.Text(format, *text);
}

extern "C" BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardTransaction t(Transaction::Kind::Read);
    DeviceClipboard *clipboard = t.Clipboard();
    if (!clipboard)
        return FALSE;
    if (IsText(format))
        return clipboard->Text(format).has_value();
    return ClipboardBlocks::Instance().GetOwn(format, t.Database(), clipboard->Generation()) != nullptr;
}

PLATFORM_API std::u16string Auto_GetClipboardText()
{
    ClipboardTransaction t(Transaction::Kind::Read);
    DeviceClipboard *clipboard = t.Clipboard();
    if (!clipboard)
        return {};
    return Units(clipboard->Text(CF_UNICODETEXT).value_or(std::string()));
}

PLATFORM_API BOOL Auto_SetClipboardText(LPCWSTR text)
{
    ClipboardTransaction t(Transaction::Kind::Write);
    DeviceClipboard *clipboard = t.Clipboard();
    if (!clipboard)
        return FALSE;
    if (clipboard->Holder() != DeviceClipboard::Hold::None) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::u16string_view units = text ? std::u16string_view(text) : std::u16string_view();
    LONG rc = clipboard->Clear();
    if (rc == ERROR_SUCCESS)
        rc = clipboard->Store(CF_UNICODETEXT, UnitBytes(units));
    return t.CommitAfter(rc);
}
