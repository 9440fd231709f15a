// Runs a fuzz entry point without libFuzzer, in the ordinary build: every file of its seed
// folder (tests/data/fuzz/<name>) and every strict prefix of it, then a fixed series of
// pseudo-random inputs. A crash or a hang fails the test; the sanitizer build catches
// over-reads on the same inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
std::uint64_t Next(std::uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

void Run(const std::vector<std::uint8_t>& input)
{
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s SEED_DIR [RANDOM_INPUTS]\n", argv[0]);
        return 2;
    }
    std::size_t seeds = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
    {
        if (!entry.is_regular_file())
        {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        for (std::size_t n = 0; n <= bytes.size(); ++n)
        {
            Run(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        }
        ++seeds;
    }
    const long count = argc > 2 ? std::stol(argv[2]) : 2000;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (long i = 0; i < count; ++i)
    {
        std::vector<std::uint8_t> input(Next(state) % 1024);
        for (auto& byte : input)
        {
            byte = static_cast<std::uint8_t>(Next(state));
        }
        Run(input);
    }
    std::printf("replayed %zu seed files with their prefixes and %ld random inputs\n", seeds,
                count);
    return 0;
}
