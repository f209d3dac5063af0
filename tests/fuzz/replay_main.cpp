// A main for the fuzz targets without libFuzzer: runs the target once on
// each file named, or on each file of each folder named, so that any
// compiler builds the targets and CTest replays their seeds. A target that
// finds a fault aborts, which fails the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// Optional, as for libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size);

namespace fs = std::filesystem;

namespace {

bool replay(fs::path const &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.string().c_str());
        return false;
    }
    std::vector<char> const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A copy of its own, so that a read past the input's end is caught.
    std::vector<std::uint8_t> const input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path const named(argv[i]);
        std::error_code error;
        std::vector<fs::path> files;
        if (fs::is_directory(named, error)) {
            for (fs::directory_entry const &entry : fs::directory_iterator(named, error)) {
                if (entry.is_regular_file(error))
                    files.push_back(entry.path());
            }
            if (error) {
                std::fprintf(stderr, "replay: cannot list %s: %s\n", argv[i], error.message().c_str());
                return 2;
            }
        } else {
            files.push_back(named);
        }
        for (fs::path const &file : files) {
            if (!replay(file))
                return 2;
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no input\n");
        return 2;
    }
    std::printf("replay: %zu inputs, no fault\n", replayed);
    return 0;
}
