// The device's notification bubbles, kept in the run database so every
// process of the device lists the same ones in the same state.
#include <memory>
#include <mutex>
#include <cstring>
#include <span>

#include "internal/Clock.h"
#include "internal/DeviceDb.h"
#include "gdi/IconSource.h"
#include "internal/Journal.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "user/RunTable.h"

namespace plat::shell {

namespace {

using devicedb::Statement;
using BubbleCommand = AUTO_BUBBLE_COMMAND;

// Keeps each notification bubble as a database row, with its commands in a second table and a log
// of calls in a third. Callers name a bubble by class and id; seq ties its rows together. Adding,
// updating, removing, listing and pressing first drop the bubbles of dead processes, and the first
// three log the call before looking for the bubble. A shown bubble may carry a deadline, and its
// own process moves it to the tray when the clock passes it. Pressing a command posts it to the
// bubble's sink window, then settles the bubble's state.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS bubbles(seq INTEGER PRIMARY KEY AUTOINCREMENT, clsid BLOB NOT NULL,"
    " id INTEGER NOT NULL, process INTEGER NOT NULL, priority INTEGER NOT NULL, duration INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, sink INTEGER NOT NULL, icon INTEGER NOT NULL, title BLOB NOT NULL,"
    " html BLOB NOT NULL, state INTEGER NOT NULL, hide_at INTEGER NOT NULL, UNIQUE(clsid, id));"
    "CREATE TABLE IF NOT EXISTS bubble_commands(bubble INTEGER NOT NULL, pos INTEGER NOT NULL,"
    " command INTEGER NOT NULL, flags INTEGER NOT NULL, text BLOB NOT NULL, link INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS bubble_journal(seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,"
    " process INTEGER NOT NULL, call TEXT NOT NULL, clsid BLOB NOT NULL, id INTEGER NOT NULL,"
    " mask INTEGER NOT NULL, flags INTEGER NOT NULL, title BLOB NOT NULL, html BLOB NOT NULL);";

// hide_at of a bubble that stays on screen until something else moves it.
constexpr int64_t kNever = -1;

// Made once and never destroyed: sessions may outlive static destruction.
wm::run::TablesMade &Made()
{
    static wm::run::TablesMade &made = *new wm::run::TablesMade;
    return made;
}

// Opens the database with this file's tables and the one shared Made() record. Db() can be null,
// so callers test it before use.
class Session : public wm::run::TablesSession {
public:
    Session() : TablesSession(kSchema, Made()) {}
};

// A view of the caller's CLSID, not a copy, so it must not outlive it. Reading back copies the
// same bytes into a CLSID after checking their count.
std::span<const BYTE> GuidBytes(const CLSID &clsid)
{
    return {reinterpret_cast<const BYTE *>(&clsid), sizeof(CLSID)};
}

std::u16string_view Text(LPCWSTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// The bubbles of dead processes go with them, as their windows do.
void PurgeDead(devicedb::Database &db)
{
    std::vector<int64_t> processes;
    {
        // The ids are collected and the query ended before the deletes below change the table it
        // reads.
        Statement q = db.Query("SELECT DISTINCT process FROM bubbles");
        while (q.Row())
            processes.push_back(q.Int(0));
    }
    for (int64_t process : processes) {
        // The number is the run serial stored by Add, not the system's process id.
        if (wm::run::ProcessAlive(uint32_t(process)))
            continue;
        // Commands go first because they are found through their bubbles' rows; the other order
        // would leave them behind with no owner.
        db.Query("DELETE FROM bubble_commands WHERE bubble IN (SELECT seq FROM bubbles WHERE process = ?)")
            .Bind(1, process)
            .Run();
        db.Query("DELETE FROM bubbles WHERE process = ?").Bind(1, process).Run();
    }
}

// This process's bubbles whose time on screen is over go to the tray.
void MoveOwnToTray(devicedb::Database &db)
{
    // The test against kNever is needed because -1 is below the current tick and would count as
    // expired. Asking for the Shown state keeps a dismissed bubble from coming back in the tray. A
    // bubble added at tick 5000 for 10 seconds has hide_at 15000 and moves at the first check from
    // that tick on.
    db.Query("UPDATE bubbles SET state = ? WHERE process = ? AND state = ? AND hide_at <> ? AND hide_at <= ?")
        .Bind(1, int(AUTO_BUBBLE_STATE::Tray))
        .Bind(2, wm::run::Serial())
        .Bind(3, int(AUTO_BUBBLE_STATE::Shown))
        .Bind(4, kNever)
        .Bind(5, int64_t(ClockTicks()))
        .Run();
}

void WatchClock()
{
    static std::once_flag once;
    // One listener serves the process however many bubbles it adds. It opens its own session at
    // each call, as the one that was open at registration does not last.
    std::call_once(once, [] {
        AddClockListener([](uint64_t) {
            Session session;
            if (session.Db())
                MoveOwnToTray(*session.Db());
        });
    });
}

int64_t HideAt(const SHNOTIFICATIONDATA &data)
{
    // Tested before the arithmetic, so the marker is not taken for a number of seconds.
    if (data.csDuration == SHNOTIFICATION_FOREVER)
        return kNever;
    // Widened to 64 bits before multiplying: 5,000,000 seconds is 5,000,000,000 ticks, more than
    // 32 bits hold.
    return int64_t(ClockTicks()) + int64_t(data.csDuration) * 1000;
}

UINT IconId(HICON icon)
{
    HINSTANCE module = nullptr;
    UINT id = 0;
    // 0 stands for no icon as well as for one whose resource is not known. The module is asked for
    // but not kept.
    return icon && gdi::IconSource(icon, &module, &id) ? id : 0;
}

// Walks the menu depth first: a submenu's commands take the place of the item that opens it, and
// separators add nothing.
void AddMenuCommands(HMENU menu, std::vector<BubbleCommand> *out)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // The buffer is made anew for each item, so no text carries over from the one before.
        WCHAR text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_TYPE | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = UINT(std::size(text));
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info))
            continue;
        if (info.hSubMenu)
            AddMenuCommands(info.hSubMenu, out);
        else if (!(info.fType & MFT_SEPARATOR))
            out->push_back({info.wID, 0, text});
    }
}

// Whether the "cmd:" at `at` is the value of an href attribute (quoted or
// not); anywhere else it is text the user reads, not a link.
bool IsHrefValue(std::u16string_view html, size_t at)
{
    // Steps back over an opening quote, so that in href="cmd:12" the five characters before the
    // new position are href= just as in the unquoted form.
    if (at > 0 && (html[at - 1] == u'"' || html[at - 1] == u'\''))
        --at;
    constexpr std::u16string_view kHref = u"href=";
    // Too little text before the position for the attribute; without this the index below would
    // wrap around.
    if (at < kHref.size())
        return false;
    for (size_t i = 0; i < kHref.size(); ++i) {
        char16_t c = html[at - kHref.size() + i];
        // Folds only the letters A to Z, so HREF= matches too.
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != kHref[i])
            return false;
    }
    return true;
}

// Every "cmd:N" link of the HTML, in order, without repeats.
void AddLinkCommands(std::u16string_view html, std::vector<BubbleCommand> *out)
{
    constexpr std::u16string_view kPrefix = u"cmd:";
    for (size_t at = html.find(kPrefix); at != std::u16string_view::npos; at = html.find(kPrefix, at + 1)) {
        if (!IsHrefValue(html, at))
            continue;
        size_t digits = at + kPrefix.size();
        UINT value = 0;
        size_t end = digits;
        // Nine digits at most keep the value within 32 bits; cmd:1234567890 reads as 123456789.
        while (end < html.size() && html[end] >= u'0' && html[end] <= u'9' && end - digits < 9)
            value = value * 10 + UINT(html[end++] - u'0');
        // A prefix with no digit after it names no command.
        if (end == digits)
            continue;
        // The list may already hold key commands, and a link with the id of one adds nothing.
        // Pressing that id then acts as the key does.
        bool known = false;
        for (const BubbleCommand &c : *out)
            known = known || c.id == value;
        if (!known)
            out->push_back({value, 0, {}, true});
    }
}

std::vector<BubbleCommand> KeyCommands(const SHNOTIFICATIONDATA &data)
{
    std::vector<BubbleCommand> commands;
    // The flag decides which part of the record is read: the menu with its key table, or the array
    // of titled keys.
    if (data.grfFlags & SHNF_HASMENU) {
        if (data.skm.hMenu)
            AddMenuCommands(data.skm.hMenu, &commands);
        // These entries carry flags but no text and come after the menu's own items, even where
        // both have the same id.
        for (UINT i = 0; data.skm.prgskc && i < data.skm.cskc; ++i)
            commands.push_back({UINT(data.skm.prgskc[i].wpCmd), data.skm.prgskc[i].grfFlags, {}});
        return commands;
    }
    // A slot without a title is an unused key.
    for (const SOFTKEYNOTIFY &key : data.rgskn)
        if (key.pszTitle)
            commands.push_back({UINT(key.skc.wpCmd), key.skc.grfFlags, std::u16string(key.pszTitle)});
    return commands;
}

// The statement must take the bubble as its one parameter and select command, flags, text and link
// in that order, since columns are read by position.
std::vector<BubbleCommand> ReadCommands(devicedb::Database &db, int64_t bubble, const char *sql)
{
    std::vector<BubbleCommand> commands;
    Statement q = db.Query(sql);
    q.Bind(1, bubble);
    while (q.Row())
        commands.push_back({UINT(q.Int(0)), DWORD(q.Int(1)), q.Text(2), q.Int(3) != 0});
    return commands;
}

std::vector<BubbleCommand> StoredCommands(devicedb::Database &db, int64_t bubble)
{
    return ReadCommands(db, bubble, "SELECT command, flags, text, link FROM bubble_commands WHERE bubble = ? ORDER BY pos");
}

// The commands that came from the keys rather than from links.
std::vector<BubbleCommand> StoredKeyCommands(devicedb::Database &db, int64_t bubble)
{
    return ReadCommands(db, bubble,
                        "SELECT command, flags, text, link FROM bubble_commands WHERE bubble = ? AND link = 0 ORDER BY pos");
}

void WriteCommands(devicedb::Database &db, int64_t bubble, const std::vector<BubbleCommand> &commands)
{
    // The whole list is replaced, so a command that is gone leaves no row. pos is then counted
    // from 0 and gives the readers the list's order back.
    db.Query("DELETE FROM bubble_commands WHERE bubble = ?").Bind(1, bubble).Run();
    for (size_t i = 0; i < commands.size(); ++i)
        db.Query("INSERT INTO bubble_commands(bubble, pos, command, flags, text, link) VALUES(?, ?, ?, ?, ?, ?)")
            .Bind(1, bubble)
            .Bind(2, int64_t(i))
            .Bind(3, commands[i].id)
            .Bind(4, commands[i].flags)
            .Bind(5, std::u16string_view(commands[i].text))
            .Bind(6, int(commands[i].link))
            .Run();
}

std::vector<BubbleCommand> AllCommands(const SHNOTIFICATIONDATA &data, std::u16string_view html)
{
    std::vector<BubbleCommand> commands = KeyCommands(data);
    // Links must come second: they are checked against the keys already in the list.
    AddLinkCommands(html, &commands);
    return commands;
}

// Runs before the outcome is known, so an add that finds a duplicate or a removal that finds
// nothing is in the log too. A removal has no record: data is null, the flags are 0 and both texts
// empty.
void Journal(devicedb::Database &db, const char *call, const CLSID &clsid, DWORD id, DWORD mask,
             const SHNOTIFICATIONDATA *data)
{
    // The process here is the system's id, whereas the bubbles table holds the run serial; the two
    // cannot be matched.
    db.Query("INSERT INTO bubble_journal(time, process, call, clsid, id, mask, flags, title, html)"
             " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .BindUtf8(1, JournalTime())
        .Bind(2, GetCurrentProcessId())
        .BindUtf8(3, call)
        .Bind(4, GuidBytes(clsid))
        .Bind(5, id)
        .Bind(6, mask)
        .Bind(7, data ? data->grfFlags : 0)
        .Bind(8, Text(data ? data->pszTitle : nullptr))
        .Bind(9, Text(data ? data->pszHTML : nullptr))
        .Run();
}

bool ValidRecord(const SHNOTIFICATIONDATA *data)
{
    // The size must match exactly, and null fails before it is read.
    return data && data->cbStruct == sizeof(SHNOTIFICATIONDATA);
}

// The row of {class, id}; 0 when there is none.
int64_t FindBubble(devicedb::Database &db, const CLSID &clsid, DWORD id)
{
    Statement q = db.Query("SELECT seq FROM bubbles WHERE clsid = ? AND id = ?");
    q.Bind(1, GuidBytes(clsid)).Bind(2, id);
    // The pair is unique across processes, so at most one row answers. Row numbers given by
    // AUTOINCREMENT start at 1, which leaves 0 free to mean none.
    return q.Row() ? q.Int(0) : 0;
}

LRESULT Add(devicedb::Database &db, const SHNOTIFICATIONDATA &data)
{
    if (FindBubble(db, data.clsid, data.dwID))
        return ERROR_ALREADY_EXISTS;
    std::u16string_view html = Text(data.pszHTML);
    bool shown = !(data.grfFlags & SHNF_STRAIGHTTOTRAY);
    LONG rc = db.Query("INSERT INTO bubbles(clsid, id, process, priority, duration, flags, sink, icon, title, html,"
                       " state, hide_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .Bind(1, GuidBytes(data.clsid))
                  .Bind(2, data.dwID)
                  .Bind(3, wm::run::Serial())
                  .Bind(4, data.npPriority)
                  .Bind(5, data.csDuration)
                  .Bind(6, data.grfFlags)
                  .Bind(7, uint64_t(reinterpret_cast<uintptr_t>(data.hwndSink)))
                  .Bind(8, IconId(data.hicon))
                  .Bind(9, Text(data.pszTitle))
                  .Bind(10, html)
                  .Bind(11, int(shown ? AUTO_BUBBLE_STATE::Shown : AUTO_BUBBLE_STATE::Tray))
                  .Bind(12, shown ? HideAt(data) : kNever)
                  .Run();
    // Without a new row, LastInsertId would not name this bubble and the commands would go to the
    // wrong one.
    if (rc != ERROR_SUCCESS)
        return rc;
    WriteCommands(db, db.LastInsertId(), AllCommands(data, html));
    // The deadline is kept by this process, so it needs the listener from its first bubble on.
    WatchClock();
    return ERROR_SUCCESS;
}

// The masked fields of the record over the bubble's row.
LRESULT Update(devicedb::Database &db, int64_t seq, DWORD mask, const SHNOTIFICATIONDATA &data)
{
    // Each bit writes its own column. State and hide_at are left alone, so an update neither
    // brings a bubble back from the tray nor extends its time.
    if (mask & SHNUM_ICON)
        db.Query("UPDATE bubbles SET icon = ? WHERE seq = ?").Bind(1, IconId(data.hicon)).Bind(2, seq).Run();
    if (mask & SHNUM_TITLE)
        db.Query("UPDATE bubbles SET title = ? WHERE seq = ?").Bind(1, Text(data.pszTitle)).Bind(2, seq).Run();
    if (mask & SHNUM_HTML)
        db.Query("UPDATE bubbles SET html = ? WHERE seq = ?").Bind(1, Text(data.pszHTML)).Bind(2, seq).Run();
    if (mask & SHNUM_FLAGS)
        db.Query("UPDATE bubbles SET flags = ? WHERE seq = ?").Bind(1, data.grfFlags).Bind(2, seq).Run();
    // New HTML can change the links even when the keys stay. This must follow the writes above,
    // because flags and HTML are read back from the row.
    if (mask & (SHNUM_SOFTKEYS | SHNUM_HTML)) {
        Statement q = db.Query("SELECT flags, html FROM bubbles WHERE seq = ?");
        q.Bind(1, seq);
        if (!q.Row())
            return ERROR_NO_MATCH;
        // The keys come from the record only when they are updated; the
        // links always follow the bubble's HTML.
        SHNOTIFICATIONDATA keys = data;
        // The row's flags say whether the keys are a menu; the record's own flags count only if
        // the mask had them stored above.
        keys.grfFlags = DWORD(q.Int(0));
        std::u16string html = q.Text(1);
        // Old keys must be read here, before WriteCommands deletes them.
        std::vector<BubbleCommand> commands =
            (mask & SHNUM_SOFTKEYS) ? KeyCommands(keys) : StoredKeyCommands(db, seq);
        // With only SHNUM_SOFTKEYS set, the stored HTML still yields its links, so they survive
        // the rewrite.
        AddLinkCommands(html, &commands);
        WriteCommands(db, seq, commands);
    }
    return ERROR_SUCCESS;
}

void SetState(devicedb::Database &db, int64_t seq, AUTO_BUBBLE_STATE state)
{
    db.Query("UPDATE bubbles SET state = ? WHERE seq = ?").Bind(1, int(state)).Bind(2, seq).Run();
}

// What pressing the command does to the bubble: a key that hides sends it to
// the tray, one that dismisses sends it off the screen; menu items and links
// leave it where it is.
void AfterPress(devicedb::Database &db, int64_t seq, const BubbleCommand &command)
{
    if (command.link)
        return;
    Statement q = db.Query("SELECT flags FROM bubbles WHERE seq = ?");
    q.Bind(1, seq);
    if (!q.Row())
        return;
    // In a bubble with a menu, an item has a text and no flags, while a key table entry has no
    // text. So {7, 0, "Open"} leaves the bubble in place, and {7, NOTIF_SOFTKEY_FLAGS_HIDE, ""}
    // sends it to the tray.
    bool menu = (DWORD(q.Int(0)) & SHNF_HASMENU) && command.flags == 0 && !command.text.empty();
    if (menu)
        return;
    // A key without the hide flag counts as one that dismisses.
    SetState(db, seq,
             (command.flags & NOTIF_SOFTKEY_FLAGS_HIDE) ? AUTO_BUBBLE_STATE::Tray : AUTO_BUBBLE_STATE::Off);
}

}  // namespace

std::vector<AUTO_BUBBLE> ListBubbles()
{
    std::vector<AUTO_BUBBLE> bubbles;
    Session session;
    if (!session.Db())
        return bubbles;
    devicedb::Database &db = *session.Db();
    PurgeDead(db);
    // Moves only this process's bubbles, so another's may still be listed as shown until that
    // process checks its own.
    MoveOwnToTray(db);
    std::vector<int64_t> seqs;
    Statement q = db.Query("SELECT seq, clsid, id, process, priority, duration, flags, sink, icon, title, html, state"
                           " FROM bubbles ORDER BY seq");
    while (q.Row()) {
        AUTO_BUBBLE b;
        std::span<const BYTE> guid = q.Bytes(1);
        // A blob of another length is not copied, which keeps the copy within the CLSID.
        if (guid.size() == sizeof(CLSID))
            std::memcpy(&b.clsid, guid.data(), sizeof(CLSID));
        b.id = DWORD(q.Int(2));
        b.process = DWORD(q.Int(3));
        b.priority = DWORD(q.Int(4));
        b.duration = DWORD(q.Int(5));
        b.flags = DWORD(q.Int(6));
        b.sink = reinterpret_cast<HWND>(uintptr_t(q.Int(7)));
        b.iconId = UINT(q.Int(8));
        b.title = q.Text(9);
        b.html = q.Text(10);
        b.state = AUTO_BUBBLE_STATE(q.Int(11));
        seqs.push_back(q.Int(0));
        bubbles.push_back(std::move(b));
    }
    // seqs and bubbles were filled in step, so the same index names the same bubble in both.
    for (size_t i = 0; i < bubbles.size(); ++i)
        bubbles[i].commands = StoredCommands(db, seqs[i]);
    return bubbles;
}

bool PressBubbleCommand(const CLSID &clsid, DWORD id, UINT command)
{
    Session session;
    if (!session.Db())
        return false;
    devicedb::Database &db = *session.Db();
    // Done before the lookup, so a press cannot reach the sink of a process that has ended.
    PurgeDead(db);
    int64_t seq = FindBubble(db, clsid, id);
    if (!seq)
        return false;
    HWND sink = nullptr;
    {
        Statement q = db.Query("SELECT sink FROM bubbles WHERE seq = ?");
        q.Bind(1, seq);
        if (!q.Row())
            return false;
        sink = reinterpret_cast<HWND>(uintptr_t(q.Int(0)));
    }
    // The first match in stored order decides and ends the search. An id held by both a menu item
    // and a key table entry therefore acts as the menu item.
    for (const BubbleCommand &c : StoredCommands(db, seq)) {
        if (c.id != command)
            continue;
        // Posted, not sent: the press does not wait for the sink to handle it, and the state below
        // may change first.
        PostMessageW(sink, WM_COMMAND, WPARAM(command), 0);
        AfterPress(db, seq, c);
        return true;
    }
    return false;
}

std::vector<AUTO_BUBBLE_EVENT> ReadBubbleJournal()
{
    std::vector<AUTO_BUBBLE_EVENT> events;
    Session session;
    if (!session.Db())
        return events;
    // Oldest call first. Purging and removing do not touch this table, so it still tells of
    // bubbles that are gone.
    Statement q = session.Db()->Query("SELECT time, process, call, clsid, id, mask, flags, title, html"
                                      " FROM bubble_journal ORDER BY seq");
    while (q.Row()) {
        // The class is left empty here and filled from its blob below.
        AUTO_BUBBLE_EVENT e{q.Utf8(0), DWORD(q.Int(1)), q.Utf8(2), {}, DWORD(q.Int(4)), DWORD(q.Int(5)),
                            DWORD(q.Int(6)), q.Text(7), q.Text(8)};
        std::span<const BYTE> guid = q.Bytes(3);
        if (guid.size() == sizeof(CLSID))
            std::memcpy(&e.clsid, guid.data(), sizeof(CLSID));
        events.push_back(std::move(e));
    }
    return events;
}

}  // namespace plat::shell

using namespace plat::shell;

PLATFORM_API std::vector<AUTO_BUBBLE> Auto_ListBubbles()
{
    return ListBubbles();
}

PLATFORM_API BOOL Auto_PressBubbleCommand(const CLSID &clsid, DWORD id, UINT command)
{
    return PressBubbleCommand(clsid, id, command) ? TRUE : FALSE;
}

PLATFORM_API std::vector<AUTO_BUBBLE_EVENT> Auto_ReadBubbleJournal()
{
    return ReadBubbleJournal();
}

extern "C" PLATFORM_API LRESULT SHNotificationAdd(SHNOTIFICATIONDATA *data)
{
    // A refused record returns before the journal and leaves no trace there.
    if (!ValidRecord(data))
        return ERROR_INVALID_PARAMETER;
    Session session;
    if (!session.Db())
        return ERROR_NOT_SUPPORTED;
    // Purging first frees the class and id of a dead process's bubble, which would otherwise make
    // this add fail as a duplicate.
    PurgeDead(*session.Db());
    Journal(*session.Db(), "add", data->clsid, data->dwID, 0, data);
    return Add(*session.Db(), *data);
}

extern "C" PLATFORM_API LRESULT SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA *data)
{
    if (!ValidRecord(data))
        return ERROR_INVALID_PARAMETER;
    Session session;
    if (!session.Db())
        return ERROR_NOT_SUPPORTED;
    PurgeDead(*session.Db());
    Journal(*session.Db(), "update", data->clsid, data->dwID, mask, data);
    int64_t seq = FindBubble(*session.Db(), data->clsid, data->dwID);
    // An update does not create a missing bubble.
    return seq ? Update(*session.Db(), seq, mask, *data) : ERROR_NO_MATCH;
}

extern "C" PLATFORM_API LRESULT SHNotificationRemove(const CLSID *clsid, DWORD id)
{
    if (!clsid)
        return ERROR_INVALID_PARAMETER;
    Session session;
    if (!session.Db())
        return ERROR_NOT_SUPPORTED;
    plat::devicedb::Database &db = *session.Db();
    PurgeDead(db);
    Journal(db, "remove", *clsid, id, 0, nullptr);
    int64_t seq = FindBubble(db, *clsid, id);
    if (!seq)
        return ERROR_NO_MATCH;
    // Commands have no link in the schema that would delete them with their bubble, so they are
    // deleted by hand. The caller gets the result of the second delete.
    db.Query("DELETE FROM bubble_commands WHERE bubble = ?").Bind(1, seq).Run();
    return db.Query("DELETE FROM bubbles WHERE seq = ?").Bind(1, seq).Run();
}
