// Qt 5 only: the INI codec that QSettingsStorage registers (storage/Utf8IniCodec_p.h), used as
// any QTextCodec can be, through a decoder and an encoder that feed it piece by piece. QSettings
// itself hands it whole runs of bytes and single units without a state; the storage tests cover
// that.

#include <SettingsWrapper/QSettingsStorage.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Utf8IniCodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The storage makes the codec on first use.
        const Zelkar::App::QSettingsStorage storage(dir.filePath(QStringLiteral("a.ini")));
        codec = QTextCodec::codecForName("SettingsWrapper-UTF-8");
        ASSERT_NE(codec, nullptr);
    }

    QTemporaryDir dir;
    QTextCodec* codec = nullptr;
};

TEST_F(Utf8IniCodecTest, IsNotFoundInPlaceOfQtsUtf8Codec)
{
    EXPECT_NE(QTextCodec::codecForName("UTF-8"), codec);
    EXPECT_NE(QTextCodec::codecForMib(106), codec);
}

TEST_F(Utf8IniCodecTest, DecodesByteByByteAsAtOnce)
{
    const QByteArray bytes("a\xF0\x9F\x98\x80"
                           "b caf\xC3\xA9 caf\xE9 \xF0\x9F\x98 \xED\xA0\x80");
    const QString whole = codec->toUnicode(bytes);
    EXPECT_EQ(whole,
              QString::fromUtf8("a\xF0\x9F\x98\x80"
                                "b caf\xC3\xA9 caf\xC3\xA9 \xC3\xB0\xC2\x9F\xC2\x98 "
                                "\xC3\xAD\xC2\xA0\xC2\x80"));
    const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    QString pieces;
    for (const char byte : bytes) {
        pieces += decoder->toUnicode(&byte, 1);
    }
    EXPECT_EQ(pieces, whole);
}

TEST_F(Utf8IniCodecTest, EncodesUnitByUnitAsAtOnce)
{
    const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80\xF0\x90\x80\x80"
                                           "b \xC3\xA9");
    const QByteArray whole = codec->fromUnicode(text);
    EXPECT_EQ(whole, text.toUtf8());
    const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder());
    QByteArray pieces;
    for (const QChar unit : text) {
        pieces += encoder->fromUnicode(&unit, 1);
    }
    EXPECT_EQ(pieces, whole);
}

// As Qt 6's writer: a surrogate without its partner becomes U+FFFD when a unit follows it, and
// is dropped at the end of the text.
TEST_F(Utf8IniCodecTest, WritesUnpairedSurrogatesAsQt6Does)
{
    struct Row {
        const char* name;
        QString text;
        QByteArray written;
    };
    const Row rows[] = {
        {"high, then a letter", QString(QChar(0xD800)) + QLatin1Char('x'), "\xEF\xBF\xBDx"},
        {"low, then a letter", QString(QChar(0xDC00)) + QLatin1Char('x'), "\xEF\xBF\xBDx"},
        {"two highs, then a low", QString(QChar(0xD800)) + QChar(0xD800) + QChar(0xDC00),
         "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"high at the end", QLatin1String("x") + QChar(0xD800), "x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(codec->fromUnicode(row.text), row.written) << row.name;
    }
}

}  // namespace
