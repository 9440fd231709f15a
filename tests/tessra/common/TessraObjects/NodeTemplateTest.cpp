// Node templates: the settings without identity, the root and version checks, the ".ntx"
// ending, and a save that fails saying so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "VEKNodeProgramTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

using namespace node_program_test;

namespace
{
class NodeTemplate : public NodeProgramTestBase
{
protected:
    static wxString Text(wxXmlDocument& document)
    {
        wxStringOutputStream out;
        document.Save(out, 2);
        return out.GetString();
    }
    static void Identity(tsVEKNode& node, const wxString& name, unsigned id, int ip)
    {
        node.SetName(name);
        node.SetId(id);
        node.SetIpAddress(network_item_test::Ip(10, 0, 0, ip));
    }
    testing_support::TempDir m_Dir;
};

TEST_F(NodeTemplate, TemplateHoldsSettingsButNoIdentity)
{
    NodeV2 source(2);
    Identity(source, "SourceNode", 4711, 77);
    source.BacklightProperty().SetValue(4);
    source.Port(1).EditSettings().mode = tsOutputPortProperty::Single;
    source.Port(1).EditSettings().number[0] = 9;
    source.Port(1).EditSettings().type[0] = 1;
    wxXmlDocument document;
    source.WriteTemplate(document, false);
    const wxString text = Text(document);
    EXPECT_NE(wxNOT_FOUND, text.Find("<Tessra_Node_Template version=\"1.0\">"));
    EXPECT_NE(wxNOT_FOUND, text.Find("<Generic/>")) << text;
    EXPECT_NE(wxNOT_FOUND, text.Find("<Plan_view/>")) << text;
    for (const char* identity : {"SourceNode", "4711", "10.0.0.77", "Software_Version"})
    {
        EXPECT_EQ(wxNOT_FOUND, text.Find(identity)) << identity << "\n" << text;
    }

    NodeV2 target(2);
    Identity(target, "Target", 12, 5);
    target.SetStatus(tsNetworkItemStatus::Online);
    ASSERT_TRUE(target.ReadTemplate(document, false));
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, target.GetStatus());
    EXPECT_EQ("Target", target.GetName());
    EXPECT_EQ(12u, target.GetId());
    EXPECT_EQ(network_item_test::Ip(10, 0, 0, 5), target.GetIpAddress());
    EXPECT_EQ(4, target.BacklightProperty().GetValue());
    EXPECT_EQ(tsOutputPortProperty::Single, target.Port(1).Settings().mode);
    EXPECT_EQ(9, target.Port(1).Settings().number[0]);

    // With the full flag and takeName the name travels too.
    wxXmlDocument full;
    source.WriteTemplate(full, true);
    ASSERT_TRUE(target.ReadTemplate(full, true));
    EXPECT_EQ("SourceNode", target.GetName());
}

TEST_F(NodeTemplate, WrongRootOrVersionChangesNothingButTheStatus)
{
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
        ASSERT_TRUE(document.IsOk());
        NodeV2 node(1);
        node.SetStatus(tsNetworkItemStatus::Online);
        EXPECT_FALSE(node.ReadTemplate(document, false));
        EXPECT_EQ(1, node.BacklightProperty().GetValue());
        EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, node.GetStatus());
    }
}

TEST_F(NodeTemplate, WiderTemplateSetsThePortsTheNodeHas)
{
    NodeV2 wide(8);
    wide.Port(1).EditSettings().mode = tsOutputPortProperty::OutZero;
    wide.Port(7).EditSettings().mode = tsOutputPortProperty::OutZero;
    wxXmlDocument document;
    wide.WriteTemplate(document, false);
    NodeV2 narrow(2);
    ASSERT_TRUE(narrow.ReadTemplate(document, false));
    EXPECT_EQ(tsOutputPortProperty::OutZero, narrow.Port(1).Settings().mode);
    EXPECT_EQ(tsOutputPortProperty::Disabled, narrow.Port(0).Settings().mode);
}

TEST_F(NodeTemplate, SaveAppendsTheEndingAndLoadsBack)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    } cases[] = {{"Stage.NTX", "Stage.NTX.ntx"}, {"Stage.ntx", "Stage.ntx"}, {"Stage", "Stage.ntx"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(m_Dir.File(c.written), tsVEKNode::TemplatePath(m_Dir.File(c.chosen)));
    }
    NodeV2 source(1);
    Identity(source, "Saved", 3, 3);
    source.BacklightProperty().SetValue(5);
    ASSERT_TRUE(source.SaveTemplate(m_Dir.File("Stage")));
    NodeV2 target(1);
    Identity(target, "Other", 4, 4);
    ASSERT_TRUE(target.LoadTemplate(m_Dir.File("Stage.ntx")));
    EXPECT_EQ(5, target.BacklightProperty().GetValue());
    EXPECT_EQ("Other", target.GetName());
    EXPECT_FALSE(target.LoadTemplate(m_Dir.File("missing.ntx")));
}

TEST_F(NodeTemplate, FailedSaveSaysSoAndKeepsTheOldFile)
{
    testing_support::ScriptedMessageSink sink;
    NodeV2 node(1);
    EXPECT_FALSE(node.SaveTemplate(m_Dir.File("no/such/folder/t.ntx")));
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_NE(wxNOT_FOUND, sink.Shown()[0].text.Find("could not be saved"));

    // A save that cannot replace the file leaves the old one whole.
    const std::string folder = m_Dir.File("locked");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    const std::string old = folder + "/keep.ntx";
    ASSERT_TRUE(testing_support::WriteFileText(old, "old"));
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0500));
    const bool saved = node.SaveTemplate(old);
    ::chmod(folder.c_str(), 0700);
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(saved);
        EXPECT_EQ(2u, sink.Shown().size());
    }
    EXPECT_EQ(saved ? std::string::npos : 0u,
              testing_support::ReadFileText(old).find("old"));
}
} // namespace
