// A read library's fixtures get their groups, parameters, ranges, macros and steps when first
// asked for: expanded, walked, counted or searched by typing. Whatever is asked first, the
// tree and what is saved from it are the same.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "Editor/tsFixtureLibraryTree.h"
#include "QuillbookTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

namespace quillbook_fill
{
namespace fs = std::filesystem;
using quillbook_test::Outline;
using Lines = std::vector<std::string>;

// Lines that reach across fixtures (a matrix waiting for the next parameter), lines that
// need a current item the new fixture does not have yet, lines the editor does not model
// before and after the first child, a fade it keeps as read, and a name the tokenizer
// reports letters of.
const char* const kLibrary = "manufacturer = Acme\n"
                             "fixture = A\n"
                             "color = 1, 2, 3\n"
                             "mode = kept on A\n"
                             "parameter = Pan\n"
                             "range = 0, 10, Low\n"
                             "matrixpos = 1, 0\n"
                             "matrix = 4, 2, ur, v\n"
                             "fixture = B, Wide\n"
                             "option = skip\n"
                             "range = 5, Lost\n"
                             "backlight = 9\n"
                             "parameter = Dimmer\n"
                             "highlight = 200\n"
                             "parameter = Red, break\n"
                             "option = skip\n"
                             "parameter = Green\n"
                             "macro = Strobe\n"
                             "step = set, Dimmer, 255, 0.5\n"
                             "step = loop\n"
                             "macro = 5ab\n"
                             "fixture = C\n"
                             "step = delay, 3\n"
                             "mode = kept on C\n"
                             "color = 7, 8, 9\n"
                             "manufacturer = Beta\n"
                             "fixture = D\n"
                             "fixture = E\n"
                             "parameter = Zoom\n";

class tsFixtureLibraryTreeFillTest : public quillbook_test::TreeTest
{
protected:
    void Load()
    {
        testing_support::WriteFileText(m_Dir.File("lib.txt"), kLibrary);
        ASSERT_EQ(m_Tree->LoadLibrary(m_Dir.File("lib.txt")), 0);
    }
    wxTreeItemId FixtureAt(int m, int f) const
    {
        // The tree control's own child list: it makes nothing.
        wxTreeItemIdValue cookie;
        wxTreeItemId manufacturer = m_Tree->wxTreeCtrl::GetFirstChild(m_Tree->GetRootItem(), cookie);
        for (int i = 0; i < m; ++i)
        {
            manufacturer = m_Tree->wxTreeCtrl::GetNextChild(m_Tree->GetRootItem(), cookie);
        }
        wxTreeItemId fixture = m_Tree->wxTreeCtrl::GetFirstChild(manufacturer, cookie);
        for (int i = 0; i < f; ++i)
        {
            fixture = m_Tree->wxTreeCtrl::GetNextChild(manufacturer, cookie);
        }
        return fixture;
    }
    size_t MadeChildren(const wxTreeItemId& item) const
    {
        return m_Tree->wxTreeCtrl::GetChildrenCount(item, false);
    }
    std::map<std::string, std::string> Save(const std::string& folder)
    {
        fs::create_directory(m_Dir.File(folder));
        EXPECT_TRUE(m_Tree->WriteLibrary(m_Dir.File(folder), false));
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(m_Dir.File(folder)))
        {
            files[e.path().filename().string()] = testing_support::ReadFileText(e.path().string());
        }
        return files;
    }

    testing_support::TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
};

TEST_F(tsFixtureLibraryTreeFillTest, AReadFixtureShowsItsExpanderAndGetsItsChildrenWhenAskedFor)
{
    Load();
    // D has no lines of its own: its two groups are there at once.
    EXPECT_EQ(m_Tree->GetPendingCount(), 4u);
    for (const auto& [m, f] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 1}})
    {
        SCOPED_TRACE(testing::Message() << m << "/" << f);
        EXPECT_EQ(MadeChildren(FixtureAt(m, f)), 0u);
        EXPECT_TRUE(m_Tree->ItemHasChildren(FixtureAt(m, f)));
    }
    EXPECT_EQ(MadeChildren(FixtureAt(1, 0)), 2u);

    // Each way of asking makes the children of that fixture alone.
    m_Tree->Expand(FixtureAt(0, 1));
    EXPECT_EQ(MadeChildren(FixtureAt(0, 1)), 2u);
    EXPECT_TRUE(m_Tree->IsExpanded(FixtureAt(0, 1)));
    EXPECT_EQ(m_Tree->GetPendingCount(), 3u);
    EXPECT_EQ(m_Tree->GetChildrenCount(FixtureAt(0, 2), false), 2u);
    EXPECT_EQ(m_Tree->GetPendingCount(), 2u);
    EXPECT_EQ(m_Tree->GetItemText(m_Tree->GetLastChild(FixtureAt(1, 1))), "Macro");
    EXPECT_EQ(m_Tree->GetPendingCount(), 1u);
    EXPECT_EQ(MadeChildren(FixtureAt(0, 0)), 0u);

    // A count of the whole tree counts every item, as read.
    EXPECT_EQ(m_Tree->GetChildrenCount(m_Tree->GetRootItem(), true), 27u);
    EXPECT_EQ(m_Tree->GetPendingCount(), 0u);
    EXPECT_FALSE(m_Tree->IsModified());

    // A fixture removed before it was opened waits no more.
    Load();
    m_Tree->Delete(FixtureAt(0, 0));
    EXPECT_EQ(m_Tree->GetPendingCount(), 3u);
    m_Tree->FillAll();
    EXPECT_EQ(m_Tree->GetPendingCount(), 0u);
    EXPECT_EQ(m_Tree->GetChildrenCount(m_Tree->GetRootItem(), true), 22u);
}

TEST_F(tsFixtureLibraryTreeFillTest, WhatIsReadDoesNotDependOnWhatWasOpenedFirst)
{
    Load();
    const size_t reports = m_Sink.Shown().size();
    EXPECT_EQ(reports, 2u); // "5ab": one report per letter
    const Lines outline = Outline(*m_Tree);
    EXPECT_EQ(m_Sink.Shown().size(), reports); // read again in silence
    EXPECT_EQ(outline,
              (Lines{"Acme", "  A", "    Parameter", "      Pan (ch 1)", "        Low", "    Macro",
                     "  B, Wide", "    Parameter", "      Dimmer (ch 1)",
                     "      Red (ch break) (skipped in test) (ch 2)", "      Green (ch 1)",
                     "    Macro", "      Strobe", "        Set Dimmer : 255", "        No Action",
                     "      5ab", "  C", "    Parameter", "    Macro", "Beta", "  D", "    Parameter",
                     "    Macro", "  E", "    Parameter", "      Zoom (ch 1)", "    Macro"}));

    // Filled the other way round, item by item the same.
    Load();
    for (const auto& [m, f] : {std::pair{1, 1}, {0, 2}, {0, 1}, {0, 0}})
    {
        m_Tree->Expand(FixtureAt(m, f));
    }
    EXPECT_EQ(Outline(*m_Tree), outline);
    auto* a = dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(FixtureAt(0, 0)));
    auto* c = dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(FixtureAt(0, 2)));
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->DefaultColour, wxColour(1, 2, 3));
    EXPECT_EQ(c->DefaultColour, wxColour(7, 8, 9));
    ASSERT_EQ(a->ExtraLines.size(), 1u);
    EXPECT_EQ(a->ExtraLines[0], "mode = kept on A");
    ASSERT_EQ(c->ExtraLines.size(), 1u);
    EXPECT_EQ(c->ExtraLines[0], "mode = kept on C");
    const wxTreeItemId pan = m_Tree->GetNthChild(m_Tree->GetNthChild(FixtureAt(0, 0), 0), 0);
    ASSERT_EQ(m_Tree->GetData(m_Tree->GetNthChild(pan, 0))->ExtraLines.size(), 1u);
    const wxTreeItemId parameters = m_Tree->GetNthChild(FixtureAt(0, 1), 0);
    auto* dimmer = dynamic_cast<TreeItem_Parameter*>(m_Tree->GetData(m_Tree->GetNthChild(parameters, 0)));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_TRUE(dimmer->IsStartOfMatrix); // the matrix line at the end of A
    EXPECT_TRUE(dimmer->HasMatrixFields(4, 2, 1, 1));
    EXPECT_EQ(dimmer->Highlight, 200);
    EXPECT_EQ(dimmer->Backlight, -1); // B's lines before its first parameter have no parameter
    EXPECT_EQ(dimmer->Flags, 0);
    EXPECT_EQ(m_Sink.Shown().size(), 2 * reports);
}

TEST_F(tsFixtureLibraryTreeFillTest, SavingDoesNotDependOnWhatWasOpened)
{
    Load();
    const auto untouched = Save("untouched");
    ASSERT_EQ(untouched.count("Acme.txt"), 1u);
    EXPECT_NE(untouched.at("Acme.txt").find("matrix = 4, 2, ur, v\r\nparameter = Dimmer"),
              std::string::npos)
        << untouched.at("Acme.txt");

    Load();
    m_Tree->Expand(FixtureAt(0, 2));
    m_Tree->Expand(FixtureAt(0, 0));
    EXPECT_EQ(Save("some"), untouched);

    Load();
    m_Tree->FillAll();
    EXPECT_EQ(Save("all"), untouched);

    // And what was saved reads back to the same files.
    ASSERT_EQ(m_Tree->LoadLibrary(m_Dir.File("untouched/fixture.txt")), 0);
    auto again = Save("again");
    EXPECT_EQ(again, untouched);
}

TEST_F(tsFixtureLibraryTreeFillTest, CopiesOfUnopenedFixturesAreDeep)
{
    Load();
    const wxTreeItemId beta = m_Tree->GetNthChild(m_Tree->GetRootItem(), 1);
    const wxTreeItemId source = FixtureAt(0, 1);
    const wxTreeItemId copy = m_Tree->AppendItem(beta, m_Tree->GetItemText(source));
    m_Tree->GetData(source)->CloneInto(copy, source);
    const Lines sourceOutline = Outline(*m_Tree, source);
    EXPECT_EQ(sourceOutline.size(), 9u);
    EXPECT_EQ(Outline(*m_Tree, copy), sourceOutline);
}

TEST_F(tsFixtureLibraryTreeFillTest, TypingALetterFindsItemsInUnopenedFixtures)
{
    Load();
    m_Tree->SelectItem(m_Tree->GetNthChild(m_Tree->GetRootItem(), 0));
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'z';
    key.m_uniChar = L'z';
    key.SetEventObject(m_Tree);
    m_Tree->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(m_Tree->GetItemText(m_Tree->GetSelection()), "Zoom (ch 1)");
    EXPECT_EQ(m_Tree->GetPendingCount(), 0u);
}
} // namespace quillbook_fill
