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

    Case set;
    set.id = "settings/QStringList/forceSet/" + idSuffix;
    set.operation = "SettingsWrapper<QStringList>::forceSet " + items;
    set.reference = "sum of item.toUtf8().toBase64()";
    set.ours = [fixture] { fixture->wrapper.forceSet(fixture->items); };
    set.baseline = [fixture] {
        int size = 0;
        for (const QString& item : fixture->items) {
            size += item.toUtf8().toBase64().size();
        }
        benchmark::DoNotOptimize(size);
    };
    set.verify = [fixture] {
        fixture->wrapper.forceSet(fixture->items);
        int size = 0;
        for (const QString& item : fixture->items) {
            size += item.toUtf8().toBase64().size();
        }
        return fixture->wrapper.get() == fixture->items && size == fixture->utf8Size;
    };
    set.instructionGoal = goals.forceSet;
    set.allocationRule = Case::AllocationRule::AtMost;
    set.allocationLimit = 3.0 * count + 8;
    set.noReallocation = true;
    set.instructionCalls = calls;
    cases.push_back(std::move(set));

    Case get;
    get.id = "settings/QStringList/get/" + idSuffix;
    get.operation = "SettingsWrapper<QStringList>::get " + items;
    get.reference = "sum of fromUtf8(fromBase64(part))";
    get.ours = [fixture] {
        const QStringList items = fixture->wrapper.get();
        benchmark::DoNotOptimize(items.constBegin());
    };
    get.baseline = [fixture] {
        int size = 0;
        for (const QByteArray& part : fixture->parts) {
            size += QString::fromUtf8(QByteArray::fromBase64(part)).size();
        }
        benchmark::DoNotOptimize(size);
    };
    get.verify = [fixture] {
        int size = 0;
        for (const QByteArray& part : fixture->parts) {
            size += QString::fromUtf8(QByteArray::fromBase64(part)).size();
        }
        return fixture->wrapper.get() == fixture->items && size == fixture->textSize;
    };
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

    Case set;
    set.id = "settings/QStringList/forceSet/10/ascii/QDataStream";
    set.operation = "SettingsWrapper<QStringList>::forceSet 10 items, ASCII";
    set.reference = "QDataStream << QStringList";
    set.peer = true;
    set.ours = [fixture] { fixture->wrapper.forceSet(fixture->items); };
    set.baseline = [fixture] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << fixture->items;
        benchmark::DoNotOptimize(bytes.constData());
    };
    set.verify = [fixture] { return fixture->wrapper.get() == fixture->items; };
    cases.push_back(std::move(set));

    Case get;
    get.id = "settings/QStringList/get/10/ascii/QDataStream";
    get.operation = "SettingsWrapper<QStringList>::get 10 items, ASCII";
    get.reference = "QDataStream >> QStringList";
    get.peer = true;
    get.ours = [fixture] {
        const QStringList items = fixture->wrapper.get();
        benchmark::DoNotOptimize(items.constBegin());
    };
    get.baseline = [fixture] {
        QDataStream in(fixture->stream);
        QStringList items;
        in >> items;
        benchmark::DoNotOptimize(items.constBegin());
    };
    get.verify = [fixture] {
        QDataStream in(fixture->stream);
        QStringList items;
        in >> items;
        return items == fixture->items;
    };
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
