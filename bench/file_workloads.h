#pragma once

#include "sample_settings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

// The sides of the file workloads: each library doing the same job on files of its own, in
// one temporary folder per workload.

namespace bench {

// The folder of one workload, kept alive by each of its sides.
class Workspace {
public:
    Workspace()
    {
        if (!m_directory.isValid()) {
            throw std::runtime_error("cannot create a temporary folder");
        }
    }
    QString path(const QString& name) const { return m_directory.filePath(name); }
    QString directory() const { return m_directory.path(); }

private:
    QTemporaryDir m_directory;
};

// One library's way of doing a workload; `verify` is called once before anything is measured
// and is false when that library read or wrote something other than the sample.
struct WorkloadSide {
    std::function<void()> run;
    std::function<bool()> verify;
};

// The input of the workload that changes some keys of an open file and syncs: the file's
// settings, and two sets of values that the changed keys take in turn, so each call changes
// them (a library may skip the write of a value that it already holds).
struct ChangeInput {
    SampleSettings stored;
    std::array<SampleSettings, 2> changes;
    std::size_t perKind = 5;  // changed keys of each of the four kinds
};

// The string-list workload: the list stored in turn, so each call changes it.
struct ListInput {
    std::array<QStringList, 2> lists;
};

#ifdef SETTINGSWRAPPER_BENCH_HAVE_KCONFIG
// KConfig's sides, on its own form of the same settings (group and key split at the `/`).
WorkloadSide kconfigReadAll(const std::shared_ptr<Workspace>& workspace,
                            const std::shared_ptr<const SampleSettings>& sample);
WorkloadSide kconfigChangeAndSync(const std::shared_ptr<Workspace>& workspace,
                                  const std::shared_ptr<const ChangeInput>& input);
WorkloadSide kconfigListRoundTrip(const std::shared_ptr<Workspace>& workspace,
                                  const std::shared_ptr<const ListInput>& input);
#endif

}  // namespace bench
