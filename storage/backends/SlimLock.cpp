#include <SettingsWrapper/detail/StorageLock.h>

#include <windows.h>

namespace Zelkar::App::detail {

namespace {

// The state member is the SRWLOCK: a structure of one pointer, all zero when free.
static_assert(sizeof(SRWLOCK) == sizeof(void*));
static_assert(alignof(SRWLOCK) == alignof(void*));

PSRWLOCK slimLock(void*& state)
{
    return reinterpret_cast<PSRWLOCK>(&state);
}

}  // namespace

void SlimLock::lock() noexcept
{
    AcquireSRWLockExclusive(slimLock(m_state));
}

void SlimLock::unlock() noexcept
{
    ReleaseSRWLockExclusive(slimLock(m_state));
}

void SlimLock::lock_shared() noexcept
{
    AcquireSRWLockShared(slimLock(m_state));
}

void SlimLock::unlock_shared() noexcept
{
    ReleaseSRWLockShared(slimLock(m_state));
}

}  // namespace Zelkar::App::detail
