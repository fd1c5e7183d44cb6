#pragma once

#include <SettingsWrapper/ByteArrayConverter.h>

#include <QVariant>

#include <cstdint>
#include <string>

// How QSettingsStorage keeps each of its six kinds in a QVariant, and how it reads a stored
// QVariant back as a kind.
//
// The QVariant that QSettings hands back has one of two shapes: the value as it was set (same
// process, or a native format that keeps types, such as a property list), or the text of an
// INI file (any other process; Qt reads every plain INI value as a QString). The readers give
// the same answer for both shapes, so what a program sees does not depend on whether it wrote
// the value itself.
//
// Every reader throws std::invalid_argument naming the key when the stored value does not
// convert to the kind asked for, exactly and within range.

namespace Zelkar::App::storage {

QVariant variantFromBool(bool value);
QVariant variantFromInt(std::int64_t value);
QVariant variantFromUInt(std::uint64_t value);
/// A number when Qt's own text of `value` reads back bit for bit; otherwise text that does
/// (`-0` for −0.0, `nan(0x…)` with the 64-bit pattern for a NaN other than Qt's `nan`).
QVariant variantFromDouble(double value);
/// The QString of the UTF-8 `value`; throws std::length_error beyond a QString's size.
QVariant variantFromText(const std::string& value);
/// A QByteArray of exactly these bytes; throws std::length_error beyond a QByteArray's size.
QVariant variantFromBytes(const ByteVector& value);

bool boolFromVariant(const QVariant& stored, const std::string& key);
std::int64_t intFromVariant(const QVariant& stored, const std::string& key);
std::uint64_t uintFromVariant(const QVariant& stored, const std::string& key);
double doubleFromVariant(const QVariant& stored, const std::string& key);
std::string textFromVariant(const QVariant& stored, const std::string& key);
ByteVector bytesFromVariant(const QVariant& stored, const std::string& key);

}  // namespace Zelkar::App::storage
