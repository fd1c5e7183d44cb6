#pragma once

// The lock inside the ready backends: Windows' slim reader/writer lock there, the standard
// library's locks elsewhere. MinGW-w64's std::shared_mutex (over winpthreads) is not safe:
// winpthreads sets up a statically initialised reader/writer lock on its first use and fails
// with EINVAL the calls that meet it while it does, std::shared_mutex goes on as if it held the
// lock, and its later unlock breaks the lock for good. Its std::mutex excludes soundly but
// allocates its state on the first lock and can then fail with std::system_error. The slim
// lock needs no set-up, allocates nothing and never fails.

#ifdef _WIN32

namespace Zelkar::App::detail {

/// A reader/writer lock over Windows' SRWLOCK, exclusive (`lock`) or shared (`lock_shared`);
/// not recursive. Windows' own header stays out of this one.
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;
    ~SlimLock() = default;

    void lock() noexcept;
    void unlock() noexcept;
    void lock_shared() noexcept;
    void unlock_shared() noexcept;

private:
    void* m_state = nullptr;  // the SRWLOCK itself: one pointer, null when free (SRWLOCK_INIT)
};

using SharedMutex = SlimLock;
using Mutex = SlimLock;

}  // namespace Zelkar::App::detail

#else

#include <mutex>
#include <shared_mutex>

namespace Zelkar::App::detail {

using SharedMutex = std::shared_mutex;
using Mutex = std::mutex;

}  // namespace Zelkar::App::detail

#endif
