// Corvane's package exports: slides and attachment files into an MMS MIME
// package, and a package back into files. Any program may call them, in
// any thread; the records are described in corvane/MmsWrap.h.
#include <memory>
#include <mutex>
#include <new>

#include "core/framework/Global.h"
#include "core/media/MediaFilters.h"
#include "corvane/MmsWrap.h"
#include "transport/MimeWrapper.h"

namespace {

// Both exports work through the process's global object and its store, so
// one call runs at a time.
std::mutex g_wrapLock;

// A wrap that had to make the process's global object ends it again; one
// the process had before stays, since it may hold forms, engines and lists
// that others use.
class GlobalScope {
public:
    GlobalScope() : m_bExisted(QVR_Global::PeekGlobal() != nullptr) {}
    ~GlobalScope()
    {
        if (!m_bExisted)
            QVR_Global::DestroyGlobal();
    }
    GlobalScope(const GlobalScope &) = delete;
    GlobalScope &operator=(const GlobalScope &) = delete;

private:
    bool m_bExisted;
};

// The picker filter that decides which attachments may go, built for the
// call and emptied after it.
class PickerFilterScope {
public:
    PickerFilterScope() : m_pGlobal(QVR_Global::GetGlobal())
    {
        if (m_pGlobal)
            Config_BuildObjectPickerFilter(&m_pGlobal->m_strPickerFilter);
    }
    ~PickerFilterScope()
    {
        if (m_pGlobal)
            m_pGlobal->m_strPickerFilter.Empty();
    }
    PickerFilterScope(const PickerFilterScope &) = delete;
    PickerFilterScope &operator=(const PickerFilterScope &) = delete;

    bool IsReady() const { return m_pGlobal != nullptr; }

private:
    QVR_Global *m_pGlobal;
};

// The engine instances a call brings up to measure its media go with it;
// those the process had before stay for their users.
class EngineScope {
public:
    EngineScope()
        : m_pGlobal(QVR_Global::GetGlobal()), m_bHadAudio(m_pGlobal && m_pGlobal->m_pAudioEngine),
          m_bHadVideo(m_pGlobal && m_pGlobal->m_pVideoEngine)
    {
    }
    ~EngineScope()
    {
        if (!m_pGlobal)
            return;
        if (!m_bHadAudio && m_pGlobal->m_pAudioEngine)
            QVR_Global::UninitAudioInstance();
        if (!m_bHadVideo && m_pGlobal->m_pVideoEngine)
            QVR_Global::UninitVideoInstance();
    }
    EngineScope(const EngineScope &) = delete;
    EngineScope &operator=(const EngineScope &) = delete;

private:
    QVR_Global *m_pGlobal;
    bool m_bHadAudio;
    bool m_bHadVideo;
};

int CheckWrapRequest(const MMS_WRAP_INFO *info, LPCWSTR packagePath)
{
    if (!packagePath)
        return MMS_WRAP_BAD_ARGUMENTS;
    if (const int result = Wrap_CheckRecords(info))
        return result;
    return Wrap_CheckFilesExist(info);
}

int Wrap(MMS_WRAP_INFO *info, LPCWSTR packagePath, LPCWSTR appId, LPCWSTR replyAppId)
{
    if (const int result = Wrap_CheckSlideStructure(info))
        return result;
    if (const int result = Wrap_CheckFilesAllowed(info))
        return result;
    std::unique_ptr<CMimeWrapper> wrapper(new (std::nothrow) CMimeWrapper(info));
    if (!wrapper)
        return MMS_WRAP_NO_RESOURCES;
    if (const int result = wrapper->OpenWorkspace(appId, replyAppId))
        return result;
    if (const int result = wrapper->Wrap())
        return result;
    return wrapper->CopyPackageTo(packagePath);
}

}  // namespace

extern "C" CORE_EXPORT int VelmMMS_WrapMime(const MMS_WRAP_INFO *info, LPCWSTR packagePath, LPCWSTR appId,
                                            LPCWSTR replyAppId)
{
    std::lock_guard<std::mutex> hold(g_wrapLock);
    // Ends last, after everything the call set up in the global object.
    const GlobalScope global;
    if (const int result = CheckWrapRequest(info, packagePath))
        return result;
    PickerFilterScope filter;
    if (!filter.IsReady())
        return MMS_WRAP_NO_RESOURCES;
    const EngineScope engines;
    // The records are only read on this road.
    return Wrap(const_cast<MMS_WRAP_INFO *>(info), packagePath, appId, replyAppId);
}

// The process's global object stays, as it is after any other call.
extern "C" CORE_EXPORT int VelmMMS_UnwrapMime(LPCWSTR packagePath, LPCWSTR outFolder, MMS_WRAP_INFO *info)
{
    std::lock_guard<std::mutex> hold(g_wrapLock);
    if (!packagePath || !outFolder)
        return MMS_WRAP_BAD_ARGUMENTS;
    if (const int result = Unwrap_CheckRecords(info))
        return result;
    if (const int result = Unwrap_CheckPaths(packagePath, outFolder))
        return result;
    const EngineScope engines;
    std::unique_ptr<CMimeWrapper> wrapper(new (std::nothrow) CMimeWrapper(info));
    if (!wrapper)
        return MMS_WRAP_NO_RESOURCES;
    if (const int result = wrapper->OpenWorkspace(nullptr, nullptr))
        return result;
    return wrapper->Unwrap(packagePath, outFolder);
}
