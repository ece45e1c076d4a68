// Processes. A program the host map names starts as a host program that
// inherits the device; a program the device merely has is only recorded in
// the launch journal. Every launch, started or not, appends one line to it.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/Device.h"
#include "internal/HostFd.h"
#include "internal/HostMap.h"
#include "internal/Journal.h"
#include "internal/KObject.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "platform/testing.h"

extern char **environ;

namespace plat {
namespace {

namespace fs = std::filesystem;

// The device's own programs, which exist without a file. The transport host
// is one of them until a host map names the program that stands in for it.
const char16_t *const kBuiltInPrograms[] = {u"\\Windows\\tmail.exe", u"\\Windows\\peghelp.exe",
                                            u"\\Windows\\cprog.exe", u"\\Windows\\TessalyTransport.exe"};

std::string FolderOfThisLibrary()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&DeviceProgramPath), &info) || !info.dli_fname)
        return {};
    return fs::path(info.dli_fname).parent_path().string();
}

// Beside the running program, then in the build's bin/ beside lib/.
std::optional<std::string> FindHostProgram(const std::string &name)
{
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (!ec)
            candidates.push_back(self.parent_path() / name);
        std::string lib = FolderOfThisLibrary();
        if (!lib.empty())
            candidates.push_back(fs::path(lib) / ".." / "bin" / name);
    }
    for (const fs::path &p : candidates) {
        struct stat st;
        if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0)
            return p.lexically_normal().string();
    }
    return std::nullopt;
}

bool DeviceHasProgram(const std::u16string &path)
{
    for (const char16_t *builtIn : kBuiltInPrograms)
        if (SameDevicePath(path, builtIn))
            return true;
    std::string host;
    struct stat st;
    return MapDevicePath(path.c_str(), PathUse::Existing, &host) && stat(host.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

// The arguments by the platform's command-line rules: blanks separate,
// quotes group, 2n backslashes before a quote give n and the quote groups,
// 2n+1 give n and a literal quote, "" inside quotes is a literal quote.
std::vector<std::string> SplitArguments(std::u16string_view s)
{
    std::vector<std::string> args;
    size_t i = 0;
    auto blank = [&](size_t at) { return s[at] == u' ' || s[at] == u'\t'; };
    for (;;) {
        while (i < s.size() && blank(i))
            ++i;
        if (i >= s.size())
            return args;
        std::u16string arg;
        bool quoted = false;
        while (i < s.size() && (quoted || !blank(i))) {
            if (s[i] == u'\\') {
                size_t n = 0;
                for (; i < s.size() && s[i] == u'\\'; ++i)
                    ++n;
                bool beforeQuote = i < s.size() && s[i] == u'"';
                arg.append(beforeQuote ? n / 2 : n, u'\\');
                if (beforeQuote && n % 2) {
                    arg += u'"';
                    ++i;
                }
            } else if (s[i] == u'"') {
                if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
                    arg += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg += s[i++];
            }
        }
        args.push_back(ToUtf8(arg));
    }
}

// The arguments as the journal writes them.
std::u16string_view ArgsText(LPCWSTR args)
{
    return args ? args : u"";
}

// The child's environment: ours, with the device it inherits.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 15) != "TESSALY_DEVICE=")
            env.push_back(*e);
    std::error_code ec;
    fs::path root = fs::absolute(DeviceRoot(), ec);
    env.push_back("TESSALY_DEVICE=" + (ec ? DeviceRoot() : root.lexically_normal().string()));
    return env;
}

std::vector<char *> PointerArray(std::vector<std::string> &strings)
{
    std::vector<char *> ptrs;
    for (std::string &s : strings)
        ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    return ptrs;
}

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOEXEC:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// What the programs the device started wrote on their standard output and
// error, appended: a phone's program has no console, and one started in the
// background must not hold its starter's streams, which a reader of the
// starter's output (a shell's $(...), a pipe) waits on until they close.
constexpr char kProgramOutput[] = "programs.log";

// posix_spawn execs at once in the child, which suits a multi-threaded
// caller; the child gets default signal handling, none of our descriptors,
// no input and the device's program log as its output.
class Spawner {
public:
    Spawner()
        : m_input(open("/dev/null", O_RDONLY | O_CLOEXEC)),
          m_output(open(DeviceFile(kProgramOutput).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
    {
        if (!m_output)
            m_output = HostFd(open("/dev/null", O_WRONLY | O_CLOEXEC));
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_adddup2(&m_actions, m_input.Get(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, m_output.Get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, m_output.Get(), STDERR_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        posix_spawnattr_init(&m_attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&m_attr, &none);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~Spawner()
    {
        posix_spawnattr_destroy(&m_attr);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    Spawner(const Spawner &) = delete;
    Spawner &operator=(const Spawner &) = delete;

    // Returns the child's pid, or 0 with the last error set.
    pid_t Run(const std::string &program, std::vector<std::string> args)
    {
        args.insert(args.begin(), program);
        std::vector<char *> argv = PointerArray(args);
        std::vector<std::string> env = ChildEnvironment();
        std::vector<char *> envp = PointerArray(env);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program.c_str(), &m_actions, &m_attr, argv.data(), envp.data());
        if (rc != 0) {
            SetLastError(ErrorFromErrno(rc));
            return 0;
        }
        return pid;
    }

private:
    HostFd m_input;
    HostFd m_output;
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

// A process and its first thread end together, with one exit code.
class ProcessObject : public ExitObject {
public:
    explicit ProcessObject(pid_t pid) : ExitObject(KType::Process), m_pid(pid), m_thread(new ExitObject(KType::Thread))
    {
    }

    DWORD Id() const { return DWORD(m_pid); }
    ExitObject *Thread() const { return m_thread.get(); }

    void Finish(DWORD code)
    {
        m_thread->End(code);
        End(code);
    }

    // Reaps the child on a thread of its own, so no zombie is left and waits
    // on the process end when it does.
    void WatchExit()
    {
        AddRef();
        std::thread([this] {
            int status = 0;
            pid_t rc;
            do
                rc = waitpid(m_pid, &status, 0);
            while (rc < 0 && errno == EINTR);
            Finish(ExitCodeOf(rc == m_pid ? status : -1));
            Release();
        }).detach();
    }

private:
    // A child killed by a signal ends with 128 + the signal, as a shell says.
    static DWORD ExitCodeOf(int status)
    {
        if (status < 0)
            return DWORD(-1);
        if (WIFEXITED(status))
            return DWORD(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            return DWORD(128 + WTERMSIG(status));
        return DWORD(-1);
    }

    pid_t m_pid;
    KRef<ExitObject> m_thread;
};

BOOL Fail(const std::u16string &program, LPCWSTR args, DWORD error)
{
    JournalLaunch(program, ArgsText(args), "failed");
    SetLastError(error);
    return FALSE;
}

BOOL Succeed(ProcessObject *process, LPPROCESS_INFORMATION pi)
{
    if (!pi) {
        process->Release();
        return TRUE;
    }
    process->Thread()->AddRef();
    pi->dwProcessId = process->Id();
    pi->dwThreadId = process->Id();
    pi->hThread = HandleFromObject(process->Thread());
    pi->hProcess = HandleFromObject(process);
    return TRUE;
}

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API BOOL CreateProcessW(LPCWSTR program, LPCWSTR args, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                                 BOOL, DWORD, LPVOID, LPCWSTR, STARTUPINFOW *, LPPROCESS_INFORMATION pi)
{
    using namespace plat;
    std::u16string path = DeviceProgramPath(program);
    if (path.empty())
        return Fail(path, args, ERROR_FILE_NOT_FOUND);
    std::optional<std::string> mapped = HostMapFind(path);
    if (!mapped) {
        if (!DeviceHasProgram(path))
            return Fail(path, args, ERROR_FILE_NOT_FOUND);
        JournalLaunch(path, ArgsText(args), "journal");
        auto *process = new ProcessObject(0);
        process->Finish(0);
        return Succeed(process, pi);
    }
    std::optional<std::string> host = FindHostProgram(*mapped);
    if (!host)
        return Fail(path, args, ERROR_FILE_NOT_FOUND);
    pid_t pid = Spawner().Run(*host, SplitArguments(args ? args : u""));
    if (pid == 0)
        return Fail(path, args, GetLastError());
    JournalLaunch(path, ArgsText(args), "started");
    auto *process = new ProcessObject(pid);
    process->WatchExit();
    return Succeed(process, pi);
}

PLATFORM_API BOOL GetExitCodeProcess(HANDLE h, LPDWORD code)
{
    if (!code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (h == GetCurrentProcess()) {
        *code = STILL_ACTIVE;
        return TRUE;
    }
    auto process = plat::RefFromHandle<plat::ExitObject>(h, plat::KType::Process);
    if (!process)
        return FALSE;
    *code = process->ExitCode();
    return TRUE;
}

}  // extern "C"

PLATFORM_API std::vector<TEST_LAUNCH> Test_ReadLaunchJournal()
{
    std::vector<TEST_LAUNCH> launches;
    for (auto &fields : plat::ReadJournal("launch.journal", 4))
        launches.push_back({fields[0], fields[1], fields[2], fields[3]});
    return launches;
}
