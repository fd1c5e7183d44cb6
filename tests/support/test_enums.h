#pragma once

#include <QFlags>
#include <QObject>

// Enumerations for the enumeration settings' tests: registered with Qt in a namespace and in
// a class, flags, and two that Qt does not know by name.

namespace test_enums {
Q_NAMESPACE

enum class Theme { Light, Dark, HighContrast };
Q_ENUM_NS(Theme)

enum Panel { Files = 0x1, Outline = 0x2, Terminal = 0x4 };
Q_DECLARE_FLAGS(Panels, Panel)
Q_FLAG_NS(Panels)

// Flags with an enumerator for "none" and one made of two bits, declared first.
enum Style { Plain = 0x0, BoldItalic = 0x3, Bold = 0x1, Italic = 0x2 };
Q_DECLARE_FLAGS(Styles, Style)
Q_FLAG_NS(Styles)

// Not registered: stored as their underlying integers.
enum class Level : short { Low = -1, Normal = 0, High = 1 };
enum class Mask : unsigned char { None = 0, All = 0xFF };

class Prefs : public QObject {
    Q_OBJECT
public:
    // Two names for one value: the first one is written.
    enum Layout { Compact = 1, Roomy = 2, Spacious = 2 };
    Q_ENUM(Layout)
};

}  // namespace test_enums

Q_DECLARE_OPERATORS_FOR_FLAGS(test_enums::Panels)
Q_DECLARE_OPERATORS_FOR_FLAGS(test_enums::Styles)
