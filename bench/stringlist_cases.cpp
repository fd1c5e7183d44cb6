#include "bench_case.h"

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

// The string-list setting against the Qt calls that any Base64 list form must make: each
// item's toUtf8().toBase64() for forceSet, each part's fromUtf8(fromBase64()) for get.

namespace bench {

namespace {

using Zelkar::App::MemoryStorage;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

QStringList sampleItems(int count, bool ascii)
{
    // Paths as a recent-files list holds them; the non-ASCII ones mix two- and three-byte
    // UTF-8 characters with ASCII.
    const QString pattern = ascii
        ? QString::fromLatin1("/home/user/notes-%1.txt")
        : QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                            "e aus K\xc3\xb6ln, \xe6\x9d\xb1\xe4\xba\xac \xe2\x84\x96%1");
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items.append(pattern.arg(i, 4, 10, QLatin1Char('0')));
    }
    return items;
}

struct ListGoals {
    std::optional<double> forceSet;
    std::optional<double> get;
};

void addListCases(std::vector<Case>& cases, int count, bool ascii, ListGoals goals)
{
    struct Fixture {
        std::shared_ptr<SettingsStorage> storage = std::make_shared<MemoryStorage>();
        QStringList items;
        QByteArrayList parts;
        int utf8Size = 0;
        int textSize = 0;
        SettingsWrapper<QStringList> wrapper{
            storage, "files/recent", {QStringLiteral("welcome.txt")}};
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->items = sampleItems(count, ascii);
    for (const QString& item : fixture->items) {
        fixture->parts.append(item.toUtf8().toBase64());
        fixture->utf8Size += fixture->parts.back().size();
        fixture->textSize += item.size();
    }
    fixture->wrapper.forceSet(fixture->items);

    const std::string items = std::to_string(count) + (count == 1 ? " item" : " items")
        + (ascii ? ", ASCII" : ", non-ASCII");
    const std::string idSuffix = std::to_string(count) + (ascii ? "/ascii" : "/nonascii");
    const int calls = count >= 1000 ? 5 : 100;

    const auto base64Size = [](const Fixture& f) {
        int size = 0;
        for (const QString& item : f.items) {
            size += item.toUtf8().toBase64().size();
        }
        return size;
    };
    Case set = makeCase(
        {"settings/QStringList/forceSet/" + idSuffix,
         "SettingsWrapper<QStringList>::forceSet " + items, "sum of item.toUtf8().toBase64()"},
        fixture, [](Fixture& f) { f.wrapper.forceSet(f.items); },
        [base64Size](Fixture& f) { benchmark::DoNotOptimize(base64Size(f)); },
        [base64Size](Fixture& f) {
            f.wrapper.forceSet(f.items);
            return f.wrapper.get() == f.items && base64Size(f) == f.utf8Size;
        });
    set.instructionGoal = goals.forceSet;
    set.allocationRule = Case::AllocationRule::AtMost;
    set.allocationLimit = 3.0 * count + 8;
    set.noReallocation = true;
    set.instructionCalls = calls;
    cases.push_back(std::move(set));

    const auto textSize = [](const Fixture& f) {
        int size = 0;
        for (const QByteArray& part : f.parts) {
            size += QString::fromUtf8(QByteArray::fromBase64(part)).size();
        }
        return size;
    };
    Case get = makeCase(
        {"settings/QStringList/get/" + idSuffix, "SettingsWrapper<QStringList>::get " + items,
         "sum of fromUtf8(fromBase64(part))"},
        fixture,
        [](Fixture& f) {
            const QStringList read = f.wrapper.get();
            benchmark::DoNotOptimize(read.constBegin());
        },
        [textSize](Fixture& f) { benchmark::DoNotOptimize(textSize(f)); },
        [textSize](Fixture& f) { return f.wrapper.get() == f.items && textSize(f) == f.textSize; });
    get.instructionGoal = goals.get;
    get.allocationRule = Case::AllocationRule::AtMost;
    get.allocationLimit = 4.0 * count + 25;
    get.instructionCalls = calls;
    cases.push_back(std::move(get));
}

// QDataStream keeping the same list: length-prefixed UTF-16, no Base64.
void addDataStreamPeers(std::vector<Case>& cases)
{
    struct Fixture {
        std::shared_ptr<SettingsStorage> storage = std::make_shared<MemoryStorage>();
        QStringList items = sampleItems(10, true);
        QByteArray stream;
        SettingsWrapper<QStringList> wrapper{storage, "files/recent", {}};
    };
    const auto fixture = std::make_shared<Fixture>();
    fixture->wrapper.forceSet(fixture->items);
    {
        QDataStream out(&fixture->stream, QIODevice::WriteOnly);
        out << fixture->items;
    }

    Case set = makeCase(
        {"settings/QStringList/forceSet/10/ascii/QDataStream",
         "SettingsWrapper<QStringList>::forceSet 10 items, ASCII", "QDataStream << QStringList"},
        fixture, [](Fixture& f) { f.wrapper.forceSet(f.items); },
        [](Fixture& f) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << f.items;
            benchmark::DoNotOptimize(bytes.constData());
        },
        [](Fixture& f) { return f.wrapper.get() == f.items; });
    set.peer = true;
    cases.push_back(std::move(set));

    const auto readList = [](const Fixture& f) {
        QDataStream in(f.stream);
        QStringList items;
        in >> items;
        return items;
    };
    Case get = makeCase(
        {"settings/QStringList/get/10/ascii/QDataStream",
         "SettingsWrapper<QStringList>::get 10 items, ASCII", "QDataStream >> QStringList"},
        fixture,
        [](Fixture& f) {
            const QStringList items = f.wrapper.get();
            benchmark::DoNotOptimize(items.constBegin());
        },
        [readList](Fixture& f) {
            const QStringList items = readList(f);
            benchmark::DoNotOptimize(items.constBegin());
        },
        [readList](Fixture& f) { return readList(f) == f.items; });
    get.peer = true;
    cases.push_back(std::move(get));
}

}  // namespace

void addStringListCases(std::vector<Case>& cases)
{
    addListCases(cases, 1, true, {});
    addListCases(cases, 10, true, {1.75, 1.7});
    addListCases(cases, 1000, true, {1.65, 1.85});
    addListCases(cases, 1, false, {});
    addListCases(cases, 10, false, {1.6, 1.4});
    addListCases(cases, 1000, false, {1.55, 1.4});
    addDataStreamPeers(cases);
}

}  // namespace bench
