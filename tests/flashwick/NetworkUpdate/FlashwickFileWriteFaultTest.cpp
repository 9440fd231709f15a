// Flashwick's own file writes go through the checked writer: one that fails (a full disk,
// through the writer's fault seam) is a box naming the file, and a good old file stays whole.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "NetworkUpdate/kbUpdateSocket.h"
#include "platform/FileWrite.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace flashwick_file_write_fault_test
{
using testing_support::ReadFileText;

// Each row runs the same write twice, first with the fault seam refusing it and then with the seam
// cleared, so it shows both the refusal and that the path can be written afterwards. The row's old
// flag picks what the refused write must leave behind: the earlier contents untouched, or no file
// at all.
TEST(FlashwickFileWriteFault, EveryWriteOnAFullDiskIsAnErrorNamingItsFile)
{
    testing_support::EnsureWxBase();
    // 128 x 64 one bit a pixel, as the device sends its screen.
    const std::vector<std::uint8_t> pixels(128 * 64 / 8, 0x55);
    kbUpdate::ScreenReplyFields screen;
    screen.width = 128;
    screen.height = 64;
    screen.pixels = pixels;
    const struct
    {
        const char* what;
        const char* file;
        bool old;
        std::function<bool(const wxString& path)> write;
    } rows[] = {
        {"screen image, a new file", "image.bmp", false,
         [&screen](const wxString& path) { return kbUpdateSocket::SaveScreenImage(screen, path); }},
        {"screen image over an old one", "image.bmp", true,
         [&screen](const wxString& path) { return kbUpdateSocket::SaveScreenImage(screen, path); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        testing_support::TempDir dir;
        const std::string path = dir.Path() + "/" + row.file;
        if (row.old)
        {
            std::ofstream(path, std::ios::binary) << "old";
        }
        std::string faulted;
        // A returned errno value makes the write fail. The recorded path shows that the refusal
        // came through the seam, and for this very file.
        platform::SetWriteFault(
            [&faulted](const std::string& p)
            {
                faulted = p;
                return ENOSPC;
            });
        {
            // This sink lives just for the refused write, so its single box belongs to it; the
            // repeated write gets a fresh sink that has to stay empty.
            testing_support::ScriptedMessageSink sink;
            EXPECT_FALSE(row.write(wxString::FromUTF8(path)));
            ASSERT_EQ(1u, sink.Shown().size());
            EXPECT_NE(wxNOT_FOUND, sink.Shown()[0].text.Find(wxString::FromUTF8(path)))
                << sink.Shown()[0].text;
            EXPECT_NE(0, sink.Shown()[0].style & wxICON_ERROR);
        }
        // Reset before the second write, and before faulted, which the lambda holds by reference,
        // goes out of scope.
        platform::SetWriteFault(nullptr);
        EXPECT_EQ(path, faulted);
        if (row.old)
        {
            EXPECT_EQ("old", ReadFileText(path));
        }
        else
        {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        {
            testing_support::ScriptedMessageSink sink;
            EXPECT_TRUE(row.write(wxString::FromUTF8(path)));
            EXPECT_TRUE(sink.Shown().empty());
        }
        // A bitmap starts with 'B', so the repeated write really replaced "old".
        EXPECT_EQ('B', ReadFileText(path).front());
    }
}
} // namespace flashwick_file_write_fault_test
