#pragma once

#include <QString>

#include <functional>
#include <iosfwd>
#include <string>

// A settings file of many megabytes, opened to read one key, then one key set and synced: the
// time and peak memory of each side, every side in a process of its own (callgrind would take
// hours over it, and a process's peak memory cannot be reset).

namespace bench {

// The keys that the job reads and writes.
struct LargeFileKeys {
    QString group;
    QString readName;
    QString expected;  // the text stored under readName
    QString writeName;
    int written = 0;  // the number that writeName is set to
};

// One library doing the job: opens `fileName`, reads `readName` and returns it, calls `lap`
// before it sets `writeName` and syncs.
using LargeFileJob = std::function<QString(const QString& fileName, const LargeFileKeys& keys,
                                           const std::function<void()>& lap)>;

// Writes a file of about `megabytes` MB, runs every side on a copy of it in a child process
// (this program with --large-file-side) and prints the table; false when a side failed.
bool runLargeFile(int megabytes, std::ostream& out);

// The child's side: does the job of `side` on `fileName` and prints its two times in seconds
// and its peak resident memory (VmHWM) in kB; 1 when it read a wrong value or failed.
int runLargeFileSide(const std::string& side, const QString& fileName, int megabytes);

#ifdef SETTINGSWRAPPER_BENCH_HAVE_KCONFIG
QString kconfigLargeFileJob(const QString& fileName, const LargeFileKeys& keys,
                            const std::function<void()>& lap);
#endif

}  // namespace bench
