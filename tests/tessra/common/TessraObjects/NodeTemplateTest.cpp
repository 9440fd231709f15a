// Node templates: the settings without identity, the root and version checks, the ".ntx"
// ending, a save that fails saying so, and the context menu that reaches them through the
// file choosers the program installs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <wx/event.h>
#include <wx/menu.h>

#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNodeMenu.h"
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "VEKNodeProgramTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_template_test
{

using namespace node_program_test;

namespace
{
// Adds to the node test kit a temporary folder for template files and two helpers that the tests
// share.
class NodeTemplate : public NodeProgramTestBase
{
protected:
    // Turns the document into indented text, so a test can search all of it for a string wherever
    // it may have been written.
    static wxString Text(wxXmlDocument& document)
    {
        wxStringOutputStream out;
        document.Save(out, 2);
        return out.GetString();
    }
    // Sets the three values that say which device a node is. The last argument is only the final
    // part of the address: 77 gives 10.0.0.77.
    static void Identity(tsVEKNode& node, const wxString& name, unsigned id, int ip)
    {
        node.SetName(name);
        node.SetId(id);
        node.SetIpAddress(network_item_test::Ip(10, 0, 0, ip));
    }
    testing_support::TempDir m_Dir;
};

// Writes one node to a document and reads it into another that has an identity of its own. The
// settings must arrive, while name, ID and address stay the target's.
TEST_F(NodeTemplate, TemplateHoldsSettingsButNoIdentity)
{
    NodeV2 source(2);
    Identity(source, "SourceNode", 4711, 77);
    // A new node has backlight 1, so 4 in the target proves that the value travelled.
    source.BacklightProperty().SetValue(4);
    source.Port(1).EditSettings().mode = tsOutputPortProperty::Single;
    source.Port(1).EditSettings().number[0] = 9;
    source.Port(1).EditSettings().type[0] = 1;
    wxXmlDocument document;
    tsVEKNodeTemplate(source).Write(document, false);
    const wxString text = Text(document);
    EXPECT_NE(wxNOT_FOUND, text.Find("<Tessra_Node_Template version=\"1.0\">"));
    // The elements are still written, but as empty ones without attributes.
    EXPECT_NE(wxNOT_FOUND, text.Find("<Generic/>")) << text;
    EXPECT_NE(wxNOT_FOUND, text.Find("<Plan_view/>")) << text;
    for (const char* identity : {"SourceNode", "4711", "10.0.0.77", "Software_Version"})
    {
        EXPECT_EQ(wxNOT_FOUND, text.Find(identity)) << identity << "\n" << text;
    }

    NodeV2 target(2);
    Identity(target, "Target", 12, 5);
    // Starts as Online so that the change to LoadedFromFile made by Read can be seen.
    target.SetStatus(tsNetworkItemStatus::Online);
    ASSERT_TRUE(tsVEKNodeTemplate(target).Read(document, false));
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, target.GetStatus());
    EXPECT_EQ("Target", target.GetName());
    EXPECT_EQ(12u, target.GetId());
    EXPECT_EQ(network_item_test::Ip(10, 0, 0, 5), target.GetIpAddress());
    EXPECT_EQ(4, target.BacklightProperty().GetValue());
    EXPECT_EQ(tsOutputPortProperty::Single, target.Port(1).Settings().mode);
    EXPECT_EQ(9, target.Port(1).Settings().number[0]);

    // With the full flag and takeName the name travels too.
    wxXmlDocument full;
    // Both flags are needed for the name: the first puts it into the document, the second lets
    // Read take it over.
    tsVEKNodeTemplate(source).Write(full, true);
    ASSERT_TRUE(tsVEKNodeTemplate(target).Read(full, true));
    EXPECT_EQ("SourceNode", target.GetName());
}

// Read must refuse a wrong version, a missing version and a foreign root. The status becomes
// LoadedFromFile even then, so a caller can't take an unchanged status as the sign of a refusal.
TEST_F(NodeTemplate, WrongRootOrVersionChangesNothingButTheStatus)
{
    // The first two carry backlight 6. If one of them were applied in spite of its version, the
    // node would show 6 instead of its initial 1.
    const char* documents[] = {
        "<Tessra_Node_Template version=\"1.1\"><NetworkItems><NetworkItem><Node_Information "
        "Backlight=\"6\"/></NetworkItem></NetworkItems></Tessra_Node_Template>",
        "<Tessra_Node_Template><NetworkItems><NetworkItem><Node_Information Backlight=\"6\"/>"
        "</NetworkItem></NetworkItems></Tessra_Node_Template>",
        "<Other version=\"1.0\"/>",
    };
    for (const char* xml : documents)
    {
        SCOPED_TRACE(xml);
        wxStringInputStream in(xml);
        wxXmlDocument document(in);
        // The XML itself is sound, so the refusal below comes from the template's own checks and
        // not from the parser.
        ASSERT_TRUE(document.IsOk());
        NodeV2 node(1);
        node.SetStatus(tsNetworkItemStatus::Online);
        EXPECT_FALSE(tsVEKNodeTemplate(node).Read(document, false));
        EXPECT_EQ(1, node.BacklightProperty().GetValue());
        EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, node.GetStatus());
    }
}

TEST_F(NodeTemplate, WiderTemplateSetsThePortsTheNodeHas)
{
    NodeV2 wide(8);
    wide.Port(1).EditSettings().mode = tsOutputPortProperty::OutZero;
    // Index 7 exists only in the wide node. Its entry has to be passed over without making the
    // whole read fail.
    wide.Port(7).EditSettings().mode = tsOutputPortProperty::OutZero;
    wxXmlDocument document;
    tsVEKNodeTemplate(wide).Write(document, false);
    NodeV2 narrow(2);
    ASSERT_TRUE(tsVEKNodeTemplate(narrow).Read(document, false));
    EXPECT_EQ(tsOutputPortProperty::OutZero, narrow.Port(1).Settings().mode);
    // Port 0 was never changed in the wide node, so it must stay Disabled: settings go to the port
    // with the same index and do not shift.
    EXPECT_EQ(tsOutputPortProperty::Disabled, narrow.Port(0).Settings().mode);
}

TEST_F(NodeTemplate, SaveAppendsTheEndingAndLoadsBack)
{
    // The ending is compared with its case: "Stage.ntx" is kept as it is, while "Stage.NTX" does
    // not count as having the ending and gets a second one.
    struct Case
    {
        const char* chosen;
        const char* written;
    } cases[] = {{"Stage.NTX", "Stage.NTX.ntx"}, {"Stage.ntx", "Stage.ntx"}, {"Stage", "Stage.ntx"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(m_Dir.File(c.written), tsVEKNodeTemplate::Path(m_Dir.File(c.chosen)));
    }
    NodeV2 source(1);
    Identity(source, "Saved", 3, 3);
    source.BacklightProperty().SetValue(5);
    // Saved without the ending and loaded with it below, which shows that Save uses the completed
    // path.
    ASSERT_TRUE(tsVEKNodeTemplate(source).Save(m_Dir.File("Stage")));
    NodeV2 target(1);
    Identity(target, "Other", 4, 4);
    ASSERT_TRUE(tsVEKNodeTemplate(target).Load(m_Dir.File("Stage.ntx")));
    EXPECT_EQ(5, target.BacklightProperty().GetValue());
    EXPECT_EQ("Other", target.GetName());
    EXPECT_FALSE(tsVEKNodeTemplate(target).Load(m_Dir.File("missing.ntx")));
}

// Covers two failures: a folder that does not exist, and an existing file in a folder where
// nothing can be created or renamed.
TEST_F(NodeTemplate, FailedSaveSaysSoAndKeepsTheOldFile)
{
    testing_support::ScriptedMessageSink sink;
    NodeV2 node(1);
    EXPECT_FALSE(tsVEKNodeTemplate(node).Save(m_Dir.File("no/such/folder/t.ntx")));
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_NE(wxNOT_FOUND, sink.Shown()[0].text.Find("could not be saved"));

    // A save that cannot replace the file leaves the old one whole.
    const std::string folder = m_Dir.File("locked");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    const std::string old = folder + "/keep.ntx";
    ASSERT_TRUE(testing_support::WriteFileText(old, "old"));
    // Without write permission on the folder no entry in it can be added, renamed or removed. The
    // file keeps its own mode, so a save that wrote straight into it could still succeed and would
    // fail this test.
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0500));
    // The result is kept and checked only once the folder is writable again, so no check can end
    // the test while its files can't be removed.
    const bool saved = tsVEKNodeTemplate(node).Save(old);
    ::chmod(folder.c_str(), 0700);
    // Root is not bound by the folder's mode, so the save may succeed there and the refusal can't
    // be demanded.
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(saved);
        // One message from the missing folder and one from this save.
        EXPECT_EQ(2u, sink.Shown().size());
    }
    // After a refused save the old text must still start the file at offset 0; after a successful
    // one, as root, it must be gone.
    EXPECT_EQ(saved ? std::string::npos : 0u,
              testing_support::ReadFileText(old).find("old"));
}

/// The entries of a device's context menu, by command id.
std::vector<int> MenuIds(tsVEKNode& node)
{
    // The ids are taken in menu order and a separator would add its own, so comparing the lists
    // checks order and grouping as well as presence.
    wxMenu menu;
    node.AddMenuItems(&menu);
    std::vector<int> ids;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        ids.push_back(item->GetId());
    }
    return ids;
}

// Hands the command straight to the node, as if the entry had been chosen. No menu or window is
// needed, so tests without a display can use it.
void Command(tsVEKNode& node, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    node.OnMenuCommand(event, nullptr);
}

// The menu depends on two things: selection brings the device entries, and being online adds three
// more at the end.
TEST_F(NodeTemplate, ContextMenuOffersTheDeviceEntriesOnlyWhenSelected)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why; // menus need the toolkit's display
    }
    NodeV2 node(1);
    EXPECT_EQ(std::vector<int>{tsNetworkItem::RemoveLostCommandId}, MenuIds(node));
    node.SetSelected(true, false);
    const std::vector<int> offline{
        tsNetworkItem::RemoveLostCommandId,   tsVEKNodeMenu::ReplaceNodeCommandId,
        tsVEKNodeMenu::SaveTemplateCommandId, tsVEKNodeMenu::LoadTemplateCommandId,
        tsVEKNodeMenu::DuplicateCommandId,    tsVEKNodeMenu::PartialSaveCommandId,
        tsVEKNodeMenu::DisableRdmCommandId};
    // None of these states has a device that can be reached, so all three must give the same list,
    // without the entries that need one.
    for (int status : {tsNetworkItemStatus::LoadedFromFile, tsNetworkItemStatus::Offline,
                       tsNetworkItemStatus::Lost})
    {
        node.SetStatus(status);
        EXPECT_EQ(offline, MenuIds(node)) << status;
    }
    std::vector<int> online = offline;
    online.push_back(tsVEKNodeMenu::UpdateSettingsCommandId);
    online.push_back(tsVEKNodeMenu::SetIpAddressCommandId);
    online.push_back(tsVEKNodeMenu::UpdateFirmwareCommandId);
    Online(node);
    EXPECT_EQ(online, MenuIds(node));

    // The firmware channel's entries reach the program's channel; without one they do nothing.
    Command(node, tsVEKNodeMenu::UpdateFirmwareCommandId);
    std::vector<int> asked;
    // Each callback records a number of its own, so the list shows which one ran and in what
    // order. The commands are sent address first, which gives 2, 1; the earlier command, sent
    // without a callback, has left nothing.
    tsVEKNode::NodeServices().updateFirmware = [&] { asked.push_back(1); };
    tsVEKNode::NodeServices().setIpAddress = [&] { asked.push_back(2); };
    Command(node, tsVEKNodeMenu::SetIpAddressCommandId);
    Command(node, tsVEKNodeMenu::UpdateFirmwareCommandId);
    EXPECT_EQ((std::vector<int>{2, 1}), asked);
    // The callbacks refer to the local list and the services outlive this test, so they must be
    // cleared before it ends.
    tsVEKNode::NodeServices().updateFirmware = nullptr;
    tsVEKNode::NodeServices().setIpAddress = nullptr;

    // Update Settings writes every setting: the password first, then the global block.
    Command(node, tsVEKNodeMenu::UpdateSettingsCommandId);
    EXPECT_EQ(tsVEKNode::Write, node.Session().GetOperation());
    // Code 0x90 is the password check; the first packet sent must be that one.
    EXPECT_EQ(0x90, CodeOf(0));
    EXPECT_GT(gUpdatePropList.CountFor(&node), 0u);
}

// Stands in for the file choosers with a list of prepared answers, then runs the save and load
// commands through cancelled, failing and successful choices.
TEST_F(NodeTemplate, SaveAndLoadTemplateCommandsUseTheChosenFiles)
{
    std::vector<wxString> choices;
    // Gives out the first prepared path and removes it. With nothing left it returns an empty
    // path, which the commands take as a cancelled dialog.
    tsVEKNode::NodeServices().askTemplateSavePath = [&]
    {
        const wxString path = choices.empty() ? wxString() : choices.front();
        if (!choices.empty())
        {
            choices.erase(choices.begin());
        }
        return path;
    };
    // The copy refers to the same list, so saving and loading both draw from it.
    tsVEKNode::NodeServices().askTemplateLoadPath = tsVEKNode::NodeServices().askTemplateSavePath;
    testing_support::ScriptedMessageSink sink;

    NodeV2 source(2);
    Identity(source, "Source", 7, 7);
    source.BacklightProperty().SetValue(3);
    source.Port(1).EditSettings().mode = tsOutputPortProperty::OutZero;
    Command(source, tsVEKNodeMenu::SaveTemplateCommandId); // cancelled: nothing written
    EXPECT_FALSE(wxFileExists(m_Dir.File("Rig.ntx")));
    choices = {m_Dir.File("Rig")};
    Command(source, tsVEKNodeMenu::SaveTemplateCommandId);
    ASSERT_TRUE(wxFileExists(m_Dir.File("Rig.ntx")));

    // Cut off in the middle of a tag, so it fails as XML. The next file is well formed but has
    // another version, and must be reported as not being a template instead.
    ASSERT_TRUE(testing_support::WriteFileText(m_Dir.File("broken.ntx"), "<Tessra_Node_Templ"));
    ASSERT_TRUE(testing_support::WriteFileText(
        m_Dir.File("newer.ntx"), "<Tessra_Node_Template version=\"2.0\"><NetworkItems><NetworkItem>"
                                 "<Node_Information Backlight=\"6\"/></NetworkItem></NetworkItems>"
                                 "</Tessra_Node_Template>"));
    NodeV2 target(2);
    Identity(target, "Target", 9, 9);
    // The good file comes last on purpose: until then the target must still show its initial
    // backlight of 1 after each refused file.
    struct Case
    {
        const char* file;
        const char* message; ///< null: loaded without a message
    } cases[] = {
        {"", nullptr},
        {"missing.ntx", "could not be read"},
        {"broken.ntx", "could not be read"},
        {"newer.ntx", "is not a node template"},
        {"Rig.ntx", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::size_t before = sink.Shown().size();
        // An empty name becomes an empty path, the cancelled case, and not the path of the folder.
        choices = {*c.file != 0 ? wxString(m_Dir.File(c.file)) : wxString()};
        Command(target, tsVEKNodeMenu::LoadTemplateCommandId);
        if (c.message != nullptr)
        {
            ASSERT_EQ(before + 1, sink.Shown().size());
            EXPECT_NE(wxNOT_FOUND, sink.Shown().back().text.Find(c.message));
            // The message has to name the file, so the user can tell which choice failed.
            EXPECT_NE(wxNOT_FOUND, sink.Shown().back().text.Find(c.file));
            EXPECT_EQ(1, target.BacklightProperty().GetValue());
        }
        else
        {
            EXPECT_EQ(before, sink.Shown().size());
        }
    }
    EXPECT_EQ(3, target.BacklightProperty().GetValue());
    EXPECT_EQ(tsOutputPortProperty::OutZero, target.Port(1).Settings().mode);
    EXPECT_EQ("Target", target.GetName());
    EXPECT_EQ(9u, target.GetId());
    EXPECT_TRUE(sent.empty()); // loading sends nothing to the device

    // Without the program's choosers the commands do nothing.
    tsVEKNode::NodeServices().askTemplateSavePath = nullptr;
    // Both choosers refer to the local list and must not outlive it. Once they are gone, the
    // dialogs have nothing to ask and return false.
    tsVEKNode::NodeServices().askTemplateLoadPath = nullptr;
    EXPECT_FALSE(tsVEKNodeTemplate(source).SaveDialog());
    EXPECT_FALSE(tsVEKNodeTemplate(target).LoadDialog());
}

// The copy takes model, settings and ports but starts without ID or address, so it can't pass for
// the device it came from.
TEST_F(NodeTemplate, DuplicateCopiesTheSettingsUnderANewIdentity)
{
    std::unique_ptr<tsVEKNode> source(tsNetworkItemFactory::CreateByClassName("tsVEKNodeTolva"));
    ASSERT_NE(nullptr, source);
    source->SetName("Stage");
    source->SetId(12);
    source->SetIpAddress(network_item_test::Ip(10, 0, 0, 12));
    source->SetIpAddressText("10.0.0.12");
    source->SetStatus(tsNetworkItemStatus::Online);
    // The factory returns the general node type, so the property is looked up by name; the cast
    // gives null if it is missing or of another kind.
    auto* backlight = dynamic_cast<kbEnumProperty*>(source->FindProperty("Node_InformationBacklight"));
    ASSERT_NE(nullptr, backlight);
    backlight->SetValue(4);
    ASSERT_EQ(3u, source->Ports().List().size());
    source->Ports().At(2)->SetFromShortcut("o,a5");
    const wxString port3 = source->Ports().At(2)->GetShortcutText();
    // Makes sure the shortcut really moved port 3 away from the initial setting. Otherwise the
    // compare with the copy would pass even if no port were copied.
    ASSERT_NE(source->Ports().At(0)->GetShortcutText(), port3);
    source->SetSelected(true, false);
    pool.Add(source.get(), false);
    // Counted after the source was added, so the duplicate alone must account for one more object.
    const std::size_t objects = pool.GetObjects().size();

    Command(*source, tsVEKNodeMenu::DuplicateCommandId);
    ASSERT_EQ(objects + 1, pool.GetObjects().size());
    // The new node is expected at the end of the pool's list.
    auto* copy = dynamic_cast<tsVEKNode*>(pool.GetObjects().back());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("tsVEKNodeTolva", copy->GetModelClassName());
    EXPECT_EQ("Stage (Copy)", copy->GetName());
    EXPECT_EQ(0u, copy->GetId());
    EXPECT_EQ(0u, copy->GetIpAddress());
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, copy->GetStatus());
    auto* copied = dynamic_cast<kbEnumProperty*>(copy->FindProperty("Node_InformationBacklight"));
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(4, copied->GetValue());
    EXPECT_EQ(port3, copy->Ports().At(2)->GetShortcutText());
    // The test's unique_ptr owns the source, so the pool has to let go of it before the pointer
    // destroys it at the end of the test.
    pool.Remove(source.get(), false, false, false);
}
} // namespace

} // namespace objects_node_template_test
