#pragma once

// The Qt value types, seen with default visibility. Qt's QStringList and QList carry no
// visibility attribute of their own, and under -fvisibility=hidden GCC gives a template
// instantiated on such a type the type's hidden visibility: SettingsWrapper<QStringList>'s
// exported members would silently vanish from the library's symbol table. Included this way,
// the Qt types leave that decision to the export macro.
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif
#include <QByteArray>
#include <QString>
#include <QStringList>
#if defined(__GNUC__)
#pragma GCC visibility pop
#endif
