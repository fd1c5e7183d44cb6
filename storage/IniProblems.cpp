#include "IniProblems_p.h"

namespace Zelkar::App::storage {

std::optional<std::string> iniTextProblem(const QByteArray& text)
{
    if (text.startsWith("\xEF\xBB\xBF")) {
        return "it starts with a UTF-8 byte-order mark, which Qt 5 reads as part of the first"
               " key or group name";
    }
    int line = 0;
    for (int start = 0; start < text.size();) {
        ++line;
        int end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        if (text.mid(start, end - start).trimmed().startsWith('#')) {
            return "line " + std::to_string(line)
                + " starts with '#': Qt 5 has no '#' comments (';' starts a comment) and"
                  " reports a format error or reads the line as a key";
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace Zelkar::App::storage
