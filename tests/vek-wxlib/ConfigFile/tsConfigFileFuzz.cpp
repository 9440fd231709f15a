// Feeds arbitrary bytes to the tokenizer in both modes. The input up to the first NUL is
// the main file, the rest a second file it may include, so includes, cycles and refusals
// are exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>

#include "ConfigFile/tsConfigFile.h"

namespace
{
// The folder is made once per process and shared by all inputs. mkdtemp replaces the six X in
// place, so it needs the string's own writable buffer.
const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string t = "/tmp/tessra-fuzz-XXXXXX";
        if (::mkdtemp(t.data()) == nullptr)
        {
            std::abort();
        }
        return t;
    }();
    return folder;
}

void Write(const std::string& path, const char* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
    {
        std::abort();
    }
    // An empty part still leaves an empty file, because opening with "wb" has already cut off what
    // the previous input wrote.
    if (size > 0)
    {
        std::fwrite(data, 1, size, f);
    }
    std::fclose(f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static wxInitializer init;
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t split = 0;
    while (split < size && bytes[split] != 0)
    {
        ++split;
    }
    const std::string main = Folder() + "/main.txt";
    Write(main, bytes, split);
    // For the five bytes "ab", NUL, "cd", split is 2: the main file gets "ab" and this one "cd"
    // from offset 3. Without a NUL, split equals size and this file is left empty.
    Write(Folder() + "/inc.txt", bytes + (split < size ? split + 1 : size),
          split < size ? size - split - 1 : 0);
    for (int mode : {tsConfigFile::ModeKeyed, tsConfigFile::ModeTabSplit})
    {
        int errors = 0;
        tsConfigFileOptions options;
        options.reporter = [&errors](const tsConfigFileError&) { ++errors; };
        tsConfigFile file(main, mode, options);
        const wchar_t* const words[] = {L"parameter", L"fixture", nullptr};
        int lines = 0;
        // The cap bounds the time one input can take.
        while (file.ReadLine() && ++lines < 100000)
        {
            // Starts at -1, which stands for the key, and runs one past the last item, so the
            // answers for indexes out of range are tried too.
            for (int i = -1; i <= file.GetCount(); ++i)
            {
                (void)file.GetType(i);
                (void)file.GetInt(i);
                (void)file.GetFloat(i);
                (void)file.GetString(i);
                (void)file.GetStringIndex(words, i);
            }
            (void)file.GetWholeLine();
            (void)file.GetKey();
        }
    }
    return 0;
}
