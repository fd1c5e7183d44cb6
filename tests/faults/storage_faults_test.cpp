#include "fault_run.h"

#include <SettingsWrapper/QSettingsStorage.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// QSettingsStorage's own members with each allocation failing in turn: opening an existing file
// and listing its keys. The file is left untouched and the next call succeeds.
//
// Not exercised: a failed allocation inside a write, where QLockFile can leave its lock file
// behind naming this live process, which the next write in the process then waits on. The
// wrappers' calls over QSettingsStorage are exercised in wrapper_faults_test.cpp.

namespace {

using faults::exerciseFailurePoints;
using faults::Steps;
using Zelkar::App::ByteVector;
using Zelkar::App::QSettingsStorage;

QByteArray contentsOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void write(const QString& file, const QByteArray& contents)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(contents), contents.size());
}

class QSettingsStorageFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        const QString file = freshFile();
        {
            QSettingsStorage storage(file);
            storage.setBool("flags/enabled", true);
            storage.setInt("window/width", -1280);
            storage.setUInt("window/height", 1024);
            storage.setDouble("volume", 0.75);
            storage.setString("name", "Gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80");
            storage.setBytes("state", ByteVector{0x00, 0x01, 0xfe, 0xff, 0x00});
            storage.sync();
        }
        m_before = contentsOf(file);
        ASSERT_FALSE(m_before.isEmpty());
    }

    // A new name for every run: Qt caches what it parsed of a file by name within a process.
    QString freshFile()
    {
        return m_directory.filePath(QStringLiteral("storage-%1.ini").arg(++m_files));
    }

    // A new file holding the contents from SetUp.
    QString fileBefore()
    {
        QString file = freshFile();
        write(file, m_before);
        return file;
    }

    // Everything from SetUp is there, with its exact value.
    static void expectLoaded(const QSettingsStorage& storage)
    {
        EXPECT_TRUE(storage.getBool("flags/enabled", false));
        EXPECT_EQ(storage.getInt("window/width", 0), -1280);
        EXPECT_EQ(storage.getUInt("window/height", 0), 1024U);
        EXPECT_EQ(storage.getDouble("volume", 0.0), 0.75);
        EXPECT_EQ(storage.getString("name", ""), "Gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80");
        EXPECT_EQ(storage.getBytes("state", {}), (ByteVector{0x00, 0x01, 0xfe, 0xff, 0x00}));
    }

    QByteArray m_before;

private:
    QTemporaryDir m_directory;
    int m_files = 0;
};

// Short of memory while the file is read, the constructor lets std::bad_alloc through; the file
// is untouched, and opening it again works.
TEST_F(QSettingsStorageFaults, OpeningAnExistingFile)
{
    QString file;
    std::unique_ptr<QSettingsStorage> storage;
    exerciseFailurePoints("QSettingsStorage constructor, existing file",
                          Steps{[&] {
                                    storage.reset();
                                    file = fileBefore();
                                },
                                [&] { storage = std::make_unique<QSettingsStorage>(file); },
                                [&] {
                                    EXPECT_EQ(storage, nullptr);
                                    EXPECT_EQ(contentsOf(file), m_before);
                                    storage = std::make_unique<QSettingsStorage>(file);
                                    expectLoaded(*storage);
                                },
                                [&] {
                                    ASSERT_NE(storage, nullptr);
                                    expectLoaded(*storage);
                                }});
}

TEST_F(QSettingsStorageFaults, ListingTheKeys)
{
    const QSettingsStorage storage(fileBefore());
    std::vector<std::string> keys;
    const std::vector<std::string> expected = storage.keys();
    ASSERT_EQ(expected.size(), 6U);
    exerciseFailurePoints("QSettingsStorage::keys",
                          Steps{[&] { keys.clear(); }, [&] { keys = storage.keys(); },
                                [&] { EXPECT_TRUE(keys.empty()); },
                                [&] { EXPECT_EQ(keys, expected); }});
}

}  // namespace
