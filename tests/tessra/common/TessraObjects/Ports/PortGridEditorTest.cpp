// What every node port kind's grid editor does the same way: the port's own cell, the edits
// it takes and the ones it leaves (Xvfb).
#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>

#include "BasePortGrid.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_port_grid_editor_test
{

namespace
{
void Make(tsInputPortProperty& port, const char* label, const char* name)
{
    port.Init(nullptr, label, name, 2, 0, 0);
}

template <class Port> void Make(Port& port, const char* label, const char* name)
{
    port.Init(nullptr, label, name, 2, 0, true, 0);
}

/// Whether a kind's cell starts collapsed on the page.
template <class Port> constexpr bool StartsCollapsed = true;
template <> constexpr bool StartsCollapsed<tsInputPortProperty> = false;

template <class Port> class PortGridEditor : public port_show::GridShow
{
};

using Kinds = ::testing::Types<tsInputPortProperty, tsOutputPortProperty,
                               tsBidirectionalPortProperty>;
TYPED_TEST_SUITE(PortGridEditor, Kinds);

TYPED_TEST(PortGridEditor, PortCellOnThePage)
{
    TypeParam port;
    Make(port, "Port 1", "Port1");
    wxPGProperty* root = port.AddPropertyToPropertyGrid(this->m_Grid);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root, this->m_Grid->GetPropertyByName("Port1"));
    EXPECT_EQ("Port 1", root->GetLabel());
    EXPECT_EQ(port.GetValueText(), root->GetValueAsString());
    EXPECT_EQ(!StartsCollapsed<TypeParam>, root->IsExpanded());
}

TYPED_TEST(PortGridEditor, EditsOfItsOwnCellsOnly)
{
    TypeParam port;
    Make(port, "Port 1", "Port1");
    TypeParam other;
    Make(other, "Port 2", "Port2");
    wxPGProperty* root = port.AddPropertyToPropertyGrid(this->m_Grid);
    ASSERT_NE(0u, root->GetChildCount());
    wxPGProperty* alias = root->Item(root->GetChildCount() - 1);
    ASSERT_EQ("Alias", alias->GetBaseName());

    alias->SetValue(wxVariant(wxString("Truss")));
    EXPECT_FALSE(other.SetValueFromPGProperty(alias, nullptr));
    EXPECT_EQ("", other.GetAlias()) << "a cell of another port's name";
    EXPECT_FALSE(other.SetValueFromPGProperty(nullptr, nullptr));

    EXPECT_FALSE(port.SetValueFromPGProperty(alias, nullptr));
    EXPECT_EQ("Truss", port.GetAlias());
    EXPECT_EQ("Port 1 (Truss)", root->GetLabel());

    // The port's own cell takes a shortcut and shows the port's text again.
    root->SetValue(wxVariant(wxString("-")));
    EXPECT_FALSE(port.SetValueFromPGProperty(root, nullptr));
    EXPECT_FALSE(port.IsActive());
    EXPECT_EQ(port.GetValueText(), root->GetValueAsString());
}

} // namespace
} // namespace objects_port_grid_editor_test
