/*
 * These tests check how the arrange wizard links its pages for each arrange type, and how its
 * settings reach a canvas. The first builds the page chain without running the wizard, sends a
 * radio event and compares the chain length and the settings. The second calls the static entry
 * point on a fresh canvas, then uses a separate wizard to copy chosen values over.
 */
#include "Wizard/kbArrangeObjectsWizard.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobox.h>

#include "Canvas/kbBaseCanvas.h"
#include "Wizard/kbWizardPageRadio.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

namespace
{
using ArrangeWizardTest = testing_support::WxFrameTest;

// Follows GetNext() from the given page, so the result is the chain as linked at that moment; null
// gives 0.
int LinkedPageCount(kbWizardPage* first)
{
    int n = 0;
    for (wxWizardPage* p = first; p != nullptr; p = p->GetNext())
    {
        ++n;
    }
    return n;
}
} // namespace

TEST_F(ArrangeWizardTest, PageFlowByArrangeType)
{
    struct Case
    {
        int type;
        int pages;
        int align;
    } cases[] = {{0, 4, 1}, {1, 3, 1}, {2, 3, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto* w = new kbArrangeObjectsWizard(m_Frame, wxNullBitmap);
        kbWizardPage* first = w->CreateWizardPage(6000, nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(LinkedPageCount(first), 4); // Array by default
        auto* radio = static_cast<kbWizardPageRadio*>(first)->GetRadioBox();
        // SetSelection() changes the control without sending an event, so the wizard's handler
        // only runs because the event is built and dispatched by hand below.
        radio->SetSelection(c.type);
        wxCommandEvent pick(wxEVT_RADIOBOX, radio->GetId());
        pick.SetInt(c.type);
        pick.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(w->m_ArrangeType, c.type);
        EXPECT_EQ(LinkedPageCount(first), c.pages);
        EXPECT_EQ(w->m_SnapOptions, 1);
        EXPECT_EQ(w->m_ArrayWidth, 10);
        EXPECT_EQ(w->m_Direction, 0);
        EXPECT_EQ(w->m_AlignMode, c.align);
        // Each case gets its own wizard, so a choice made for one type cannot carry over into the
        // defaults checked for the next.
        w->Destroy();
    }
}

namespace
{
class PlainCanvas : public kbBaseCanvas
{
public:
    explicit PlainCanvas(wxWindow* parent) : kbBaseCanvas(parent, wxID_ANY) {}
    wxColour GetGuideColour() override { return *wxGREEN; }
    wxColour GetCanvasTextColour() override { return *wxWHITE; }
    wxColour GetCanvasBackgroundColour() override { return *wxBLACK; }
    wxFont GetCanvasFont(int size) override { return wxFont(wxFontInfo(size)); }
    wxBitmap GetPictureXpm(int width) override { return wxBitmap(width, 10); }
};
} // namespace

TEST_F(ArrangeWizardTest, NothingSelectedAsksForASelection)
{
    testing_support::ScriptedMessageSink sink;
    auto* canvas = new PlainCanvas(m_Frame);
    EXPECT_FALSE(kbArrangeObjectsWizard::ArrangeObjects(*canvas));
    // A fatal check, since the next lines index element 0.
    ASSERT_EQ(sink.Shown().size(), 1U);
    EXPECT_EQ(sink.Shown()[0].text, "Please select objects first");
    EXPECT_EQ(sink.Shown()[0].caption, "Arrange Objects");
    EXPECT_FALSE(canvas->m_ArrangeActive);

    kbArrangeObjectsWizard w(m_Frame, wxNullBitmap);
    // The options, direction and align values differ from the 1, 0 and 1 seen in the test above,
    // so a setting that ApplyTo() failed to copy from this wizard would stand out.
    w.m_ArrangeType = kbARRANGE_CIRCLE;
    w.m_SnapOptions = 3;
    w.m_Direction = 1;
    w.m_AlignMode = 0;
    w.ApplyTo(*canvas);
    EXPECT_TRUE(canvas->m_ArrangeActive);
    EXPECT_EQ(canvas->m_ArrangeType, kbARRANGE_CIRCLE);
    EXPECT_EQ(canvas->m_ArrangeOptions, 3);
    EXPECT_EQ(canvas->m_Direction, 1);
    EXPECT_FALSE(canvas->m_Align);
    EXPECT_EQ(canvas->m_ClickCount, 0);
}
