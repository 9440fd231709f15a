#pragma once
// Objects for the plan view tests: a canvas object of a given kind (its "GenericDescription",
// a list property) with a second list property per kind, and a plain object that is not a
// canvas object (a group, say).
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"
#include "Object/kbStringProperty.h"
#include "support/WxTest.h"

namespace planviewtest
{
/// A plan view of the given canvas class in a shown frame of its own, over a pool the test
/// fills and a list of what it shows.
template <class Canvas> class PlanViewFrame : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "plan", wxDefaultPosition, wxSize(500, 400));
        // A panel between: a frame would stretch its only child over its whole client area.
        auto* holder = new wxPanel(m_Frame);
        m_View = new Canvas(holder, 6000, "Plan View", &m_Pool);
        m_Frame->Show();
        m_View->SetSize(400, 300);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            testing_support::PumpEvents(0);
        }
        m_Pool.Clear(false, true, false);
    }

    kbPool m_Pool;
    kbObjectWithPropertiesPool m_Shown;
    wxFrame* m_Frame = nullptr;
    Canvas* m_View = nullptr;
};

class PlanThing : public kbCanvasObjectWithProperties
{
public:
    explicit PlanThing(const wxString& kind, double x = 0, double y = 0)
    {
        SetElementName(kind);
        m_Plan.Init(this, "Generic"); // names become "Generic" + label
        AddProperty(&m_Plan);
        m_Kind.Init(this, "Description", "GenericDescription", kbPROP_COLUMN, kind);
        AddProperty(&m_Kind);
        m_Extra.Init(this, kind + " Note", kind + "Note", kbPROP_COLUMN, wxString());
        AddProperty(&m_Extra);
        m_Hidden.Init(this, "Hidden", "Hidden", 0, wxString());
        AddProperty(&m_Hidden);
        m_Position.Init(this, "Position", false, 0);
        AddProperty(&m_Position);
        SetSize(20, 20, true);
        SetPosition(static_cast<float>(x), static_cast<float>(y), false);
    }

    void DrawObject(wxGraphicsContext* gc, float) override
    {
        gc->SetBrush(*wxWHITE_BRUSH);
        gc->DrawRectangle(0, 0, GetInnerSize().x, GetInnerSize().y);
    }

    void AddMenuItems(wxMenu* menu) override { menu->Append(6100, "Own entry"); }
    void OnMenuCommand(wxCommandEvent& event, void*) override
    {
        m_Commands.push_back(event.GetId());
    }

    std::vector<int> m_Commands;
    kbCategoryProperty m_Plan;
    kbStringProperty m_Kind;
    kbStringProperty m_Extra;
    kbStringProperty m_Hidden;
};

class PlainThing : public kbObjectWithProperties
{
public:
    explicit PlainThing(const wxString& kind)
    {
        SetElementName(kind);
        m_Generic.Init(this, "Generic");
        AddProperty(&m_Generic);
        m_Kind.Init(this, "Description", "GenericDescription", kbPROP_COLUMN, kind);
        AddProperty(&m_Kind);
    }
    kbCategoryProperty m_Generic;
    kbStringProperty m_Kind;
};
} // namespace planviewtest
