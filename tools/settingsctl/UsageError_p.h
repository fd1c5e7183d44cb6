#pragma once

#include <stdexcept>

namespace settingsctl {

/// Bad input on the command line: an unknown command, option or type, a value that does not
/// parse as its type. Reported with exit status 2, always before anything is written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace settingsctl
