// The string-list and string reads over a backend that returns the input as its text. No text
// makes them fail: they return a list (or a string) for every input, and out of memory is the
// only exception allowed to escape. A non-empty list text has one item per space plus one.

#include "fuzz_check.h"

#include "support/recording_storage.h"

#include <SettingsWrapper/SettingsWrapper.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

using fuzzing::require;
using testing_support::RecordingStorage;
using Zelkar::App::SettingsWrapper;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto storage = RecordingStorage::create();
    storage->putText("list", text);
    storage->putText("text", text);
    // The default that the read passed, which is the absent-value marker.
    const auto marker = [&storage] { return storage->calls().back().text; };
    const QStringList fallbackList{QStringLiteral("fallback"), QString()};
    const QString fallbackText = QStringLiteral("fallback");

    try {
        const QStringList items = SettingsWrapper<QStringList>(storage, "list", fallbackList).get();
        if (text == marker()) {
            require(items == fallbackList, "the marker yields the default");
        } else if (text.empty()) {
            require(items.isEmpty(), "the empty text yields an empty list");
        } else {
            const auto spaces = std::count(text.begin(), text.end(), ' ');
            require(items.size() == spaces + 1, "one item per space plus one");
        }

        const QString value = SettingsWrapper<QString>(storage, "text", fallbackText).get();
        if (text == marker()) {
            require(value == fallbackText, "the marker yields the default");
        } else {
            require(value == QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                    "the text is read as UTF-8");
        }
    } catch (const std::bad_alloc&) {
        // Out of memory is the one failure that may reach the caller.
    }
    require(storage.use_count() == 1, "every share is released");
    return 0;
}
