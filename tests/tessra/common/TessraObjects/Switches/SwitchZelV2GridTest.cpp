// The V2 gigabit switch's port cells in a real grid (Xvfb): the children by port mode, the
// filter's universe cell by filter mode and the hexadecimal setting, the trunk choices named
// after the show's VLANs, a slave-link port shown disabled, and edits that reach the port.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include "Settings/tsSettings.h"
#include "SwitchTestKit.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_zel_v2_grid_test
{

namespace
{
using switch_test::SwitchTestBase;

// Collects the base names of the direct children whose own hidden flag is clear; grandchildren are
// not visited, so "Start Universe" under "Filter" never appears here. The result is a set, so the
// checks don't depend on row order.
std::set<std::string> ShownChildren(wxPGProperty* root)
{
    std::set<std::string> names;
    for (unsigned int i = 0; i < root->GetChildCount(); ++i)
    {
        if (!root->Item(i)->HasFlag(wxPG_PROP_HIDDEN))
        {
            names.insert(root->Item(i)->GetBaseName().ToStdString());
        }
    }
    return names;
}

// Gives each test one switch and one property grid in a shown frame. The frame and the switch are
// raw pointers: TearDown destroys the frame, and the grid goes with it as its child window.
class SwitchZelV2GridTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            // GTEST_SKIP returns from SetUp at once, but gtest still runs TearDown, so m_Frame is
            // still null there.
            GTEST_SKIP() << why;
        }
        SwitchTestBase::SetUp();
        m_SavedHex = gSettings.ArtNetHex;
        m_Bryn = AddSwitch<tsVEKSwitchBrynZelV2>();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "ports", wxDefaultPosition, wxSize(560, 900));
        m_Grid = new wxPropertyGrid(m_Frame, wxID_ANY, wxDefaultPosition, wxSize(560, 900));
        m_Frame->Show();
    }
    void TearDown() override
    {
        // A null frame means SetUp skipped before it saved the setting. Restoring ArtNetHex then
        // would write the default false over the user's value.
        if (m_Frame != nullptr)
        {
            m_Grid->Clear();
            m_Frame->Destroy();
            // Destroy on a top-level window only queues the deletion. Pumping events lets it
            // happen before the base class tears down.
            testing_support::PumpEvents();
            gSettings.ArtNetHex = m_SavedHex;
        }
        SwitchTestBase::TearDown();
    }
    // Builds the cells of one port in the shared grid and returns their root. The port is a
    // zero-based index: Cells(2) is the port labelled "Front Port 3".
    wxPGProperty* Cells(int port)
    {
        return m_Bryn->GetSwitchPortProperty(port)->AddPropertyToPropertyGrid(m_Grid);
    }

    tsVEKSwitchBrynZelV2* m_Bryn = nullptr;
    wxFrame* m_Frame = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
    bool m_SavedHex = false;
};

TEST_F(SwitchZelV2GridTest, PortCellsByModeFilterAndSlaveLink)
{
    AddVlan(12, "Video", wxColour(10, 200, 30));
    auto* fixed = m_Bryn->GetSwitchPortProperty(1);
    fixed->SetMode(tsSwitchZelV2PortProperty::FixedVlan);
    fixed->SetVlanId(12);
    fixed->AttachVlan(nullptr);
    fixed->SetFilter(tsSwitchZelV2PortProperty::FilterArtNet, 16, 4);
    // Set before the cells are built, because the number base is chosen while they are filled.
    gSettings.ArtNetHex = true;
    wxPGProperty* root = Cells(1);
    EXPECT_EQ(ShownChildren(root), (std::set<std::string>{"Mode", "VLAN", "Link Speed", "Filter", "Alias"}));
    wxPGProperty* start = root->GetPropertyByName("Filter")->GetPropertyByName("Start Universe");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->HasFlag(wxPG_PROP_HIDDEN));
    EXPECT_EQ(start->GetAttribute(wxPG_UINT_BASE).GetLong(), wxPG_BASE_HEX);
    EXPECT_EQ(start->GetAttribute(wxPG_ATTR_MIN).GetLong(), 0);
    EXPECT_EQ(start->GetAttribute(wxPG_ATTR_MAX).GetLong(), 0x7FFF);
    EXPECT_EQ(root->GetValueAsString(), "Fixed VLAN 12");
    EXPECT_EQ(root->GetPropertyByName("VLAN")->GetValueAsString(), "Video");

    // The setting off and the sACN filter: decimal, with their own limits.
    gSettings.ArtNetHex = false;
    // Refreshes the existing cells in place, so the start pointer taken earlier stays usable for
    // the checks that follow.
    fixed->UpdatePGProperty(root);
    EXPECT_EQ(start->GetAttribute(wxPG_UINT_BASE).GetLong(), wxPG_BASE_DEC);
    EXPECT_EQ(start->GetAttribute(wxPG_ATTR_MIN).GetLong(), 1);
    // Both ranges hold 32768 universes: hexadecimal counts 0 to 0x7FFF (32767), decimal counts
    // from 1, so each limit moves up by one.
    EXPECT_EQ(start->GetAttribute(wxPG_ATTR_MAX).GetLong(), 32768);
    wxPGProperty* filterMode = root->GetPropertyByName("Filter")->GetPropertyByName("Filter Mode");
    filterMode->SetValue(wxVariant(static_cast<long>(tsSwitchZelV2PortProperty::FilterSacn)));
    // SetValue changes just the cell and raises no grid event, so the test hands the cell to the
    // port itself, as a change handler would. The same call also adjusts the sibling cells, with
    // no separate UpdatePGProperty.
    fixed->SetValueFromPGProperty(filterMode, nullptr);
    EXPECT_EQ(fixed->GetFilterMode(), tsSwitchZelV2PortProperty::FilterSacn);
    EXPECT_EQ(start->GetAttribute(wxPG_ATTR_MAX).GetLong(), 64999);
    filterMode->SetValue(wxVariant(static_cast<long>(tsSwitchZelV2PortProperty::FilterIgmp)));
    fixed->SetValueFromPGProperty(filterMode, nullptr);
    EXPECT_TRUE(start->HasFlag(wxPG_PROP_HIDDEN)) << "no universes for IGMP";
    EXPECT_NE(root->GetPropertyByName("Filter")->GetHelpString().Find("show file only"), wxNOT_FOUND);

    // Third Party Link: the trunk list with the show's VLAN named in its choices.
    auto* third = m_Bryn->GetSwitchPortProperty(4);
    third->SetMode(tsSwitchZelV2PortProperty::ThirdPartyLink);
    third->SetTrunkVlan(0, 12);
    wxPGProperty* link = Cells(4);
    EXPECT_EQ(ShownChildren(link), (std::set<std::string>{"Mode", "Link Speed", "Trunk VLANs", "Alias"}));
    wxPGProperty* trunk = link->GetPropertyByName("Trunk VLANs");
    // An assert rather than an expect, since Item(0) below needs the rows to exist.
    ASSERT_EQ(trunk->GetChildCount(), 16u);
    EXPECT_EQ(trunk->Item(0)->GetValueAsString(), "Video (VLAN 12)");
    wxPGProperty* tagged = trunk->GetPropertyByName("Tagged 2");
    // The value goes in as text, like a typed entry, and the port turns "300" into the number 300.
    // The show has no VLAN 300, so the cell reads "VLAN 300" with no name in front, unlike "Video
    // (VLAN 12)".
    tagged->SetValue(wxVariant(wxString("300")));
    third->SetValueFromPGProperty(tagged, nullptr);
    EXPECT_EQ(third->GetTrunkVlans()[2], 300);
    EXPECT_EQ(tagged->GetValueAsString(), "VLAN 300");
    wxPGProperty* mode = link->GetPropertyByName("Mode");
    mode->SetValue(wxVariant(static_cast<long>(tsSwitchZelV2PortProperty::Disabled)));
    third->SetValueFromPGProperty(mode, nullptr);
    EXPECT_EQ(ShownChildren(link), (std::set<std::string>{"Mode", "Link Speed", "Alias"}));

    // The uplinks offer their own speeds.
    wxPGProperty* uplink = Cells(17);
    EXPECT_EQ(uplink->GetPropertyByName("Link Speed")->GetValueAsString(), "Max: 2.5Gb");

    // The main link to the units: disabled, named so, no children.
    m_Bryn->PrimarySlavePort().SetValue(3);
    m_Bryn->OnPropertyChanged(m_Bryn->PrimarySlavePort().GetName());
    wxPGProperty* slave = Cells(2);
    EXPECT_FALSE(slave->IsEnabled());
    EXPECT_EQ(slave->GetLabel(), "Front Port 3 - Slave Main");
    EXPECT_EQ(slave->GetChildCount(), 0u);

    // The picture: the Art-Net filter and the trunk list as a user sees them.
    filterMode->SetValue(wxVariant(static_cast<long>(tsSwitchZelV2PortProperty::FilterArtNet)));
    fixed->SetValueFromPGProperty(filterMode, nullptr);
    mode->SetValue(wxVariant(static_cast<long>(tsSwitchZelV2PortProperty::ThirdPartyLink)));
    third->SetValueFromPGProperty(mode, nullptr);
    root->SetExpanded(true);
    link->SetExpanded(true);
    trunk->SetExpanded(true);
    m_Grid->RefreshGrid();
    testing_support::PumpEvents(300);
    // Checks just that a screenshot was saved; its content is not compared.
    EXPECT_FALSE(testing_support::SaveScreenshot("zel-v2-port-grid", m_Frame).empty());
}

TEST_F(SwitchZelV2GridTest, MirrorRowsFollowTheMonitorPort)
{
    tsSwitchMonitorProperty& mirror = m_Bryn->PortMirror();
    wxPGProperty* root = mirror.AddPropertyToPropertyGrid(m_Grid);
    wxPGProperty* ports = root->GetPropertyByName("Ports");
    ASSERT_EQ(ports->GetChildCount(), 18u);
    EXPECT_TRUE(ports->HasFlag(wxPG_PROP_HIDDEN)) << "no monitor port: no rows";
    EXPECT_NE(root->GetHelpString().Find("show file only"), wxNOT_FOUND);
    wxPGProperty* monitor = root->GetPropertyByName("Monitor Port");
    // Two monitor ports in turn: index 2 makes Port 3 the monitor, then index 4 moves it to Port
    // 5. Port 3 must then be enabled again, which a single change would not prove.
    for (const long port : {2L, 4L})
    {
        monitor->SetValue(wxVariant(port));
        EXPECT_FALSE(mirror.SetValueFromPGProperty(monitor, nullptr));
    }
    EXPECT_EQ(mirror.GetMonitorPort(), 4);
    EXPECT_EQ(root->GetValueAsString(), "Monitor with Port 5");
    EXPECT_FALSE(ports->HasFlag(wxPG_PROP_HIDDEN));
    wxPGProperty* third = ports->GetPropertyByName("Port 3");
    wxPGProperty* fifth = ports->GetPropertyByName("Port 5");
    EXPECT_TRUE(third->IsEnabled());
    EXPECT_EQ(third->GetChoices().GetCount(), 4u);
    // The monitor port's own row stays in the list but is locked and reads "Monitor" instead of a
    // direction.
    EXPECT_FALSE(fifth->IsEnabled());
    EXPECT_EQ(fifth->GetValueAsString(), "Monitor");
    wxPGProperty* seventh = ports->GetPropertyByName("Port 7");
    seventh->SetValue(wxVariant(3L));
    mirror.SetValueFromPGProperty(seventh, nullptr);
    // Directions are stored by zero-based index, so the row "Port 7" is index 6.
    EXPECT_EQ(mirror.GetDirection(6), 3);
}
} // namespace
} // namespace objects_switch_zel_v2_grid_test
