#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The library's value types, listed once for the typed tests, the fuzz targets and the
// benchmarks, in the order of the wrapper's header. A typed test suite takes a list as
// `AsArgumentsOf<::testing::Types, ScalarTypes>`; `forEachType` calls a function for each type.

namespace testing_support {

template <typename... T>
struct TypeList {
};

template <typename T>
struct TypeTag {
    using type = T;
};

namespace type_lists_detail {

template <typename... Lists>
struct Join;
template <typename... T>
struct Join<TypeList<T...>> {
    using type = TypeList<T...>;
};
template <typename... T, typename... U, typename... Rest>
struct Join<TypeList<T...>, TypeList<U...>, Rest...> : Join<TypeList<T..., U...>, Rest...> {
};

template <template <typename...> class To, typename List>
struct AsArgumentsOf;
template <template <typename...> class To, typename... T>
struct AsArgumentsOf<To, TypeList<T...>> {
    using type = To<T...>;
};

}  // namespace type_lists_detail

/// The types of all `Lists`, in order.
template <typename... Lists>
using Join = typename type_lists_detail::Join<Lists...>::type;

/// `To<T...>` for the types `T...` of `List`.
template <template <typename...> class To, typename List>
using AsArgumentsOf = typename type_lists_detail::AsArgumentsOf<To, List>::type;

/// The eleven character and integer types.
using CharacterAndIntegerTypes
    = TypeList<char, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
               unsigned long, long long, unsigned long long>;

/// `bool` and the character and integer types: the types whose byte forms are integers.
using IntegerTypes = Join<TypeList<bool>, CharacterAndIntegerTypes>;

/// The fourteen fundamental types of the byte codec and the typed settings.
using ScalarTypes = Join<IntegerTypes, TypeList<float, double>>;

/// The seventeen types of `SettingsWrapper<T>`.
using SettingTypes = Join<TypeList<QByteArray, QStringList, QString>, ScalarTypes>;

/// Calls `f(TypeTag<T>{})` for each type `T` of the list, in order.
template <typename... T, typename F>
void forEachType(TypeList<T...> /*list*/, const F& f)
{
    (f(TypeTag<T>{}), ...);
}

}  // namespace testing_support
