#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Runs `arguments` (no shell involved, looked up in PATH) with its standard output and error
// going to `log`; the exit status, or -1 when it could not be started or did not exit.
int runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& log);

// This program's own path, to run it again in a child.
std::string ownExecutable();

std::string readText(const std::filesystem::path& path);

}  // namespace bench
