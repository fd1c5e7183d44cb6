#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace Zelkar::App::storage {

/// Why Qt, writing the INI file `fileName` back after a change, would write it worse than it
/// reads now: text that Qt 5 misreads (a byte-order mark, a line starting with '#'), parts that
/// it cannot parse and would leave out, a key that it would rename, text with an unpaired
/// surrogate, a `@Variant` value that this process cannot load and save unchanged (the text
/// names the key and the type). Keys for which
/// `replaced` is true do not count: the write removes them or gives them a new value. Nothing
/// when every name and value would come back as it reads, or the file cannot be opened (the
/// write then fails by itself).
///
/// Reads the file once; when it holds anything that only Qt's parser can judge, Qt also parses a
/// copy of it, made and removed beside the file.
std::optional<std::string> rewriteLoss(const QString& fileName,
                                       const std::function<bool(const QString&)>& replaced);

}  // namespace Zelkar::App::storage
