#pragma once

#include <QSettings>
#include <QString>

// What IniTextQt5.cpp and IniTextQt6.cpp check alike (see IniText_p.h).

namespace Zelkar::App::storage {

/// Throws std::runtime_error naming `fileName` and the key when a text value that `values`
/// holds (text, or a list of texts) has a UTF-16 surrogate without its partner: Qt reads one
/// from an escape such as `\xd800`, and no UTF-8 writer can write it back.
void refuseUnpairedSurrogates(const QSettings& values, const QString& fileName);

}  // namespace Zelkar::App::storage
