#include "StandardInput_p.h"

#include "DisplayText_p.h"
#include "Terminal_p.h"
#include "UsageError_p.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace settingsctl {

namespace {

#ifdef _WIN32
constexpr const char* endOfInput = "Ctrl-Z and Enter";
#else
constexpr const char* endOfInput = "Ctrl-D";
#endif

}  // namespace

QByteArray readStandardInput(const std::string& what)
{
    if (isTerminal(stdin)) {
        // Only a person at a terminal needs telling why the tool waits; a script's pipe must
        // not find a prompt mixed into standard error.
        std::cerr << "settingsctl: type " << escapeForDisplay(what) << ", then " << endOfInput
                  << " on a line of its own:" << std::endl;
    }
    QByteArray input;
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), stdin);
        input.append(buffer.data(), static_cast<int>(read));
        if (read < buffer.size()) {
            break;
        }
    }
    if (std::ferror(stdin) != 0) {
        throw std::runtime_error("cannot read standard input for " + what);
    }
    return input;
}

QByteArray withoutLineEnd(QByteArray input)
{
    if (input.endsWith("\r\n")) {
        input.chop(2);
    } else if (input.endsWith('\n')) {
        input.chop(1);
    }
    return input;
}

QString utf8Text(const QByteArray& input, const std::string& what)
{
    QString text = QString::fromUtf8(input.constData(), input.size());
    // fromUtf8 puts U+FFFD for what is not UTF-8: a secret would be stored changed, unseen.
    if (text.toUtf8() != input) {
        throw UsageError(what + ": standard input is not UTF-8 text");
    }
    return text;
}

QStringList linesOf(const QByteArray& input, const std::string& what)
{
    if (input.isEmpty()) {
        return {};
    }
    QStringList items;
    for (QByteArray line : withoutLineEnd(input).split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        items.append(utf8Text(line, what));
    }
    return items;
}

}  // namespace settingsctl
