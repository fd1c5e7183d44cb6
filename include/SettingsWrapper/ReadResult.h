#pragma once

#include <optional>
#include <string>

namespace Zelkar::App {

/// What `SettingsWrapper<T>::tryGet()` read: the value to use, and why the stored value was
/// not used, if it was not.
template <typename T>
struct ReadResult {
    /// The stored value; the default when nothing is stored or the stored value does not
    /// convert to `T`.
    T value;
    /// Set exactly when a stored value was there but did not convert: the message of the
    /// conversion's exception, which names the key.
    std::optional<std::string> error;
};

}  // namespace Zelkar::App
