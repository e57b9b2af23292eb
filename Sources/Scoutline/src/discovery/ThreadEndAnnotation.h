#pragma once

// Tells ThreadSanitizer that a QThread's end happens before QThread::wait returns. Qt marks the
// end under its own futex-based locks, which the sanitizer cannot see unless Qt itself was built
// with it; without these marks everything the ended thread touched looks raced with whatever the
// waiting thread does next. Both are empty in other builds.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace ScoutlineImpl {

// On the ending thread, as the last thing it does for us.
inline void markThreadEnd(void* thread)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(thread);
#else
    (void)thread;
#endif
}

// On the waiting thread, once QThread::wait has returned.
inline void observeThreadEnd(void* thread)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(thread);
#else
    (void)thread;
#endif
}

} // namespace ScoutlineImpl
