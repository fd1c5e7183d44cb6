// A tiny application built against the installed package: it keeps a byte-array and a
// string-list setting in its own in-memory backend and checks what reaches the backend, then
// keeps a typed setting in the ready MemoryStorage.

#include <SettingsWrapper/MemoryStorage.h>
#include <SettingsWrapper/SettingsWrapper.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using Zelkar::App::ByteVector;
using Zelkar::App::SettingsStorage;
using Zelkar::App::SettingsWrapper;

namespace {

// Keeps text and bytes; the typed operations are not needed by these two settings.
class MapStorage final : public SettingsStorage {
public:
    void setBool(const std::string& /*key*/, bool /*value*/) override { unsupported(); }
    void setInt(const std::string& /*key*/, std::int64_t /*value*/) override { unsupported(); }
    void setUInt(const std::string& /*key*/, std::uint64_t /*value*/) override { unsupported(); }
    void setDouble(const std::string& /*key*/, double /*value*/) override { unsupported(); }
    void setString(const std::string& key, const std::string& value) override { text[key] = value; }
    void setBytes(const std::string& key, const ByteVector& value) override { bytes[key] = value; }
    bool getBool(const std::string& /*key*/, bool /*defaultValue*/) const override
    {
        unsupported();
    }
    std::int64_t getInt(const std::string& /*key*/, std::int64_t /*defaultValue*/) const override
    {
        unsupported();
    }
    std::uint64_t getUInt(const std::string& /*key*/, std::uint64_t /*defaultValue*/) const override
    {
        unsupported();
    }
    double getDouble(const std::string& /*key*/, double /*defaultValue*/) const override
    {
        unsupported();
    }
    std::string getString(const std::string& key, const std::string& defaultValue) const override
    {
        const auto found = text.find(key);
        return found == text.end() ? defaultValue : found->second;
    }
    ByteVector getBytes(const std::string& key, const ByteVector& defaultValue) const override
    {
        const auto found = bytes.find(key);
        return found == bytes.end() ? defaultValue : found->second;
    }
    bool contains(const std::string& key) const override
    {
        return text.count(key) != 0 || bytes.count(key) != 0;
    }
    void remove(const std::string& key) override
    {
        text.erase(key);
        bytes.erase(key);
    }

    std::map<std::string, std::string> text;
    std::map<std::string, ByteVector> bytes;

private:
    [[noreturn]] static void unsupported() { throw std::logic_error("not kept by this backend"); }
};

int failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    failures += ok ? 0 : 1;
}

}  // namespace

int main()
{
    const auto storage = std::make_shared<MapStorage>();

    SettingsWrapper<QByteArray> geometry(storage, "window/geometry", QByteArray("none"));
    SettingsWrapper<QStringList> recent(storage, "recent", {QStringLiteral("welcome.txt")});

    check(geometry.get() == QByteArray("none"), "byte-array default when nothing is stored");
    check(recent.get() == QStringList{QStringLiteral("welcome.txt")},
          "string-list default when nothing is stored");

    geometry.forceSet(QByteArray("\x01\0\xff", 3));
    recent.forceSet({QStringLiteral("a b.txt"), QString(), QString::fromUtf8("Grüße")});

    check(storage->bytes["window/geometry"] == ByteVector{0x01, 0x00, 0xFF},
          "bytes reach the backend exactly");
    check(storage->text["recent"] == "YSBiLnR4dA==  R3LDvMOfZQ==",
          "string list reaches the backend as Base64 items");
    check(geometry.get() == QByteArray("\x01\0\xff", 3), "byte array reads back");
    check(recent.get()
              == QStringList{QStringLiteral("a b.txt"), QString(), QString::fromUtf8("Grüße")},
          "string list reads back");

    recent.forceSet({});
    check(recent.get().isEmpty(), "an empty list is not the default");

    check(Zelkar::App::ByteArrayConverter<long>()(-2L) == ByteVector{0xFE, 0xFF, 0xFF, 0xFF},
          "long takes four bytes");
    const auto memory = std::make_shared<Zelkar::App::MemoryStorage>();
    SettingsWrapper<int> volume(memory, "audio/volume", 50);
    check(volume.get() == 50 && !volume.isSet(), "typed default when nothing is stored");
    volume.forceSet(42);
    check(memory->getInt("audio/volume", 0) == 42, "an int reaches MemoryStorage as a number");
    check(volume.get() == 42, "int reads back");

    return failures == 0 ? 0 : 1;
}
