#include "Commands_p.h"
#include "FormatValue_p.h"
#include "Hex_p.h"
#include "ParseValue_p.h"
#include "UsageError_p.h"

#include <SettingsWrapper/ByteArrayConverter.h>

#include <string>
#include <type_traits>

// encode and decode show the byte forms of ByteArrayConverter<T>, the forms that byte-array
// settings and applications' own blobs use.

namespace settingsctl {

namespace {

using Zelkar::App::ByteArrayConverter;
using Zelkar::App::ByteVector;

ByteVector toByteVector(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

}  // namespace

void runEncode(const Invocation& invocation, std::ostream& out)
{
    visitType(invocation.type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>) {
            // Refused by the command line already: these types have no byte codec.
            throw UsageError("encode does not take type 'string' or 'strings'");
        } else {
            const T value = parseValueFor<T>(valueSubject("the value", {}, invocation.type),
                                             invocation.values.constFirst(), LongRange::FourBytes);
            out << formatHex(ByteArrayConverter<T>()(value)) << '\n';
        }
    });
}

void runDecode(const Invocation& invocation, std::ostream& out)
{
    visitType(invocation.type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>) {
            throw UsageError("decode does not take type 'string' or 'strings'");
        } else {
            const std::string subject = valueSubject("HEX", {}, invocation.type);
            const ByteVector bytes = toByteVector(parseValueFor<QByteArray>(
                subject, invocation.values.constFirst(), LongRange::FourBytes));
            if constexpr (!std::is_same_v<T, QByteArray>) {
                // The decoder would ignore surplus bytes; a blob of another width is more
                // likely the wrong type than a value worth showing.
                const std::size_t width = ByteArrayConverter<T>()(T{}).size();
                if (bytes.size() != width) {
                    throw UsageError(subject + ": " + std::to_string(width)
                                     + (width == 1 ? " byte" : " bytes") + " needed, got "
                                     + std::to_string(bytes.size()));
                }
            }
            out << formatValue(ByteArrayConverter<T>()(bytes)) << '\n';
        }
    });
}

}  // namespace settingsctl
