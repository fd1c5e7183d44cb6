// Preloaded into the programs that qemu-user runs in the s390x build (scripts/cross-test
// builds it into the sysroot; s390x-linux-gnu.cmake passes it to qemu).
//
// Qt 5.15's QProcess starts a child with clone(CLONE_PIDFD) once waitid(P_PIDFD, ...) shows
// that the kernel knows process file descriptors. qemu-user 7.2 hands that waitid to the host
// kernel, which knows them, but refuses the clone flag, so every QProcess::start fails under
// emulation. Answering the probe with ENOSYS makes Qt take its classic fork-and-SIGCHLD path,
// which qemu runs correctly.

#include <dlfcn.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

constexpr long pidfdIdType = 3;  // P_PIDFD
constexpr int syscallArguments = 6;

using SyscallFunction = long (*)(long, ...);

// Not a function-local static: the C++ runtime waits on a contended local static's guard
// through syscall(SYS_futex), so a guarded static in here would be entered again from its
// own initialisation and crash threads that make a first call together. A constant-initialised
// atomic needs no guard; threads that race to fill it store the same address.
std::atomic<SyscallFunction> nextSyscall{nullptr};

SyscallFunction next()
{
    SyscallFunction function = nextSyscall.load(std::memory_order_acquire);
    if (function == nullptr) {
        function = reinterpret_cast<SyscallFunction>(dlsym(RTLD_NEXT, "syscall"));
        nextSyscall.store(function, std::memory_order_release);
    }
    return function;
}

}  // namespace

// Same declaration as glibc's <unistd.h>.
extern "C" long syscall(long number, ...) noexcept
{
    // Six arguments, whatever the call takes, as glibc's own syscall() reads them.
    long arguments[syscallArguments];
    std::va_list list;
    va_start(list, number);
    for (long& argument : arguments) {
        argument = va_arg(list, long);
    }
    va_end(list);

    if (number == SYS_waitid && arguments[0] == pidfdIdType) {
        errno = ENOSYS;
        return -1;
    }
    return next()(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                  arguments[5]);
}

// The programs that a test starts run through qemu again and are handed the library there;
// keeping it out of their environment also keeps host programs (setpriv) free of it.
__attribute__((constructor)) static void keepOutOfChildren()
{
    unsetenv("LD_PRELOAD");
}
