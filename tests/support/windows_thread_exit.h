#pragma once

// Windows test programs only (support/windows_thread_exit.cpp).
namespace testing_support {

// True while a thread of this process has been created but does not run yet, or has ended its
// own function but not yet gone: what the program waits out at exit.
bool threadsAreStartingOrEnding();

}  // namespace testing_support
