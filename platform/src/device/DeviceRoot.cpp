#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include "internal/Device.h"
#include "platform/testing.h"

namespace plat {
namespace {

// The device folder of this process: chosen once from the environment or
// switched by a test, and made on first use.
class DeviceFolder {
public:
    static DeviceFolder &Instance()
    {
        // Never destroyed: threads of the process may still use the device while it exits.
        static DeviceFolder &folder = *new DeviceFolder;
        return folder;
    }

    void Switch(const char *hostFolder)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_root = hostFolder && *hostFolder ? Absolute(hostFolder) : std::string();
        m_made = false;
    }

    std::string Root()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_root.empty())
            m_root = Absolute(DefaultFolder());
        if (!m_made)
            m_made = Make(m_root);
        return m_root;
    }

private:
    static const char *DefaultFolder()
    {
        const char *env = std::getenv("TESSALY_DEVICE");
        return env && *env ? env : "./device";
    }

    static std::string Absolute(const char *folder)
    {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(folder, ec);
        if (ec)
            return folder;
        std::string s = p.lexically_normal().string();
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    }

    // Makes D and D/fs; a failure is retried on the next use.
    static bool Make(const std::string &root)
    {
        std::error_code ec;
        std::filesystem::create_directories(root + "/fs", ec);
        struct stat st;
        return ::stat((root + "/fs").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    std::mutex m_lock;
    std::string m_root;
    bool m_made = false;
};

}  // namespace

std::string DeviceRoot()
{
    return DeviceFolder::Instance().Root();
}

std::string DeviceFile(const char *name)
{
    return DeviceRoot() + "/" + name;
}

}  // namespace plat

PLATFORM_API void Test_SetDevice(const char *hostFolder)
{
    plat::DeviceFolder::Instance().Switch(hostFolder);
}

PLATFORM_API std::string Test_GetDevice()
{
    return plat::DeviceRoot();
}
