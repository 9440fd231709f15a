// Every file the main program writes goes through the one writer: a write that fails (a full
// disk here, through the writer's fault seam) is reported naming the file, nothing claims
// success, and the old file stays whole.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "ImportFile/tsAdjustmentFile.h"
#include "ImportFile/tsImportCSV.h"
#include "Object/kbPool.h"
#include "Panes/tsChatPanel.h"
#include "QzLink/tsQRNoteManager.h"
#include "Settings/tsDefaultPaths.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraMain/tsCsvExport.h"
#include "TessraMain/tsLog.h"
#include "Show/tsShowArchive.h"
#include "platform/FileWrite.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
// Reads in binary so that the bytes come back unchanged. A missing file gives an empty string, so
// the test asks separately whether the file exists.
std::string WriteFaultContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns what must be undone even when an ASSERT leaves the test halfway: the write fault, which is
// global, and the frame with its panels.
class FileWriteFaultTest : public WxGuiTest
{
protected:
    void TearDown() override
    {
        platform::SetWriteFault(nullptr);
        // The frame is null when the test was skipped or stopped before making it. Its deletion is
        // deferred, so events are pumped before the base class tears down.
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
    // The log and the chat panel are children of the frame and are deleted with it, so they are
    // not deleted here.
    auto* log = new tsLog(m_Frame, wxID_ANY);
    log->AddMessage("a line");
    auto* chat = new tsChatPanel(m_Frame, wxID_ANY, nullptr);
    kbFixtureLibrary library;
    kbPool pool;
    const std::unique_ptr<tsVEKNode> node(new tsVEKNodeV3);
    const std::string gdtf = testing_support::DataDir("fuzz") + "/kbGDTFUnzipFuzz/golden.gdtf";
    // Each row: the file that fails, made from the row's folder; whether a good old file is
    // there before; the write as the program makes it, with the text the user is shown when
    // it is not a box (empty when it is).
    struct Row
    {
        const char* what;
        // Must give exactly the path the writer is asked for, as the fault compares the strings. A
        // path spelled another way would never fail.
        std::function<std::string(const std::string& dir)> file;
        bool old;
        // Returns what the program takes for success. The same call runs twice in a row's turn,
        // first with the fault and then without, so it must be repeatable.
        std::function<bool(const std::string& dir, wxString& reason)> write;
    };
    const auto named = [](const char* name)
    { return [name](const std::string& dir) { return dir + "/" + name; }; };
    // One import writes three files, and three rows share this call, each failing another of them.
    // The import must report failure whichever it is. The library path is set anew on each call
    // because each row has its own folder.
    const auto gdtfImport = [&library, &gdtf](const std::string& dir, wxString& reason)
    {
        library.SetLibraryPath(wxString::FromUTF8(dir + "/lib/fixture.txt"));
        return !library.ImportGdtf(wxString::FromUTF8(gdtf), &reason).empty();
    };
    const Row rows[] = {
        {"CSV export", named("show.csv"), true,
         [](const std::string& dir, wxString&)
         { return tsCsvExport::WriteReported(wxString::FromUTF8(dir + "/show.csv"), "a;b\n"); }},
        {"adjustment file", named("import.xml"), true,
         [](const std::string& dir, wxString&)
         {
             wxString path = wxString::FromUTF8(dir + "/import.xml");
             // An empty result is how SaveAdjustment tells that nothing was saved.
             return !tsImportCSV::SaveAdjustment(nullptr, path, tsAdjustment(), tsImportKind::Csv)
                         .empty();
         }},
        {"log export", named("log.txt"), true,
         [log](const std::string& dir, wxString&)
         { return log->ExportReported(wxString::FromUTF8(dir + "/log.txt")); }},
        {"chat export", named("chat.txt"), true,
         [chat](const std::string& dir, wxString&)
         { return chat->ExportReported(wxString::FromUTF8(dir + "/chat.txt")); }},
        {"GDTF import: the original file", named("lib/GDTF/OriginalFiles/golden.gdtf"), false,
         gdtfImport},
        {"GDTF import: the manufacturer file", named("lib/GDTF/[GDTF]_Acme_Lighting.txt"), false,
         gdtfImport},
        {"GDTF import: the GDTF library file", named("lib/GDTF/fixture.txt"), false, gdtfImport},
        {"library copied beside the documents",
         named("docs/Tessra Files/Fixture Library/fixture.txt"), false,
         [](const std::string& dir, wxString&)
         {
             // The program folder holds a library and the documents folder none, so resolving the
             // location has to copy it. The call's own result is not used: success is judged by
             // whether the copy exists.
             const tsDefaultPaths paths(wxString::FromUTF8(dir + "/docs"),
                                        wxString::FromUTF8(dir + "/program"));
             paths.ResolveFixtureLibraryLocation("");
             return tsDefaultPaths::NamesExistingFile(paths.DefaultLibraryLocation());
         }},
        {"show archive", named("show.zip"), true,
         [](const std::string& dir, wxString& reason)
         {
             return tsShowArchive::Publish(wxString::FromUTF8(dir + "/show.zip"),
                                           wxString::FromUTF8(dir + "/show.tsl"),
                                           wxString::FromUTF8(dir + "/lib"), wxString(), reason);
         }},
        {"show archive unpack", named("show/show.tsl"), true,
         [](const std::string& dir, wxString& reason)
         {
             // The archive is made first by the same call. The fault matches only show/show.tsl,
             // so packing succeeds and it is the unpacking that fails.
             const wxString archive = wxString::FromUTF8(dir + "/show.zip");
             if (!tsShowArchive::Publish(archive, wxString::FromUTF8(dir + "/show.tsl"),
                                         wxString::FromUTF8(dir + "/lib"), wxString(), reason))
             {
                 return false;
             }
             const tsShowArchive::Unpacked unpacked = tsShowArchive::Unpack(archive);
             // The errors are joined into one text, since the check below looks for the path
             // anywhere in it.
             for (const wxString& error : unpacked.errors)
             {
                 reason += error;
             }
             return !unpacked.stopped && !unpacked.showFile.empty();
         }},
        {"node template", named("node.ntx"), true,
         [&node](const std::string& dir, wxString&)
         { return tsVEKNodeTemplate(*node).Save(wxString::FromUTF8(dir + "/node.ntx")); }},
        {"fixture note log", named(tsQRNoteManager::LogName), true,
         [&pool](const std::string& dir, wxString&)
         {
             // The log folder is a global setting. It is pointed at the row's folder and put back
             // afterwards, once the inner block has ended the manager that used it.
             const tsSettings saved = gSettings;
             gSettings.FixtureNoteLogLocation = wxString::FromUTF8(dir);
             bool written = false;
             {
                 tsQRNoteManager notes(&pool);
                 notes.AddToLogQueue(tsQzLink::NoteLine{});
                 // One note was queued, so one note written is the full success.
                 written = notes.WriteNoteToLog() == 1;
             }
             gSettings = saved;
             return written;
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row starts in a fresh folder, so files of an earlier row cannot pass for its
        // result.
        TempDir dir;
        // An output stream does not create folders, so those needed by the files below and by the
        // old file are made first.
        std::filesystem::create_directories(dir.Path() + "/lib/GDTF/OriginalFiles");
        std::filesystem::create_directories(dir.Path() + "/docs/Tessra Files/Fixture Library");
        std::filesystem::create_directories(dir.Path() + "/program/Fixture Library");
        std::filesystem::create_directories(dir.Path() + "/show");
        std::ofstream(dir.Path() + "/lib/fixture.txt") << "";
        std::ofstream(dir.Path() + "/show.tsl") << "<Tessra version=\"4.0\"/>";
        std::ofstream(dir.Path() + "/program/Fixture Library/fixture.txt") << "library";
        std::ofstream(dir.Path() + "/program/Fixture Library/params.txt") << "params";
        const std::string path = row.file(dir.Path());
        if (row.old)
        {
            std::ofstream(path, std::ios::binary) << "old";
        }
        // Stays empty if the writer never asked for this path. The comparison after the write then
        // fails, so a row with a wrong path cannot pass unnoticed.
        std::string faulted;
        platform::SetWriteFault(
            [&faulted, &path](const std::string& p)
            {
                // Returning 0 lets a write go through. Only the row's own file gets the disk full
                // error, so the other files of the same operation are written as usual.
                if (p != path)
                {
                    return 0;
                }
                faulted = p;
                return ENOSPC;
            });
        wxString reason;
        {
            ScriptedMessageSink sink;
            // A failure is told in one of two ways: through the reason, and then no box may
            // appear, or through exactly one box, whose text then serves as the reason. Both end
            // in the same check for the path.
            EXPECT_FALSE(row.write(dir.Path(), reason));
            // One report, naming the file, and no box that says it went well.
            if (reason.empty())
            {
                // Fatal, because the next line reads the first message and there must be one.
                ASSERT_EQ(1u, sink.Shown().size());
                reason = sink.Shown()[0].text;
            }
            else
            {
                EXPECT_TRUE(sink.Shown().empty());
            }
        }
        EXPECT_EQ(path, faulted);
        EXPECT_NE(wxNOT_FOUND, reason.Find(wxString::FromUTF8(path))) << reason;
        if (row.old)
        {
            EXPECT_EQ("old", WriteFaultContents(path));
        }
        else
        {
            // With no file there before, a failed write must not leave an empty or partial one
            // under the final name.
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        // The fault holds references to this round's locals, so it is taken away here and not left
        // for the next row to replace.
        platform::SetWriteFault(nullptr);
        // With room the same write takes the place of the old file, silently.
        {
            // A new sink, so that the box of the failed attempt is not counted against the silent
            // success.
            ScriptedMessageSink sink;
            reason.clear();
            EXPECT_TRUE(row.write(dir.Path(), reason));
            EXPECT_TRUE(sink.Shown().empty());
        }
        EXPECT_TRUE(std::filesystem::exists(path));
        // This matters for the rows that had an old file: existing is not enough there, as the old
        // one would exist too.
        EXPECT_NE("old", WriteFaultContents(path));
        // Nothing of a write stays beside its file.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        {
            const std::string name = e.path().filename().string();
            EXPECT_FALSE(name.starts_with(".") || name.ends_with(".part")) << e.path();
        }
    }
}
