#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ostream>
#include <string>
#include <vector>

// Settings files as other Qt programs write them, holding values that QDataStream streamed
// (`@Variant(…)`) of types that a program may not be able to load: Qt GUI's QColor, QFont,
// QKeySequence (here inside a QVariantMap; alone QSettings writes it as text) and QPixmap, and a
// type of the program that wrote the file. The texts are what Qt 5.15 writes for these values.

namespace testing_support {

// Around each value below: what a file manager keeps beside it, every value of a kind that any
// Qt program loads.
inline const QByteArray fileManagerSettings = R"ini([General]
viewMode=1
showHidden=false

[MainWindow]
geometry=@ByteArray(\x1\xd9\xd0\xcb\0\x3\0\0\0\0\0(\0\0\0\x1e)
size=@Size(1280 800)
pos=@Point(40 30)
lastFrame=@Rect(40 30 1280 800)

[Shortcuts]
newTab=Ctrl+T
closeTab="Ctrl+W, Ctrl+F4"

[Places]
recent=/home/user/Documents, /home/user/Music
%U65E5%U672C=Japan
emptyList=@Invalid()
)ini";

struct ForeignValue {
    const char* name;
    QByteArray lines;  // a group with the one key, as Qt writes them
    std::string key;
    std::string withoutQtGui;  // what refusing a write says where Qt GUI is not loaded
    std::string withQtGui;     // the same where it is loaded; empty: the value loads and saves
    // The group as Qt 6 writes the value back where it keeps it, when that differs from `lines`.
    QByteArray fromQt6;

    /// The group as this program's Qt writes the value back where it keeps it.
    QByteArray keptLines() const
    {
        return QT_VERSION_MAJOR >= 6 && !fromQt6.isEmpty() ? fromQt6 : lines;
    }
    friend void PrintTo(const ForeignValue& value, std::ostream* out) { *out << value.name; }
};

inline std::vector<ForeignValue> foreignValues()
{
    return {
        {"Colour", R"ini([Appearance]
highlightColor=@Variant(\0\0\0\x43\x1\xff\xff\x33\x33\x99\x99\xcc\xcc\0\0)
)ini",
         "Appearance/highlightColor", "a QColor, a type of Qt GUI", "", ""},
        {"Font", R"ini([Appearance]
iconFont=@Variant(\0\0\0@\0\0\0\x16\0\x44\0\x65\0j\0\x61\0V\0u\0 \0S\0\x61\0n\0s@$\0\0\0\0\0\0\xff\xff\xff\xff\x5\x1\0\x32\x10)
)ini",
         "Appearance/iconFont", "a QFont, a type of Qt GUI", "", ""},
        {"ListOfColours", R"ini([Palette]
custom=@Variant(\0\0\0\x43\x1\xff\xff\xff\xff\x80\x80\0\0\0\0), @Variant(\0\0\0\x43\x1\x80\x80  @@``\0\0)
)ini",
         "Palette/custom", "a QColor", "", ""},
        {"KeySequencesInAMap", R"ini([Shortcuts]
bindings=@Variant(\0\0\0\b\0\0\0\x2\0\0\0\b\0s\0\x61\0v\0\x65\0\0\0L\0\0\0\x1\x4\0\0S\0\0\0\b\0q\0u\0i\0t\0\0\0L\0\0\0\x1\x4\0\0Q)
)ini",
         "Shortcuts/bindings", "a QVariantMap holding a value", "",
         // The same map: Qt 6 streams a map's entries in ascending order of their keys, Qt 5 in
         // descending order.
         R"ini([Shortcuts]
bindings=@Variant(\0\0\0\b\0\0\0\x2\0\0\0\b\0q\0u\0i\0t\0\0\0L\0\0\0\x1\x4\0\0Q\0\0\0\b\0s\0\x61\0v\0\x65\0\0\0L\0\0\0\x1\x4\0\0S)
)ini"},
        // A QPixmap needs a QGuiApplication, which no settings program makes.
        {"Pixmap", R"ini([Cache]
avatar=@Variant(\0\0\0\x41\0\0\0\x1\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x2\0\0\0\x2\b\x2\0\0\0\xfd\xd4\x9as\0\0\0\tpHYs\0\0\xf\x61\0\0\xf\x61\x1\xa8?\xa7i\0\0\0\x16IDAT\b\x99\x63\x34\x9ey\x86\x81\x81\x81\x89\x81\x81\x81\x81\x81\x1\0\x12\xb1\x1\x9c\x8c\xad\xd8\x95\0\0\0\0IEND\xae\x42`\x82)
)ini",
         "Cache/avatar", "a QPixmap, a type of Qt GUI",
         "a QPixmap, which this program loads but would save back changed", ""},
        {"TypeOfTheProgramThatWroteIt", R"ini([State]
docks="@Variant(\0\0\0\x7f\0\0\0\vDockLayout\0\0\0\0\x2\0\0\0&\0l\0\x65\0\x66\0t\0:\0t\0r\0\x65\0\x65\0;\0r\0i\0g\0h\0t\0:\0l\0o\0g)"
)ini",
         "State/docks", "a DockLayout that this program does not register",
         "a DockLayout that this program does not register", ""},
    };
}

}  // namespace testing_support
