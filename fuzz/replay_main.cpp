// Runs a fuzz target over saved inputs, for builds without libFuzzer: each argument is a file
// or a folder of files (a corpus), and each file is one input. A crash or an abort is the
// failure, exactly as under libFuzzer; the exit status is 0 when every input ran through.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int replay(const std::filesystem::path& file)
{
    const std::vector<std::uint8_t> input = readFile(file);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    inputs += replay(entry.path());
                }
            }
        } else {
            inputs += replay(path);
        }
    }
    std::printf("%d inputs ran through\n", inputs);
    return inputs > 0 ? 0 : 1;
}
