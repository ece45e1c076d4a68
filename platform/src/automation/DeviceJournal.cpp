#include "automation/DeviceJournal.h"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "user/RunStatement.h"
#include "user/RunTable.h"

namespace plat::automation {

namespace {

using plat::wm::run::Retry;
using plat::wm::run::Stmt;

// Ids only grow (AUTOINCREMENT), so the id order is the order of writing even
// after rows were taken or cleared.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS modal_journal(id INTEGER PRIMARY KEY AUTOINCREMENT, process INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, caption BLOB NOT NULL, text BLOB NOT NULL, flags INTEGER NOT NULL,"
    " answer INTEGER NOT NULL, how INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS modal_answers(id INTEGER PRIMARY KEY AUTOINCREMENT, match BLOB NOT NULL,"
    " button INTEGER NOT NULL);";

// The run database of the current device with this file's tables in it, held
// open while the object lives; Db() is null when the device has none.
class Session {
public:
    Session()
    {
        m_db = plat::wm::run::Database(&m_keep);
        if (m_db && !EnsureSchema())
            m_db = nullptr;
    }

    sqlite3 *Db() const { return m_db; }

private:
    bool EnsureSchema()
    {
        // Once per run database: a device switch brings a new one.
        static std::mutex mutex;
        static std::weak_ptr<const void> &ready = *new std::weak_ptr<const void>;
        std::lock_guard lock(mutex);
        if (ready.lock() == m_keep)
            return true;
        // A fixed statement without parameters.
        if (!Retry([&] { return sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK; }))
            return false;
        ready = m_keep;
        return true;
    }

    std::shared_ptr<const void> m_keep;
    sqlite3 *m_db = nullptr;
};

// Deletes one queued answer; true only for the caller whose statement removed
// it, so of two processes claiming the same row exactly one wins.
bool Claim(sqlite3 *db, int64_t id)
{
    // Other threads of this process share the connection: the change count
    // must be this statement's.
    sqlite3_mutex *connection = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(connection);
    bool claimed = Retry([&] { return Stmt(db, "DELETE FROM modal_answers WHERE id = ?").Bind(1, id).Run(); }) &&
                   sqlite3_changes(db) == 1;
    sqlite3_mutex_leave(connection);
    return claimed;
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
    Retry([&] {
        return Stmt(session.Db(),
                    "INSERT INTO modal_journal(process, kind, caption, text, flags, answer, how)"
                    " VALUES(?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, int64_t(event.process))
            .Bind(2, int64_t(event.kind))
            .Bind(3, std::u16string_view(event.caption))
            .Bind(4, std::u16string_view(event.text))
            .Bind(5, int64_t(event.flags))
            .Bind(6, int64_t(event.answer))
            .Bind(7, int64_t(event.how))
            .Run();
    });
}

std::vector<AUTO_MODAL_EVENT> ReadDeviceEvents()
{
    Session session;
    std::vector<AUTO_MODAL_EVENT> events;
    Stmt q(session.Db(), "SELECT process, kind, caption, text, flags, answer, how FROM modal_journal ORDER BY id");
    while (q.Row()) {
        if (!ValidHow(q.Int(6)) || q.Int(0) < 0 || q.Int(0) > int64_t(UINT32_MAX))
            continue;
        events.push_back({DWORD(q.Int(0)), int(q.Int(1)), q.Text16(2), q.Text16(3), UINT(q.Int(4)),
                          INT_PTR(q.Int(5)), AUTO_HOW(q.Int(6))});
    }
    return events;
}

void ClearDeviceEvents()
{
    Session session;
    if (session.Db())
        Retry([&] { return Stmt(session.Db(), "DELETE FROM modal_journal").Run(); });
}

bool QueueDeviceAnswer(std::u16string_view match, int button)
{
    Session session;
    if (!session.Db())
        return false;
    return Retry([&] {
        return Stmt(session.Db(), "INSERT INTO modal_answers(match, button) VALUES(?, ?)")
            .Bind(1, match)
            .Bind(2, int64_t(button))
            .Run();
    });
}

void ClearDeviceAnswers()
{
    Session session;
    if (session.Db())
        Retry([&] { return Stmt(session.Db(), "DELETE FROM modal_answers").Run(); });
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
        Stmt q(session.Db(), "SELECT id, match, button FROM modal_answers ORDER BY id");
        while (q.Row())
            if (FitsInt(q.Int(2)) && Matches(q.Text16(1), caption, text))
                candidates.push_back({q.Int(0), q.Int(2)});
    }
    // A row another process took meanwhile fails its claim; the next
    // matching one is then the oldest left.
    for (const Candidate &c : candidates) {
        if (!Claim(session.Db(), c.id))
            continue;
        *button = int(c.button);
        return true;
    }
    return false;
}

}  // namespace plat::automation
