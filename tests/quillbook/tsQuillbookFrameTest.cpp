// The editor's main window: button labels and menu state, the editing commands and the
// shape they keep, pages applied on selection, unsaved changes and the library information.
#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>

#include "Editor/tsQuillbookFrame.h"
#include "QuillbookTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

using quillbook_test::Outline;

namespace
{
using Lines = std::vector<std::string>;
using F = tsQuillbookFrame;

class tsQuillbookFrameTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked about
        // here. Otherwise the window would still be made in a test already marked as skipped.
        if (IsSkipped())
        {
            return;
        }
        m_Window = new tsQuillbookFrame();
        m_Tree = m_Window->GetTree();
    }
    void TearDown() override
    {
        // The pointer is null after a skipped set-up and in the test that closes the window
        // itself. Destroy does not delete a top-level wx window on the spot, so events are pumped
        // to let the pending delete run.
        if (m_Window != nullptr)
        {
            m_Window->Destroy();
            testing_support::PumpEvents();
        }
    }
    void Command(int id)
    {
        // Up and Down are buttons only.
        const bool button = id == F::ID_MoveUp || id == F::ID_MoveDown;
        wxCommandEvent event(button ? wxEVT_BUTTON : wxEVT_MENU, id);
        // The event is handled before this returns, so a test can check the result on its next
        // line. Sent this way it does not pass through the menu, and a disabled item would not
        // stop it: a paste that does not belong must be refused by the command itself.
        m_Window->ProcessWindowEvent(event);
    }
    wxTreeItemId Root() const { return m_Tree->GetRootItem(); }
    wxTreeItemId At(std::initializer_list<int> path) const
    {
        // The path is a list of child indexes from the root down: {0} is the first manufacturer,
        // {0, 0} its first fixture, {0, 0, 0} that fixture's parameter group, {0, 0, 1} its macro
        // group and {0, 0, 0, 1} the second parameter. An empty path gives the root. Edits shift
        // items, so tests look them up again by position.
        wxTreeItemId item = Root();
        for (int i : path)
        {
            item = m_Tree->GetNthChild(item, i);
        }
        return item;
    }
    void Select(const wxTreeItemId& item) { m_Tree->SelectItem(item); }
    std::pair<std::string, std::string> Labels()
    {
        std::pair<std::string, std::string> out;
        for (int id : {F::ID_AddItem, F::ID_AddChild})
        {
            wxUpdateUIEvent event(id);
            // The update handler is called directly, with a new event per button, so the labels
            // are current without waiting for idle time. The paste test calls this before it reads
            // the menu's state, for the effect and not for the result.
            m_Window->OnUpdateAddButtons(event);
            (id == F::ID_AddItem ? out.first : out.second) = event.GetText().utf8_string();
        }
        return out;
    }
    bool Enabled(int id) { return m_Window->GetMenuBar()->GetMenu(1)->IsEnabled(id); }
    void SetOnPage(const char* label, const wxVariant& value)
    {
        wxPGProperty* p = m_Window->GetGrid()->GetPropertyByLabel(label);
        ASSERT_NE(p, nullptr) << label;
        // This changes only the value shown on the page. It reaches the tree item when another
        // item is selected, so a test has to move the selection before it reads the item. The
        // assertion above leaves this helper, not the test.
        p->SetValue(value);
    }
    /// A fixture "Spot" under the new manufacturer, with Pan, Pan fine and Tilt with a break,
    /// typed into the pages as a user does.
    void MakeSpot()
    {
        Select(At({0}));
        Command(F::ID_AddChild); // selects the new fixture
        SetOnPage("Type", wxString("Spot"));
        // Listed backwards, since a new parameter goes in as the fixture's first: adding Tilt,
        // then the fine Pan, then Pan leaves Pan, Pan fine, Tilt. Selecting the fixture again at
        // the top of the loop applies the page filled in the round before.
        for (const auto& [type, flags] : {std::pair{"Tilt", TreeItem_Parameter::FlagBreak},
                                          std::pair{"Pan", TreeItem_Parameter::FlagFine},
                                          std::pair{"Pan", 0}})
        {
            Select(At({0, 0}));
            Command(F::ID_AddChild); // the fixture's first parameter, selected
            SetOnPage("Type", wxString(type));
            SetOnPage("Options", wxVariant(static_cast<long>(flags)));
        }
        // Moving off the last parameter applies its page. Without this step the first Pan would
        // still lack its type.
        Select(At({0}));
    }
    Lines Parameters() { return Outline(*m_Tree, At({0, 0, 0})); }

    tsQuillbookFrame* m_Window = nullptr;
    tsFixtureLibraryTree* m_Tree = nullptr;
    testing_support::ScriptedMessageSink m_Sink;
    testing_support::TempDir m_Dir;
};

TEST_F(tsQuillbookFrameTest, WindowHasItsTitleMenusAndButtons)
{
    EXPECT_EQ(m_Window->GetTitle(), "Quillbook 1.47");
    wxMenuBar* bar = m_Window->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Library");
    EXPECT_EQ(bar->GetMenuLabel(1), "Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    EXPECT_EQ(bar->FindItem(F::ID_ExportBinary)->GetItemLabel(), "&Export Binary\tCtrl-e");
    EXPECT_EQ(bar->FindItem(F::ID_ExcludeAll)->GetHelp(), "Exclude all items from the Export");
    for (const auto& [id, label] : {std::pair{F::ID_AddItem, "-"}, std::pair{F::ID_Remove, "Remove"},
                                    std::pair{F::ID_MoveUp, "Up"}, std::pair{F::ID_MoveDown, "Down"}})
    {
        wxWindow* button = wxWindow::FindWindowById(id, m_Window);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabel(), label);
    }
    EXPECT_EQ(Outline(*m_Tree), (Lines{"New Manufacturer"}));
}

TEST_F(tsQuillbookFrameTest, AddButtonsAreLabelledByTheSelectedKind)
{
    MakeSpot();
    Select(At({0, 0, 1}));
    Command(F::ID_AddItem); // a macro
    Select(At({0, 0, 1, 0}));
    Command(F::ID_AddChild); // a step
    Select(At({0, 0, 0, 0}));
    Command(F::ID_AddChild); // a range
    // A group takes its members through the first button, so its second one shows "-". Ranges and
    // steps show "-" there too, as they are the ends of the tree.
    const struct
    {
        std::initializer_list<int> path;
        const char* add;
        const char* child;
    } cases[] = {{{0}, "Add Manufacturer", "Add Fixture"},   {{0, 0}, "Add Fixture", "Add Parameter"},
                 {{0, 0, 0}, "Add Parameter", "-"},         {{0, 0, 0, 0}, "Add Parameter", "Add Range"},
                 {{0, 0, 0, 0, 0}, "Add Range", "-"},       {{0, 0, 1}, "Add Macro", "-"},
                 {{0, 0, 1, 0}, "Add Macro", "Add Step"},  {{0, 0, 1, 0, 0}, "Add Step", "-"}};
    for (const auto& c : cases)
    {
        Select(At(c.path));
        EXPECT_EQ(Labels(), std::make_pair(std::string(c.add), std::string(c.child)))
            << m_Tree->GetItemText(At(c.path));
    }
    EXPECT_EQ(m_Tree->GetItemText(At({0, 0, 1, 0, 0})), "Set - : 0");
    EXPECT_EQ(m_Tree->GetItemText(At({0, 0, 1, 0})), "New macro");
}

TEST_F(tsQuillbookFrameTest, AddedParametersGoFirstAndTheChannelsFollow)
{
    MakeSpot();
    EXPECT_EQ(Parameters(), (Lines{"Pan (ch 1)", "Pan fine (ch 2)", "Tilt (ch break) (ch 3)"}));
    // This selects Pan fine, and the commands that follow depend on the selection moving with it:
    // Down takes it to the end, Up brings it back, and Duplicate then copies that same item.
    Select(At({0, 0, 0, 1}));
    Command(F::ID_MoveDown);
    // The break parameter still takes the next number, 2 for Tilt, and the count starts again
    // after it, so Pan fine shows 1.
    EXPECT_EQ(Parameters(), (Lines{"Pan (ch 1)", "Tilt (ch break) (ch 2)", "Pan fine (ch 1)"}));
    Command(F::ID_MoveUp);
    Command(F::ID_Duplicate);
    EXPECT_EQ(Parameters(),
              (Lines{"Pan (ch 1)", "Pan fine (ch 2)", "Pan fine (ch 3)", "Tilt (ch break) (ch 4)"}));
    Select(At({0, 0, 0, 0}));
    Command(F::ID_Remove);
    EXPECT_EQ(Parameters(), (Lines{"Pan fine (ch 1)", "Pan fine (ch 2)", "Tilt (ch break) (ch 3)"}));
}

TEST_F(tsQuillbookFrameTest, PasteKeepsTheTreesShape)
{
    MakeSpot();
    EXPECT_FALSE(Enabled(F::ID_Paste));
    Select(At({0, 0}));
    Labels();
    EXPECT_FALSE(Enabled(F::ID_Paste));
    Command(F::ID_Copy);
    Labels();
    EXPECT_TRUE(Enabled(F::ID_Paste));

    Select(At({0}));
    Command(F::ID_Paste); // a fixture onto its manufacturer: appended
    Select(At({0, 0, 0}));
    Command(F::ID_Paste); // onto a parameter group: does not belong
    Select(At({0, 0, 0, 0}));
    Command(F::ID_Paste); // onto a parameter: does not belong
    // Outline leaves out the item it starts from. One fixture takes six lines: itself, the
    // parameter group, three parameters and the macro group. Two fixtures make 12, so only the
    // first of the three pastes added anything.
    EXPECT_EQ(Outline(*m_Tree, At({0})).size(), 2u * 6u);
    EXPECT_EQ(m_Tree->GetItemText(At({0, 1})), "Spot");

    Select(At({0, 0, 1}));
    Command(F::ID_Duplicate); // a group is never duplicated
    EXPECT_EQ(m_Tree->GetChildrenCount(At({0, 0}), false), 2u);

    // The copied parameter, once moved, pastes nothing.
    Select(At({0, 0, 0, 0}));
    Command(F::ID_Copy);
    // Moving the copied item ends the copy, as removing it does further down. The group therefore
    // keeps its three parameters and HasCopiedItem turns false.
    Command(F::ID_MoveDown);
    Select(At({0, 0, 0, 0}));
    Command(F::ID_Paste);
    EXPECT_EQ(m_Tree->GetChildrenCount(At({0, 0, 0}), false), 3u);
    EXPECT_FALSE(m_Tree->HasCopiedItem());
    // The copied fixture, once removed, pastes nothing.
    Select(At({0, 1}));
    Command(F::ID_Copy);
    Command(F::ID_Remove);
    Select(At({0}));
    Command(F::ID_Paste);
    EXPECT_EQ(m_Tree->GetChildrenCount(At({0}), false), 1u);
}

TEST_F(tsQuillbookFrameTest, GenericStaysAndExcludeAllFlipsTheOthers)
{
    // Dimmer stands in the main file with no manufacturer line, so it loads under Generic, the
    // first child of the root. A, from the included file, is the second.
    testing_support::WriteFileText(m_Dir.File("fixture.txt"),
                                   "fixture = Dimmer\n#include = \"A.txt\"\n");
    testing_support::WriteFileText(m_Dir.File("A.txt"), "manufacturer = A\nfixture = Spot\nfixture = Wash\n");
    ASSERT_TRUE(m_Window->OpenPath(m_Dir.File("fixture.txt")));
    Select(At({0}));
    Command(F::ID_Remove);
    Command(F::ID_IncludeExclude);
    EXPECT_EQ(m_Tree->GetItemText(At({0})), "Generic");
    EXPECT_TRUE(dynamic_cast<TreeItem_Manufacturer*>(m_Tree->GetData(At({0})))->IncludeInExport);

    Select(At({1, 1}));
    Command(F::ID_IncludeExclude); // Wash excluded on its own
    auto fixtureFlag = [&](int f)
    { return dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(At({1, f})))->IncludeInExport; };
    EXPECT_FALSE(fixtureFlag(1));
    // Wash is already off here, which tells one common state from a flip per item. After the first
    // call both are off, after the second both are on. Flipping each flag by itself would have
    // ended with Spot on and Wash off.
    Command(F::ID_ExcludeAll);
    EXPECT_FALSE(fixtureFlag(0));
    Command(F::ID_ExcludeAll);
    EXPECT_TRUE(fixtureFlag(0));
    EXPECT_TRUE(fixtureFlag(1));
    EXPECT_EQ(m_Window->GetLibraryInfoText(),
              "\nThis library contains 2 different manufacturers and 3 different fixtures.\n");
}

TEST_F(tsQuillbookFrameTest, SelectingAnotherItemAppliesTheShownPage)
{
    MakeSpot();
    Select(At({0, 0}));
    m_Window->GetGrid()->GetPropertyByLabel("Mode")->SetValue(wxString("Basic"));
    Select(At({0}));
    EXPECT_EQ(m_Tree->GetItemText(At({0, 0})), "Spot, Basic");
    // Every page ends with an empty category.
    wxPropertyGrid* grid = m_Window->GetGrid();
    EXPECT_EQ(grid->GetPropertyByLabel("Name")->GetValueAsString(), "New Manufacturer");
    EXPECT_TRUE(grid->GetLastItem(wxPG_ITERATE_CATEGORIES)->GetLabel().empty());
}

TEST_F(tsQuillbookFrameTest, UnsavedChangesAreAskedAboutAndNewForgetsThePath)
{
    testing_support::WriteFileText(m_Dir.File("A.txt"), "manufacturer = A\nfixture = Spot\n");
    ASSERT_TRUE(m_Window->OpenPath(m_Dir.File("A.txt")));
    EXPECT_EQ(m_Window->GetCurrentPath(), m_Dir.File("A.txt"));
    Select(At({0, 0}));
    Command(F::ID_Duplicate);
    m_Sink.Answer(wxCANCEL);
    Command(wxID_NEW);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Save Changes?");
    EXPECT_EQ(m_Tree->GetChildrenCount(At({0}), false), 2u);
    m_Sink.Answer(wxYES); // saved over the opened file, then replaced
    Command(wxID_NEW);
    EXPECT_EQ(Outline(*m_Tree), (Lines{"New Manufacturer"}));
    EXPECT_TRUE(m_Window->GetCurrentPath().empty());
    const std::string saved = testing_support::ReadFileText(m_Dir.File("A.txt"));
    // The first and the last match differ only if the line occurs more than once, which shows that
    // the duplicate was saved. With no match both searches give npos, and this fails as well.
    EXPECT_NE(saved.find("fixture = Spot"), saved.rfind("fixture = Spot")) << saved;
    Command(wxID_NEW); // nothing changed since: no question
    EXPECT_EQ(m_Sink.Shown().size(), 2u);

    // The false lets the window refuse to close, so a question about changes could still come up
    // and would show as a third box.
    m_Window->Close(false);
    EXPECT_EQ(m_Sink.Shown().size(), 2u);
    // The closed window is deleted by wx, so TearDown must find null here and not destroy it a
    // second time.
    m_Window = nullptr; // closed without a question and destroyed
    testing_support::PumpEvents();
}

TEST_F(tsQuillbookFrameTest, ExportsAppendTheirExtensionUnlessItIsExact)
{
    const struct
    {
        const char* chosen;
        const char* ext;
        const char* path;
    } cases[] = {{"/t/a.bfl", "bfl", "/t/a.bfl"},
                 {"/t/a.BFL", "bfl", "/t/a.BFL.bfl"},
                 {"/t/a", "html", "/t/a.html"},
                 {"/t/a.HTML", "html", "/t/a.HTML.html"},
                 {"/t/a.html", "html", "/t/a.html"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(F::WithExtension(c.chosen, c.ext), c.path);
    }
    ASSERT_TRUE(m_Window->ExportBinaryTo(m_Dir.File("lib")));
    EXPECT_EQ(testing_support::ReadFileText(m_Dir.File("lib.bfl")).size(), 77u + 2u + 17u + 12u);
    ASSERT_TRUE(m_Window->ExportHtmlTo(m_Dir.File("lib.HTML")));
    EXPECT_EQ(testing_support::ReadFileText(m_Dir.File("lib.HTML.html")),
              "<!DOCTYPE html>\n<html>\n<body>\n<h4>New Manufacturer</h4>\n<p></p>\n</body></html>");
}
} // namespace

namespace
{
TEST_F(tsQuillbookFrameTest, SaveWritesAnOpenedLibraryBackIntoItsOwnFiles)
{
    std::vector<std::string> asked;
    wxString answer;
    // The chooser holds locals by reference and the window outlives the test body, so it must not
    // be called during tear-down. Nothing fills the answer in this test, which stands for a
    // cancelled box, and the list staying at one entry shows that later saves used the paths they
    // had.
    m_Window->SetPathChooser(
        [&](const tsQuillbookFrame::PathRequest& r)
        {
            asked.push_back(r.message.utf8_string());
            return answer;
        });
    // Right after New there is no path: Save asks, and a cancel writes nothing.
    Command(wxID_SAVE);
    EXPECT_EQ(asked, (std::vector<std::string>{"Save Manufacturer"}));

    // The main file's own fixtures (Generic alone) go back into it, asking nothing.
    const std::string main = m_Dir.File("fixture.txt");
    // This is the layout the editor writes, so a save without changes gives the same text. The
    // bare line feeds matter as well: the fixture added below must be written with them and not
    // with CR LF.
    const std::string read = "\n\nfixture = Dimmer\ncolor = 255,214,150\n\nparameter = Intensity\n";
    testing_support::WriteFileText(main, read);
    ASSERT_TRUE(m_Window->OpenPath(main));
    ASSERT_EQ(m_Tree->GetManufacturerCount(), 1);
    Command(wxID_SAVE);
    EXPECT_EQ(testing_support::ReadFileText(main), read);
    Select(At({0, 0}));
    Command(F::ID_AddItem);
    Command(wxID_SAVE);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(m_Sink.Shown().empty()) << m_Sink.Shown().front().text;
    EXPECT_EQ(testing_support::ReadFileText(main),
              read + "\n\nfixture = New fixture\ncolor = 150,150,150\n\n\n");
    EXPECT_EQ(m_Window->GetCurrentPath(), main);

    // A new manufacturer gets a file of its own, included from the main file, and the box
    // says so before anything is written.
    Select(At({0}));
    Command(F::ID_AddItem);
    Command(wxID_SAVE);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_NE(m_Sink.Shown()[0].text.Find("A new file New manufacturer.txt for the manufacturer "
                                          "'New manufacturer', included at the end of fixture.txt"),
              wxNOT_FOUND)
        << m_Sink.Shown()[0].text;
    const std::string withInclude = testing_support::ReadFileText(main);
    EXPECT_TRUE(wxString(withInclude).EndsWith("\n\n#include = \"New manufacturer.txt\"\n"))
        << withInclude;
    EXPECT_EQ(testing_support::ReadFileText(m_Dir.File("New manufacturer.txt")),
              "manufacturer = New manufacturer\n");
    // WriteLibrary makes fixture.lib when it writes a library into a folder. Saving into the
    // opened files must not add one.
    EXPECT_FALSE(wxFileExists(m_Dir.File("fixture.lib")));
    // Saved again, the new file is the manufacturer's own: no second include.
    Command(wxID_SAVE);
    EXPECT_EQ(m_Sink.Shown().size(), 1u) << m_Sink.Shown().back().text;
    EXPECT_EQ(testing_support::ReadFileText(main), withInclude);
}
} // namespace

namespace
{
TEST_F(tsQuillbookFrameTest, EveryKindOfFileThatCannotBeWrittenIsAnErrorNamingIt)
{
    namespace fs = std::filesystem;
    wxString answer;
    m_Window->SetPathChooser([&](const tsQuillbookFrame::PathRequest&) { return answer; });
    // Gives nothing unless the latest box has the caption Error, so a search in it fails on a
    // warning or question that happens to name the same file.
    auto lastError = [this]
    {
        return m_Sink.Shown().empty() || m_Sink.Shown().back().caption != "Error"
                   ? wxString()
                   : m_Sink.Shown().back().text;
    };

    // The copy of a file that loses lines cannot replace a folder of its name: the save
    // stops before any file is replaced.
    const std::string main = m_Dir.File("fixture.txt");
    // The comment line is there to be lost: it makes the save want a .bak copy, whose name a
    // folder already holds.
    const std::string read = "// notes\nfixture = Dimmer\n";
    testing_support::WriteFileText(main, read);
    fs::create_directory(m_Dir.File("fixture.txt.bak"));
    ASSERT_TRUE(m_Window->OpenPath(main));
    Command(wxID_SAVE);
    EXPECT_NE(lastError().Find(m_Dir.File("fixture.txt.bak")), wxNOT_FOUND) << lastError();
    EXPECT_EQ(testing_support::ReadFileText(main), read);

    // Everything else, into a read-only folder (a private mount namespace makes one even for
    // root).
    const std::string ro = m_Dir.File("ro");
    fs::create_directory(ro);
    testing_support::WriteFileText(ro + "/fixture.txt", "fixture = Dimmer\n");
    ASSERT_TRUE(m_Window->OpenPath(ro + "/fixture.txt"));
    Select(At({0, 0}));
    Command(F::ID_AddItem); // a change, so that the file is written
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    {
        GTEST_SKIP() << "no private read-only mount here";
    }
    // The rows run in order on one tree. Save As for a single file comes while Generic is the only
    // manufacturer; the next row adds another and gives Save As a folder. The exports get a name
    // without extension, so the error must name the path as completed.
    const struct
    {
        const char* kind;
        std::function<void()> write;
        std::string named;
    } cases[] = {
        {"the library's own file (Save)", [&] { Command(wxID_SAVE); }, ro + "/fixture.txt"},
        {"one manufacturer's file (Save As)",
         [&]
         {
             answer = ro + "/one.txt";
             Command(wxID_SAVEAS);
         },
         ro + "/one.txt"},
        {"a library folder (Save As)",
         [&]
         {
             Select(At({0}));
             Command(F::ID_AddItem);
             answer = ro;
             Command(wxID_SAVEAS);
         },
         ro + "/fixture.lib"},
        {"the binary library", [&] { EXPECT_FALSE(m_Window->ExportBinaryTo(ro + "/lib")); },
         ro + "/lib.bfl"},
        {"the HTML contents page", [&] { EXPECT_FALSE(m_Window->ExportHtmlTo(ro + "/lib")); },
         ro + "/lib.html"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const size_t shown = m_Sink.Shown().size();
        c.write();
        // One box, the error, naming the file; nothing else claims anything.
        EXPECT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_NE(lastError().Find(c.named), wxNOT_FOUND) << lastError();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(ro))
        {
            names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"fixture.txt"});
        EXPECT_EQ(testing_support::ReadFileText(ro + "/fixture.txt"), "fixture = Dimmer\n");
    }
    ::umount(ro.c_str());

    // A full file system: the write stops half way, and the good file stays as it was.
    const std::string full = m_Dir.File("full");
    fs::create_directory(full);
    // This relies on the mount namespace made above, which keeps the small file system out of the
    // host's view. The good page is written first, while there is room for it.
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") != 0)
    {
        GTEST_SKIP() << "no small tmpfs here";
    }
    testing_support::WriteFileText(full + "/lib.html", "good\n");
    std::string many = "manufacturer = Acme\n";
    // The names "Spot 0" to "Spot 2999" come to 25,890 characters, more than the 16,384 bytes of
    // the small file system, so a page that lists them cannot be written whole. The library file
    // itself lies outside that mount.
    for (int i = 0; i < 3000; ++i)
    {
        many += "fixture = Spot " + std::to_string(i) + "\n";
    }
    testing_support::WriteFileText(m_Dir.File("many.txt"), many);
    ASSERT_TRUE(m_Window->OpenPath(m_Dir.File("many.txt")));
    const size_t shown = m_Sink.Shown().size();
    EXPECT_FALSE(m_Window->ExportHtmlTo(full + "/lib"));
    EXPECT_EQ(m_Sink.Shown().size(), shown + 1);
    EXPECT_NE(lastError().Find(full + "/lib.html"), wxNOT_FOUND) << lastError();
    // Comparing inside EXPECT_TRUE keeps a long page out of the failure output. The one entry
    // counted next is this file, so the half-written output must be gone as well.
    EXPECT_TRUE(testing_support::ReadFileText(full + "/lib.html") == "good\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(full), fs::directory_iterator()), 1);
    ::umount(full.c_str());
}
} // namespace
