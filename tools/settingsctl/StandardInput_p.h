#pragma once

#include <QByteArray>
#include <QStringList>

#include <string>

namespace settingsctl {

/// All of standard input, byte for byte, up to its end. When standard input is a terminal,
/// first asks on standard error for `what` ("the value for 'k' (string)"); to a pipe, a file
/// or /dev/null nothing is printed. Throws std::runtime_error when standard input cannot be
/// read (such as when the tool is started with it closed).
QByteArray readStandardInput(const std::string& what);

/// `input` without the one line end ("\n" or "\r\n") that ends it, if it has one: what
/// `echo VALUE |` gives is VALUE.
QByteArray withoutLineEnd(QByteArray input);

/// The items of a list given one per line: none for empty input; otherwise the lines of
/// `input`, ended by "\n" or "\r\n", the last line end being optional. Throws UsageError
/// naming `what` when `input` is not UTF-8.
QStringList linesOf(const QByteArray& input, const std::string& what);

/// `input` as text. Throws UsageError naming `what`, not the text, when it is not UTF-8.
QString utf8Text(const QByteArray& input, const std::string& what);

}  // namespace settingsctl
