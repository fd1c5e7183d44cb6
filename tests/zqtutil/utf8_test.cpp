#include <ZQtUtil/Utf8.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

using Zelkar::Util::QStringToUtf8;
using Zelkar::Util::Utf8ToQString;

namespace {

std::string qtUtf8(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString asciiText(int size)
{
    QString text;
    for (int i = 0; i < size; ++i) {
        text.append(QChar(static_cast<char16_t>(0x20 + i % 95)));
    }
    return text;
}

QString withUnit(int size, int position, char16_t unit)
{
    QString text = asciiText(size);
    text[position] = QChar(unit);
    return text;
}

struct Row {
    const char* name;
    QString text;
};

// ASCII text is narrowed in blocks of 2048 units: lengths and non-ASCII positions around the
// block edges, where a fast path that mishandles its last or first unit would show.
std::vector<Row> rows()
{
    return {
        {"empty", QString()},
        {"one unit", asciiText(1)},
        {"short", asciiText(15)},
        {"beyond the small-string buffer", asciiText(16)},
        {"one block", asciiText(2048)},
        {"a block and one", asciiText(2049)},
        {"three blocks", asciiText(3 * 2048 + 5)},
        {"U+0000 inside", withUnit(40, 20, 0)},
        {"U+007F, the last ASCII unit", withUnit(40, 39, 0x7F)},
        {"U+0080 first", withUnit(40, 0, 0x80)},
        {"U+00FF last in a block", withUnit(2048, 2047, 0xFF)},
        {"U+0800 in the second block", withUnit(5000, 2048, 0x0800)},
        {"U+FFFD in the last block", withUnit(5000, 4999, 0xFFFD)},
        {"a pair outside the BMP", QString::fromUtf8("a\xf0\x9f\x98\x80z")},
        {"a lone high surrogate", withUnit(30, 10, 0xD800)},
        {"a lone low surrogate at the end of a long text", withUnit(3000, 2999, 0xDC00)},
    };
}

TEST(Utf8, QStringToUtf8GivesQtsUtf8)
{
    for (const Row& row : rows()) {
        EXPECT_EQ(QStringToUtf8(row.text), qtUtf8(row.text)) << row.name;
    }
}

TEST(Utf8, TextRoundTrips)
{
    for (const Row& row : rows()) {
        if (QString::fromUtf8(row.text.toUtf8()) != row.text) {
            continue;  // lone surrogates have no UTF-8 form to come back from
        }
        EXPECT_EQ(Utf8ToQString(QStringToUtf8(row.text)), row.text) << row.name;
    }
}

TEST(Utf8, Utf8ToQStringUsesEveryByte)
{
    const std::string utf8("a\0b\xc3\xa4", 5);
    const QString text = Utf8ToQString(utf8);
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text.at(1).unicode(), 0);
    EXPECT_EQ(text.at(3).unicode(), 0xE4);
}

}  // namespace
