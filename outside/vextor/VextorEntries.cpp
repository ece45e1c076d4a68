// The library's calls. A player handle is checked against the players this
// library made before it is used.
#include <memory>
#include <mutex>
#include <set>

#include "Player.h"
#include "vextor/Vextor.h"

using vextor::Player;

namespace {

// Success is zero here, so callers must compare the result and not test it as a truth value.
// VX_SelectFile differs.
constexpr int kOk = 0;
constexpr int kFailed = -1;

// Owns the players: each pointer in the set was made by Make and stays until Release takes it out.
// The mutex guards the set, not the players in it.
class PlayerTable {
public:
    static PlayerTable &Get()
    {
        static PlayerTable table;
        return table;
    }
    Player *Make()
    {
        // Built before the lock is taken, so constructing a player doesn't hold up calls on
        // others.
        auto player = std::make_unique<Player>();
        std::lock_guard lock(m_mutex);
        return *m_players.insert(player.release()).first;
    }
    Player *Find(VX_PLAYER handle)
    {
        std::lock_guard lock(m_mutex);
        // Compares the pointer's value without following it, so a null or unknown handle is simply
        // not found.
        auto it = m_players.find(static_cast<Player *>(handle));
        return it == m_players.end() ? nullptr : *it;
    }
    bool Release(VX_PLAYER handle)
    {
        Player *player = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_players.find(static_cast<Player *>(handle));
            if (it == m_players.end())
                return false;
            player = *it;
            // Erased under the lock and deleted after it: of two releases of one handle only one
            // finds the entry, and the other reports failure instead of deleting twice. The
            // destructor runs without blocking the table.
            m_players.erase(it);
        }
        delete player;
        return true;
    }

private:
    std::mutex m_mutex;
    std::set<Player *> m_players;
};

int Result(bool ok) { return ok ? kOk : kFailed; }

}  // namespace

VEXTOR_API VX_PLAYER VX_CreatePlayer() { return PlayerTable::Get().Make(); }

VEXTOR_API int VX_ReleasePlayer(VX_PLAYER player) { return Result(PlayerTable::Get().Release(player)); }

VEXTOR_API VX_FILE VX_OpenFile(VX_PLAYER handle, LPCWSTR path)
{
    Player *player = PlayerTable::Get().Find(handle);
    // A null or empty path gives the same null result as an unknown player.
    if (!player || !path || !*path)
        return nullptr;
    return player->Open(path);
}

VEXTOR_API int VX_CloseFile(VX_PLAYER handle, VX_FILE file)
{
    Player *player = PlayerTable::Get().Find(handle);
    // The player test comes first in the condition, so Close isn't called through a null pointer;
    // the calls below rely on the same order.
    return Result(player && player->Close(file));
}

VEXTOR_API int VX_SelectFile(VX_PLAYER handle, VX_FILE file)
{
    Player *player = PlayerTable::Get().Find(handle);
    // Returns 1 for success and 0 for failure, unlike the calls that go through Result, where 0 is
    // success.
    return player && player->Select(file) ? 1 : 0;
}

VEXTOR_API int VX_GetSVGInfo(VX_PLAYER handle, VX_SVG_INFO *info)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && info && player->GetInfo(info));
}

VEXTOR_API int VX_SetDisplayParam(VX_PLAYER handle, const VX_DISPLAY *display)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && display && player->SetDisplay(*display));
}

// Needs a valid player but uses nothing from it: the drawing is loaded from the path for this call
// alone, delivered once and freed on return, so a file open in the player is left as it was.
VEXTOR_API int VX_GetFirstFrame(VX_PLAYER handle, LPCWSTR path, const VX_DISPLAY *display)
{
    if (!PlayerTable::Get().Find(handle) || !path || !display)
        return kFailed;
    std::unique_ptr<vextor::Drawing> drawing = vextor::LoadDrawing(path);
    return Result(drawing && vextor::DeliverFrame(*drawing, *display, {}));
}

VEXTOR_API int VX_Play(VX_PLAYER handle)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->Play());
}

VEXTOR_API int VX_Pause(VX_PLAYER handle)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->Pause());
}

VEXTOR_API int VX_Stop(VX_PLAYER handle)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->Stop());
}

VEXTOR_API int VX_Pan(VX_PLAYER handle, int dx, int dy)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->Pan(dx, dy));
}

VEXTOR_API int VX_ZoomByPoint(VX_PLAYER handle, int x, int y, int step)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->ZoomByPoint(x, y, step));
}

// The rectangle is ignored; the call asks the player for a redraw whatever its numbers are.
VEXTOR_API int VX_InvalidateRect(VX_PLAYER handle, int, int, int, int)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->Redraw());
}

VEXTOR_API int VX_SetEvent(VX_PLAYER handle, UINT message, int xOrKey, int y)
{
    Player *player = PlayerTable::Get().Find(handle);
    return Result(player && player->Input(message, xOrKey, y));
}

VEXTOR_API int VX_SetCallback(VX_PLAYER handle, int kind, VX_EVENTPROC callback, VX_CALLBACK_CONTEXT *context)
{
    Player *player = PlayerTable::Get().Find(handle);
    // Link events are the one kind supported; another kind fails and leaves the present callback
    // in place.
    if (!player || kind != VX_EVENT_LINK)
        return kFailed;
    player->SetEventCallback(callback, context);
    return kOk;
}

// The target folder and the two further arguments name what the caller
// packs into; the drawing always goes to the target path as a whole.
VEXTOR_API int VX_Pack(VX_PLAYER handle, LPCWSTR targetPath, LPCWSTR, int, int)
{
    Player *player = PlayerTable::Get().Find(handle);
    // A null or empty target path fails before the player is asked to pack.
    return Result(player && targetPath && *targetPath && player->Pack(targetPath));
}
