// Runs a fuzz target over every file of the given directories or files, for
// builds without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// Defined by the fuzz target that is linked in, so the signature has to match the one there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

void RunFile(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            // Lists the folder itself only; files in its subfolders are not searched for.
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                RunFile(entry.path());
                ++count;
            }
        } else {
            RunFile(arg);
            ++count;
        }
    }
    std::cout << "replayed " << count << " inputs\n";
    // Replaying nothing counts as failure, so a run without arguments or with an empty folder does
    // not pass as a success.
    return count > 0 ? 0 : 1;
}
