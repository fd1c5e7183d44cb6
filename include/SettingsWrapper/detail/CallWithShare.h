#pragma once

#include <SettingsWrapper/SettingsStorage.h>

#include <memory>
#include <utility>

namespace Zelkar::App::detail {

// Makes one backend call through a share of the backend taken for that call alone: the
// backend outlives the call even if every other share is released meanwhile, and the share
// is released as soon as the call has returned or thrown.
template <typename Call>
decltype(auto) callWithShare(const std::shared_ptr<SettingsStorage>& storage, Call&& call)
{
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the call's own share
    const std::shared_ptr<SettingsStorage> share = storage;
    return std::forward<Call>(call)(*share);
}

}  // namespace Zelkar::App::detail
