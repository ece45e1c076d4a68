#include "automation/DeviceJournal.h"

#include <memory>
#include <mutex>

#include "internal/DeviceDb.h"
#include "user/RunTable.h"

namespace plat::automation {

namespace {

using devicedb::Statement;

// Ids only grow (AUTOINCREMENT), so the id order is the order of writing even
// after rows were taken or cleared.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS modal_journal(id INTEGER PRIMARY KEY AUTOINCREMENT, process INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, caption BLOB NOT NULL, text BLOB NOT NULL, flags INTEGER NOT NULL,"
    " answer INTEGER NOT NULL, how INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS modal_answers(id INTEGER PRIMARY KEY AUTOINCREMENT, match BLOB NOT NULL,"
    " button INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS menu_answers(id INTEGER PRIMARY KEY AUTOINCREMENT, path BLOB NOT NULL);";

// Made once and never destroyed: sessions may outlive static destruction.
plat::wm::run::TablesMade &Made()
{
    static plat::wm::run::TablesMade &made = *new plat::wm::run::TablesMade;
    return made;
}

// The run database of the current device with this file's tables in it, held
// open while the object lives; Db() is null when the device has none.
class Session : public plat::wm::run::TablesSession {
public:
    Session() : TablesSession(kSchema, Made()) {}
};

// Deletes one queued answer; true only for the caller whose statement removed
// it, so of two processes claiming the same row exactly one wins. The row
// comes back from the statement itself, as other threads of this process
// share the connection.
bool Claim(devicedb::Database &db, int64_t id)
{
    Statement remove = db.Query("DELETE FROM modal_answers WHERE id = ? RETURNING id");
    return remove.Bind(1, id).Row() && remove.Run() == ERROR_SUCCESS;
}

bool Matches(std::u16string_view match, std::u16string_view caption, std::u16string_view text)
{
    return match == caption || text.find(match) != std::u16string_view::npos;
}

bool FitsInt(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

bool ValidHow(int64_t how)
{
    return how >= int64_t(AUTO_HOW::Responder) && how <= int64_t(AUTO_HOW::DeviceQueue);
}

}  // namespace

void RecordDeviceEvent(const AUTO_MODAL_EVENT &event)
{
    Session session;
    if (!session.Db())
        return;
    session.Db()
        ->Query("INSERT INTO modal_journal(process, kind, caption, text, flags, answer, how)"
                " VALUES(?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, event.process)
        .Bind(2, event.kind)
        .Bind(3, std::u16string_view(event.caption))
        .Bind(4, std::u16string_view(event.text))
        .Bind(5, event.flags)
        .Bind(6, event.answer)
        .Bind(7, int64_t(event.how))
        .Run();
}

std::vector<AUTO_MODAL_EVENT> ReadDeviceEvents()
{
    Session session;
    std::vector<AUTO_MODAL_EVENT> events;
    if (!session.Db())
        return events;
    Statement q = session.Db()->Query("SELECT process, kind, caption, text, flags, answer, how FROM modal_journal"
                                      " ORDER BY id");
    while (q.Row()) {
        if (!ValidHow(q.Int(6)) || q.Int(0) < 0 || q.Int(0) > int64_t(UINT32_MAX))
            continue;
        events.push_back({DWORD(q.Int(0)), int(q.Int(1)), q.Text(2), q.Text(3), UINT(q.Int(4)),
                          INT_PTR(q.Int(5)), AUTO_HOW(q.Int(6))});
    }
    return events;
}

void ClearDeviceEvents()
{
    Session session;
    if (session.Db())
        session.Db()->Exec("DELETE FROM modal_journal");
}

bool QueueDeviceAnswer(std::u16string_view match, int button)
{
    Session session;
    if (!session.Db())
        return false;
    return session.Db()->Query("INSERT INTO modal_answers(match, button) VALUES(?, ?)").Bind(1, match).Bind(2, button).Run() ==
           ERROR_SUCCESS;
}

void ClearDeviceAnswers()
{
    Session session;
    if (!session.Db())
        return;
    session.Db()->Exec("DELETE FROM modal_answers");
    session.Db()->Exec("DELETE FROM menu_answers");
}

bool QueueDeviceMenuAnswer(std::u16string_view path)
{
    Session session;
    if (!session.Db())
        return false;
    return session.Db()->Query("INSERT INTO menu_answers(path) VALUES(?)").Bind(1, path).Run() == ERROR_SUCCESS;
}

bool TakeDeviceMenuAnswer(std::u16string *path)
{
    Session session;
    if (!session.Db())
        return false;
    for (;;) {
        int64_t id = 0;
        {
            Statement q = session.Db()->Query("SELECT id, path FROM menu_answers ORDER BY id LIMIT 1");
            if (!q.Row())
                return false;
            id = q.Int(0);
            *path = q.Text(1);
        }
        // Another process may have taken this one meanwhile: then the next.
        Statement remove = session.Db()->Query("DELETE FROM menu_answers WHERE id = ? RETURNING id");
        if (remove.Bind(1, id).Row() && remove.Run() == ERROR_SUCCESS)
            return true;
    }
}

bool TakeDeviceAnswer(std::u16string_view caption, std::u16string_view text, int *button)
{
    Session session;
    if (!session.Db())
        return false;
    struct Candidate {
        int64_t id;
        int64_t button;
    };
    std::vector<Candidate> candidates;
    {
        Statement q = session.Db()->Query("SELECT id, match, button FROM modal_answers ORDER BY id");
        while (q.Row())
            if (FitsInt(q.Int(2)) && Matches(q.Text(1), caption, text))
                candidates.push_back({q.Int(0), q.Int(2)});
    }
    // A row another process took meanwhile fails its claim; the next
    // matching one is then the oldest left.
    for (const Candidate &c : candidates) {
        if (!Claim(*session.Db(), c.id))
            continue;
        *button = int(c.button);
        return true;
    }
    return false;
}

}  // namespace plat::automation
