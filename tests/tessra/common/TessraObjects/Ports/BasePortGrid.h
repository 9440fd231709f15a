#pragma once
// A port show with a real property grid in a shown frame (Xvfb), for the port grid tests;
// skips when no display is there.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include "BasePortShow.h"
#include "support/ScriptedMessageSink.h"

namespace port_show
{
class GridShow : public PortShow
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        PortShow::SetUp();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "ports", wxDefaultPosition, wxSize(500, 700));
        m_Grid = new wxPropertyGrid(m_Frame, wxID_ANY, wxDefaultPosition, wxSize(500, 700));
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
        PortShow::TearDown();
    }

    /// Names of the root's shown children.
    static std::set<std::string> Shown(wxPGProperty* root)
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

    /// Types into a cell the way the grid does, then hands the edit to the port.
    static void Edit(kbProperty& port, wxPGProperty* cell, const wxVariant& value)
    {
        cell->SetValue(value);
        EXPECT_FALSE(port.SetValueFromPGProperty(cell, nullptr));
    }

    /// The boxes a refused entry shows.
    testing_support::ScriptedMessageSink m_Boxes;
    wxFrame* m_Frame = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
};
} // namespace port_show
