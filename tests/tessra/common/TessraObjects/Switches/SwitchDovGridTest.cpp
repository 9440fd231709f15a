// The first 8-port switch chosen together with the maker's nodes in the program's grid
// (Xvfb): cells of the same name but another kind of property are not common, and the
// switch's own port cells still show and compare when two such switches are chosen.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "SwitchTestKit.h"
#include "TessraObjects/Nodes/tsVEKNodeAmsel.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_dov_grid_test
{

namespace
{
using switch_test::SwitchTestBase;

class SwitchDovGridTest : public SwitchTestBase
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        SwitchTestBase::SetUp();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "common", wxDefaultPosition, wxSize(480, 900));
        m_Grid = new kbPropertyGrid(m_Frame);
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Grid->Clear();
            m_Frame->Destroy();
            testing_support::PumpEvents();
        }
        SwitchTestBase::TearDown();
    }
    void Show(std::initializer_list<kbObjectWithProperties*> objects)
    {
        for (kbObjectWithProperties* object : objects)
        {
            m_Grid->AddObject(object);
        }
        m_Grid->UpdateView();
    }
    /// The shown cell whose label is the text, or null.
    wxPGProperty* Labelled(const wxString& label)
    {
        for (auto it = m_Grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        {
            if ((*it)->GetLabel() == label)
            {
                return *it;
            }
        }
        return nullptr;
    }
    tsVEKNodeAmsel* AddNode()
    {
        auto* node = new tsVEKNodeAmsel();
        node->SetIpAddress(network_item_test::Ip(10, 0, 0, 20));
        pool.Add(node, false, false);
        return node;
    }

    wxFrame* m_Frame = nullptr;
    kbPropertyGrid* m_Grid = nullptr;
};

TEST_F(SwitchDovGridTest, NodeAndSwitchShareNoPortCellsInEitherOrder)
{
    auto* dov = AddSwitch<tsVEKSwitchDov>();
    auto* node = AddNode();
    // Both have a "Port 1"; only the name is the same.
    ASSERT_NE(node->FindPropertyByLabel("Port 1"), nullptr);
    ASSERT_NE(dov->FindPropertyByLabel("Port 1"), nullptr);

    Show({node, dov});
    EXPECT_EQ(Labelled("Port 1"), nullptr) << "node first";
    EXPECT_NE(Labelled("IP Address"), nullptr);
    testing_support::SaveScreenshot("dov-with-node-common", m_Frame);

    m_Grid->ClearObjects();
    Show({dov, node});
    EXPECT_EQ(Labelled("Port 1"), nullptr) << "switch first";
    EXPECT_NE(Labelled("IP Address"), nullptr);

    // Merging one more object into the shown cells drops those of another kind as well.
    m_Grid->ClearObjects();
    Show({node});
    ASSERT_NE(Labelled("Port 1"), nullptr);
    m_Grid->RefreshObjectValues(dov);
    EXPECT_EQ(Labelled("Port 1"), nullptr);
}

TEST_F(SwitchDovGridTest, TwoSwitchesShowTheirPortCellsByMode)
{
    auto* a = AddSwitch<tsVEKSwitchDov>();
    auto* b = AddSwitch<tsVEKSwitchDov>();
    a->SwitchPort(0).SetMode(tsSwitchPortProperty::Filter);
    b->SwitchPort(0).SetMode(tsSwitchPortProperty::Filter);
    Show({a, b});
    wxPGProperty* port = Labelled("Port 1");
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port->GetPropertyByName("MA-Net"), nullptr);
    EXPECT_FALSE(port->GetPropertyByName("MA-Net")->HasFlag(wxPG_PROP_HIDDEN));
    wxPGProperty* second = Labelled("Port 2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetPropertyByName("MA-Net")->HasFlag(wxPG_PROP_HIDDEN));
}
} // namespace

} // namespace objects_switch_dov_grid_test
