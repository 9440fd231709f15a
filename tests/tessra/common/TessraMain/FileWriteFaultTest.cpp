// Every file the main program writes goes through the one writer: a write that fails (a full
// disk here, through the writer's fault seam) is reported and leaves the old file whole.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "ImportFile/tsAdjustmentFile.h"
#include "TessraMain/tsCsvExport.h"
#include "TessraMain/tsLog.h"
#include "platform/FileWrite.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
std::string WriteFaultContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileWriteFaultTest : public WxGuiTest
{
protected:
    void TearDown() override
    {
        platform::SetWriteFault(nullptr);
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            PumpEvents();
        }
        WxGuiTest::TearDown();
    }
    wxFrame* m_Frame = nullptr;
};
} // namespace

TEST_F(FileWriteFaultTest, EveryWriterReportsAFullDiskAndKeepsTheOldFile)
{
    if (IsSkipped())
    {
        return;
    }
    m_Frame = new wxFrame(nullptr, wxID_ANY, "writes");
    auto* log = new tsLog(m_Frame, wxID_ANY);
    log->AddMessage("a line");
    const struct
    {
        const char* what;
        const char* file;
        std::function<bool(const wxString& path)> write;
    } writers[] = {
        {"CSV export", "show.csv",
         [](const wxString& path) { return tsCsvExport::WriteFile(path, "a;b\n"); }},
        {"adjustment file", "import.xml",
         [](const wxString& path)
         { return tsAdjustmentFile::Write(tsAdjustment(), tsImportKind::Csv, path); }},
        {"log export", "log.txt", [log](const wxString& path) { return log->ExportTo(path); }},
    };
    for (const auto& w : writers)
    {
        SCOPED_TRACE(w.what);
        TempDir dir;
        const std::string path = dir.Path() + "/" + w.file;
        {
            std::ofstream(path, std::ios::binary) << "old";
        }
        std::string faulted;
        platform::SetWriteFault(
            [&faulted](const std::string& p)
            {
                faulted = p;
                return ENOSPC;
            });
        EXPECT_FALSE(w.write(wxString::FromUTF8(path)));
        EXPECT_EQ(path, faulted);
        EXPECT_EQ("old", WriteFaultContents(path));
        platform::SetWriteFault(nullptr);
        // With room the same write takes the place of the old file, and nothing stays beside.
        EXPECT_TRUE(w.write(wxString::FromUTF8(path)));
        EXPECT_NE("old", WriteFaultContents(path));
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        {
            ++entries;
        }
        EXPECT_EQ(1u, entries);
    }
}
