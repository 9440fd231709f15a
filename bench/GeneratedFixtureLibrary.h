/*
 * Writes a synthetic fixture library to disk, so that loading and saving can be timed on
 * repeatable input. The constructor does all the work, and only the folder name differs between
 * runs. Callers must keep the object alive while they use its paths, because the destructor
 * deletes the folder with whatever was added to it since.
 */
#pragma once
// The generated text library of the library benchmarks: 10,000 fixtures in 400 manufacturer
// files and a fixture.txt that includes them, made in a private temp folder and removed with
// the object.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace bench_support
{
namespace fs = std::filesystem;

// The load benchmark expects 400 * 25 + 1 = 10,001 fixtures; the extra one is the Dimmer in
// fixture.txt.
inline constexpr int kFiles = 400;
inline constexpr int kFixturesPerFile = 25;

struct GeneratedLibrary
{
    GeneratedLibrary()
    {
        std::string t = (fs::temp_directory_path() / "tessra-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so t holds the real path only after this call.
        if (::mkdtemp(t.data()) == nullptr)
        {
            std::abort();
        }
        folder = t;
        std::ofstream main(folder + "/fixture.txt");
        main << "// generated\nfixture = \"Dimmer\"\nparameter = \"Intensity\"\n\n";
        for (int m = 0; m < kFiles; ++m)
        {
            char name[32];
            std::snprintf(name, sizeof name, "Maker%03d.txt", m);
            main << "#include = \"" << name << "\"\n";
            files.push_back(folder + "/" + name);
            std::ofstream f(files.back());
            f << "manufacturer = \"Maker " << m << "\"\n\n";
            for (int x = 0; x < kFixturesPerFile; ++x)
            {
                // Modes pair up under one name: x = 4 and 5 give Moving Head 2 with Mode 0 and
                // Mode 1, while x = 24 leaves Moving Head 12 with Mode 0 alone.
                f << "fixture = \"Moving Head " << x / 2 << "\", \"Mode " << x % 2 << "\"\n"
                  << "color = 200, 120, 40\n"
                  << "parameter = \"Pan\"\nparameter = \"Pan\", fine\n"
                  << "parameter = \"Tilt\"\nparameter = \"Tilt\", fine\n"
                  << "parameter = \"Intensity\"\nhighlight = 255\ndefault = 0\n"
                  << "parameter = \"Shutter\"\nrange = 0, 31, \"Closed\"\n"
                  << "range = 32, 63, \"Open\"\nrange = 64, 255, \"Strobe\", noauto\n"
                  << "parameter = \"Gobo 1\"\nparameter = \"Color 1\"\n"
                  << "parameter = \"Red\", break\nparameter = \"Green\"\n"
                  << "parameter = \"Blue\"\nparameter = \"White\"\n"
                  << "macro = \"Lamp Strike\"\nstep = set, \"Shutter\", 255, 0.5\n"
                  << "step = delay, 2\nstep = release, all\n\n";
            }
        }
        files.push_back(folder + "/fixture.txt");
        main.close();
        std::ofstream(folder + "/test.txt") << "macro = \"Strobe\"\nstep = loop\n";
        std::ofstream(folder + "/parameter.txt") << "basic = \"Intensity\"\n";
    }
    ~GeneratedLibrary()
    {
        std::error_code ec;
        // With ec a failed removal is ignored instead of throwing out of the destructor.
        fs::remove_all(folder, ec);
    }

    std::string folder;
    // The manufacturer files in order, then fixture.txt; test.txt and parameter.txt are not
    // listed.
    std::vector<std::string> files;
};

} // namespace bench_support
