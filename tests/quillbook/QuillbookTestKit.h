/*
 * Gives the editor's tests a tree to work on and two ways to turn a library into lines of text
 * that can be compared in one step. TreeTest creates the empty tree, Builder fills it from the top
 * down, and Outline lists its labels. Describe takes another path: it loads a file through the
 * main program's own reader, so it shows what that reader makes of a library instead of what the
 * editor displays. Builder needs its items in order, since a range needs a parameter that is
 * already in the tree, and a parameter or macro needs a fixture with its two groups.
 */
#pragma once
// Shared by the editor's tests: a library tree on a test frame, builders for its items and an
// outline of the labels for comparing a whole tree at once.
#include <string>
#include <vector>

#include <wx/frame.h>

#include "Editor/tsFixtureLibraryTree.h"
#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibMacroStep.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "FixtureLibrary/kbLibParameterRange.h"
#include "support/WxTest.h"

namespace quillbook_test
{
/// Every label below the root, indented two blanks per level.
inline std::vector<std::string> Outline(const tsFixtureLibraryTree& tree, wxTreeItemId item = {},
                                        int depth = 0)
{
    std::vector<std::string> out;
    // No item given means start at the root. A tree without a root gives an empty list.
    if (!item.IsOk())
    {
        item = tree.GetRootItem();
        if (!item.IsOk())
        {
            return out;
        }
    }
    // Holds the position among the children of this item; each level of the recursion has its own,
    // so the levels do not disturb each other.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk();
         c = tree.GetNextChild(item, cookie))
    {
        out.push_back(std::string(static_cast<size_t>(2 * depth), ' ') +
                      tree.GetItemText(c).utf8_string());
        // The lines of a child follow directly after it, one level deeper: at depth 2 a label gets
        // four blanks.
        for (std::string& line : Outline(tree, c, depth + 1))
        {
            out.push_back(std::move(line));
        }
    }
    return out;
}

/// What the main program's reader takes from a library: every manufacturer, fixture, mode,
/// parameter with its options and ranges, and macro with its steps.
inline std::vector<std::string> Describe(const std::string& mainFile)
{
    kbFixtureLibrary library;
    library.SetLibraryPath(mainFile);
    std::vector<std::string> out;
    for (const wxString& m : library.GetManufacturers())
    {
        out.push_back("manufacturer " + m.utf8_string());
        for (const wxString& name : library.GetFixturesOfManufacturer(m))
        {
            wxArrayString modes = library.GetModes(m, name);
            if (modes.empty())
            {
                // A fixture without modes gets one empty mode, so the loop below still looks it up
                // once.
                modes.Add(wxString());
            }
            // Taken by value because the channel counts are cut off below.
            for (wxString mode : modes)
            {
                // Listed with its channel counts: "Standard (2+3)".
                if (mode.EndsWith(")") && mode.Contains(" ("))
                {
                    // "Standard (2+3)" becomes "Standard " at the last bracket, and Trim removes
                    // the blank left at the end. FindFixture is given the bare name.
                    mode = mode.BeforeLast('(').Trim();
                }
                kbLibFixture* f = library.FindFixture(m, name, mode);
                out.push_back("  fixture " + name.utf8_string() + " / " + mode.utf8_string());
                if (f == nullptr)
                {
                    // Written as a line instead of stopping, so a failed lookup shows up as a
                    // difference when two descriptions are compared.
                    out.push_back("    (not found)");
                    continue;
                }
                out.push_back(wxString::Format("    matrix %dx%d corner %d", f->GetColumns(),
                                               f->GetRows(), f->GetStartCorner())
                                  .utf8_string());
                for (const auto& p : f->GetParameters())
                {
                    // Cell positions are given to one decimal, so differences smaller than that
                    // may not show in a comparison.
                    out.push_back(wxString::Format("    parameter %s fine %d break %d skip %d htp "
                                                   "%d snap %d default %d highlight %d limit %d "
                                                   "cell %.1f,%.1f",
                                                   p->GetName(), p->IsFine(), p->IsBreak(),
                                                   p->IsSkip(), p->IsHtp(), p->IsSnap(),
                                                   p->GetDefault(), p->GetHighlight(),
                                                   p->GetLimit(), p->GetCellX(), p->GetCellY())
                                      .utf8_string());
                    for (const auto& r : p->GetRanges())
                    {
                        out.push_back(wxString::Format("      range %s %d-%d centre %d noauto %d",
                                                       r->GetName(), r->GetStart(), r->GetEnd(),
                                                       r->IsCentre(), r->IsNoAuto())
                                          .utf8_string());
                    }
                }
                for (const auto& macro : f->GetMacros())
                {
                    out.push_back("    macro " + macro->GetName().utf8_string());
                    for (const auto& s : macro->GetSteps())
                    {
                        out.push_back(wxString::Format("      step %d %d fade %d %s", s->GetKind(),
                                                       s->GetValue(), s->GetFade(),
                                                       s->GetParameterName())
                                          .utf8_string());
                    }
                }
            }
        }
    }
    return out;
}

/// Builds trees for tests the way the reader and the commands do.
struct Builder
{
    tsFixtureLibraryTree& tree;

    wxTreeItemId Manufacturer(const wxString& name)
    {
        // Not built in, but included in the export.
        return tree.AddItem(tree.GetRootItem(), new TreeItem_Manufacturer(&tree, name, false, true));
    }
    wxTreeItemId Fixture(const wxTreeItemId& m, const wxString& type, const wxString& mode = {},
                         bool included = true)
    {
        // AddFixture, not AddItem: the fixture must come with its Parameter and Macro groups,
        // which the functions below find as child 0 and child 1.
        return tree.AddFixture(m, new TreeItem_Fixture(&tree, type, mode, included));
    }
    TreeItem_Parameter* Parameter(const wxTreeItemId& fixture, const wxString& type, int flags = 0)
    {
        auto* p = new TreeItem_Parameter(&tree, type);
        // Set before the item is added, because the label depends on the flags.
        p->Flags = flags;
        tree.AddItem(tree.GetNthChild(fixture, 0), p);
        return p;
    }
    TreeItem_Range* Range(TreeItem_Parameter* p, const wxString& name, int start, int end)
    {
        auto* r = new TreeItem_Range(&tree, name);
        r->Start = start;
        r->End = end;
        // The parameter must already be in the tree, as its id is the parent of the range.
        tree.AddItem(p->GetId(), r);
        return r;
    }
    wxTreeItemId Macro(const wxTreeItemId& fixture, const wxString& name)
    {
        return tree.AddItem(tree.GetNthChild(fixture, 1), new TreeItem_Macro(&tree, name));
    }
    TreeItem_Step* Step(const wxTreeItemId& macro, int action, const wxString& parameter,
                        unsigned value)
    {
        // The name is only a placeholder; the label is made from action, parameter and value.
        auto* s = new TreeItem_Step(&tree, "New macro");
        s->Action = action;
        s->Parameter = parameter;
        s->Value = value;
        tree.AddItem(macro, s);
        return s;
    }
};

/// A test with an empty library tree (no manufacturer) on the test frame.
class TreeTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be asked for here
        // before the frame is used.
        if (IsSkipped())
        {
            return;
        }
        // The frame is the parent window and destroys the tree along with itself, so the test must
        // not delete it.
        m_Tree = new tsFixtureLibraryTree(m_Frame, wxID_ANY);
        // Removes whatever the tree was created with, including a root, so a new unnamed root is
        // added for the tests to build on.
        m_Tree->DeleteAllItems();
        m_Tree->AddRoot(wxString());
    }

    tsFixtureLibraryTree* m_Tree = nullptr;
};
} // namespace quillbook_test
