#pragma once

#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

namespace testing_support {

inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
inline QString text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

inline QStringList list(std::initializer_list<std::string> items)
{
    QStringList result;
    for (const std::string& item : items) {
        result.append(text(item));
    }
    return result;
}

}  // namespace testing_support

// Lists print as their items, so a failing comparison shows what was read.
inline void PrintTo(const QStringList& items, std::ostream* out)
{
    *out << '[';
    for (int i = 0; i < items.size(); ++i) {
        *out << (i == 0 ? "" : ", ") << '"' << items[i].toStdString() << '"';
    }
    *out << ']';
}
