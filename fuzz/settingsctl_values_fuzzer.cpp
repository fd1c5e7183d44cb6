// settingsctl's value texts: the input, read as UTF-8, parsed as each of the tool's sixteen
// value types. A text either parses or is refused with UsageError, and nothing else escapes;
// a parsed value, printed in the tool's text form and parsed again, comes back the same
// (floating-point values bit for bit, any NaN as a NaN).

#include "fuzz_check.h"

#include "support/type_lists.h"

#include "FormatValue_p.h"
#include "ParseValue_p.h"
#include "UsageError_p.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

using fuzzing::require;
using settingsctl::formatValue;
using settingsctl::LongRange;
using settingsctl::parseValue;
using settingsctl::UsageError;

namespace {

template <typename T>
bool same(const T& first, const T& second)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(first) || std::isnan(second)) {
            return std::isnan(first) && std::isnan(second);
        }
        using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
        static_assert(sizeof(Bits) == sizeof(T));
        Bits firstBits = 0;
        Bits secondBits = 0;
        std::memcpy(&firstBits, &first, sizeof(T));
        std::memcpy(&secondBits, &second, sizeof(T));
        return firstBits == secondBits;
    } else {
        return first == second;
    }
}

template <typename T>
void parseAndPrint(const QString& text, LongRange range)
{
    T value{};
    try {
        value = parseValue<T>(text, range);
    } catch (const UsageError&) {
        return;
    }
    const std::string printed = formatValue<T>(value);
    T again{};
    try {
        again = parseValue<T>(QString::fromUtf8(printed.data(), static_cast<int>(printed.size())),
                              range);
    } catch (const UsageError&) {
        require(false, "a printed value parses again");
    }
    require(same(value, again), "a printed value parses back to the same value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    using testing_support::TypeList;
    for (const LongRange range : {LongRange::Host, LongRange::FourBytes}) {
        testing_support::forEachType(
            testing_support::Join<testing_support::ScalarTypes, TypeList<QString, QByteArray>>{},
            [&](auto tag) { parseAndPrint<typename decltype(tag)::type>(text, range); });
    }
    return 0;
}
