// The position property's cells in the application's property grid.
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "CanvasTestKit.h"
#include "Object/kbUndoController.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "support/WxTest.h"

namespace
{
// Shows three objects, at x 0, 500 and 900 and all at y 10, in one grid. The fixture owns the
// objects and the frame owns the grid, so the two have to be taken apart in the right order.
class PositionGridTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base SetUp does not end this one. Returning here leaves m_Frame null,
        // which TearDown checks.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(400, 500));
        m_Grid = new kbPropertyGrid(m_Frame);
        m_Grid->m_UndoController = &m_Undo;
        m_Frame->Show();
        for (double x : {0.0, 500.0, 900.0})
        {
            m_Objects.push_back(std::make_unique<TestCanvasObject>(x, 10));
            m_Objects.back()->SetUndoController(&m_Undo);
            m_Grid->AddObject(m_Objects.back().get());
        }
        m_Grid->UpdateView();
    }

    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            for (auto& o : m_Objects)
            {
                // The grid was given raw pointers, so the objects leave it before m_Objects frees
                // them.
                m_Grid->RemoveObject(o.get(), true);
            }
            m_Frame->Destroy();
            // Destroy only schedules the deletion of a top-level window; handling events carries
            // it out.
            testing_support::PumpEvents(0);
        }
    }

    void Type(const wxString& cellName, const wxString& text)
    {
        wxPGProperty* cell = m_Grid->GetPropertyByName(cellName);
        // A failed assertion leaves this helper only, not the test that called it.
        ASSERT_NE(cell, nullptr) << cellName;
        cell->SetValueFromString(text);
        m_Grid->ApplyEdit(cell);
    }

    std::vector<double> Xs() const
    {
        std::vector<double> xs;
        for (const auto& o : m_Objects)
        {
            xs.push_back(o->GetX());
        }
        return xs;
    }

    wxFrame* m_Frame = nullptr;
    kbPropertyGrid* m_Grid = nullptr;
    kbUndoController m_Undo;
    std::vector<std::unique_ptr<TestCanvasObject>> m_Objects;
};
} // namespace

TEST_F(PositionGridTest, SummaryAndCoordinateCells)
{
    wxPGProperty* parent = m_Grid->GetPropertyByName("Plan_viewPosition");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetChildCount(), 2U);
    EXPECT_NE(m_Grid->GetPropertyByName("Plan_viewPosition.y"), nullptr);
}

TEST_F(PositionGridTest, SeriesEditThroughTheGridIsOneUndoStep)
{
    // Without a step each object follows the one before by its width of 50; "100/80" gives the
    // step as 80. In the summary cell "*" keeps y, and 10 goes to all three objects. One Undo
    // takes back one typed text for all of them.
    Type("Plan_viewPosition.x", "100");
    EXPECT_EQ(Xs(), (std::vector<double>{100, 150, 200}));
    Type("Plan_viewPosition.x", "100/80");
    EXPECT_EQ(Xs(), (std::vector<double>{100, 180, 260}));
    Type("Plan_viewPosition", "10, *");
    EXPECT_EQ(Xs(), (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(m_Objects[2]->GetY(), 10);
    m_Undo.Undo();
    EXPECT_EQ(Xs(), (std::vector<double>{100, 180, 260}));
    m_Undo.Undo();
    EXPECT_EQ(Xs(), (std::vector<double>{100, 150, 200}));
    m_Undo.Undo();
    EXPECT_EQ(Xs(), (std::vector<double>{0, 500, 900}));
}
