// A device file the engine reads: opened through the platform's file calls,
// or through its file-DRM calls when the file is protected, with the rights
// request the instance's callbacks give.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/holders.h"
#include "platform/windows.h"

// What a protected file is opened for; the rights callback fills the options
// differently for playing and for measuring.
enum EngineUse {
    ENGINE_USE_PLAY = 0,
    ENGINE_USE_MEASURE = 1,
};

class EngineSource {
public:
    // Null when the file cannot be opened or its rights refuse the use;
    // `refused`, when given, tells the second from the first.
    static std::unique_ptr<EngineSource> Open(LPCWSTR path, const ENGINE_CALLBACKS &callbacks, EngineUse use,
                                              bool *refused = nullptr);

    // Bytes read, 0 at the end, -1 on error.
    int Read(uint8_t *buffer, int count);
    // New position, or -1. whence is SEEK_SET, SEEK_CUR or SEEK_END.
    int64_t Seek(int64_t offset, int whence);
    int64_t Size() const { return m_size; }
    // The whole file when it is at most `limit` bytes; false otherwise.
    bool ReadAll(std::string *bytes, int64_t limit);

private:
    explicit EngineSource(HANDLE file);

    FileHandle m_file;
    int64_t m_size = 0;
};
