// The largest amount of heap a piece of work held at once, measured through
// the sanitizer allocator's hooks: every malloc, new and calloc of the
// process and its libraries counts, so a decoder cannot hide a buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

class AllocationPeak {
public:
    // Starts measuring from what is held now.
    AllocationPeak()
    {
        Install();
        m_base = s_live.load();
        s_peak.store(m_base);
    }

    // Whether the build's allocator lets the peak be measured.
    static bool Available()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    // Bytes held at the peak beyond what was held at the start.
    int64_t Bytes() const { return s_peak.load() - m_base; }

private:
    static void Install()
    {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        (void)installed;
#endif
    }

#if defined(__SANITIZE_ADDRESS__)
    static void OnMalloc(const volatile void *, size_t size)
    {
        const int64_t live = s_live.fetch_add(int64_t(size)) + int64_t(size);
        int64_t peak = s_peak.load();
        while (live > peak && !s_peak.compare_exchange_weak(peak, live)) {
        }
    }

    static void OnFree(const volatile void *p) { s_live.fetch_sub(int64_t(__sanitizer_get_allocated_size(p))); }
#endif

    static inline std::atomic<int64_t> s_live{0};
    static inline std::atomic<int64_t> s_peak{0};
    int64_t m_base = 0;
};
