// Settings of types that have no get or forceSet must not compile, with a message that says
// which types do. SETTINGSWRAPPER_COMPILE_CASE picks the case; "supported" must compile.

#include <SettingsWrapper/SettingsWrapper.h>

#include <QDate>

#include <memory>
#include <string>

namespace {

struct Point {
    int x = 0;
    int y = 0;
};

enum Unfixed { First, Second };  // not registered with Qt, no fixed underlying type

enum class Fixed : int { First, Second };

template <typename T>
void use(const std::shared_ptr<Zelkar::App::SettingsStorage>& storage)
{
    Zelkar::App::SettingsWrapper<T> setting(storage, "key");
#if SETTINGSWRAPPER_COMPILE_CASE_FORCE_SET
    setting.forceSet(T());
#elif SETTINGSWRAPPER_COMPILE_CASE_TRY_GET
    static_cast<void>(setting.tryGet());
#else
    static_cast<void>(setting.get());
#endif
}

}  // namespace

void compileCase(const std::shared_ptr<Zelkar::App::SettingsStorage>& storage)
{
    use<SETTINGSWRAPPER_COMPILE_CASE_TYPE>(storage);
}
