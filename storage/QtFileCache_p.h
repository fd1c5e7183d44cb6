#pragma once

#include <QString>

// Qt keeps what it has parsed of a settings file for the whole process and, before it writes,
// reads the file again only when its size or its modification time (in milliseconds) differs
// from what it noted. It notes them after reading, so a file that another process replaced
// while Qt read it looks unchanged, and a file replaced by one of the same size within the same
// millisecond does too; Qt would then write its old copy, with this process's changes, over the
// other's.

namespace Zelkar::App::storage {

/// Makes Qt in this process read `fileName` again before it next writes it: moves the file's
/// modification time on by a millisecond. Call with the folder's exclusive lock held, just
/// before Qt writes the file (which replaces it anyway).
void makeQtReadAgain(const QString& fileName);

}  // namespace Zelkar::App::storage
