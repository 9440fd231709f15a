#pragma once
// What the fuzz entry points that read files share: one scratch folder per process (made at
// first use, removed at exit), the input written there as a file, and a message sink that
// answers every box at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Dialog/kbMessageSink.h"

namespace fuzzscratch
{
class SilentSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest&) override { return wxOK; }
};

inline const std::string& Folder()
{
    struct Scratch
    {
        Scratch()
        {
            if (::mkdtemp(path.data()) == nullptr)
            {
                std::abort();
            }
        }
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path = "/tmp/tessra-fuzz-XXXXXX";
    };
    static const Scratch scratch;
    return scratch.path;
}

/// The input as the file `name` in the scratch folder; its path.
inline std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = Folder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
    {
        std::abort();
    }
    if (size > 0)
    {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
    return path;
}
} // namespace fuzzscratch
