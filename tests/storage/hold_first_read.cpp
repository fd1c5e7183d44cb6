// Preloaded into a test's child process: holds the process right after its first read of one
// file, so that a test can change the file in the moment between that read and whatever the
// process does next. For Qt that moment lies between reading a settings file and noting its
// size and time.
//
// HOLD_FIRST_READ_OF  the file, as /proc/self/fd names it (absolute, no symbolic links)
// HOLD_SIGNAL         a path prefix: the library creates <prefix>.held once it holds, and goes
//                     on once <prefix>.go exists (or after a minute)

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

std::atomic<bool> held{false};

bool isTheFile(int descriptor, const char* target)
{
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char path[4096];
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 && std::string(path, static_cast<std::size_t>(length)) == target;
}

void hold(const std::string& signal)
{
    const std::string heldFile = signal + ".held";
    const std::string goFile = signal + ".go";
    const int marker = ::open(heldFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) {
        ::close(marker);
    }
    for (int waited = 0; waited < 60000 && ::access(goFile.c_str(), F_OK) != 0; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    static const auto next = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    const ssize_t result = next(descriptor, buffer, count);
    const char* target = std::getenv("HOLD_FIRST_READ_OF");
    const char* signal = std::getenv("HOLD_SIGNAL");
    if (result > 0 && target != nullptr && signal != nullptr && !held.load()
        && isTheFile(descriptor, target) && !held.exchange(true)) {
        hold(signal);
    }
    return result;
}
