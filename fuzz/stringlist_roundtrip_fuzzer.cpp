// Any list written with forceSet reads back equal with get, over a backend that keeps text as
// it is. The one documented exception: a list of exactly one empty item reads back empty.
// Items are cut from the input at 0xFF bytes (which never occur in UTF-8) and read as UTF-8,
// so they hold any character, spaces, U+0000 and characters outside the BMP included.

#include "fuzz_check.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

using fuzzing::require;
using Zelkar::App::MemoryStorage;
using Zelkar::App::SettingsWrapper;

namespace {

QStringList itemsOf(const std::uint8_t* data, std::size_t size)
{
    QStringList items;
    const auto* const end = data + size;
    const auto* begin = data;
    for (;;) {
        const auto* const cut = std::find(begin, end, std::uint8_t{0xFF});
        items.append(
            QString::fromUtf8(reinterpret_cast<const char*>(begin), static_cast<int>(cut - begin)));
        if (cut == end) {
            return items;
        }
        begin = cut + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input stands for the empty list; any other input for its items.
    const QStringList written = size == 0 ? QStringList() : itemsOf(data, size);
    const auto storage = std::make_shared<MemoryStorage>();
    SettingsWrapper<QStringList> wrapper(storage, "list", {QStringLiteral("fallback")});

    wrapper.forceSet(written);
    const QStringList read = wrapper.get();

    if (written.size() == 1 && written.front().isEmpty()) {
        require(read.isEmpty(), "one empty item reads back as an empty list");
    } else {
        require(read == written, "the list reads back equal");
    }
    return 0;
}
