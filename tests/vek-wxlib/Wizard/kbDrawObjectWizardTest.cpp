/*
 * These tests run the draw object wizard modally with scripted input and inspect the object it
 * creates. The fixture queues one step for each page shown, then presses Next until the wizard
 * ends, and hands the created object to the test. A last test checks the index to colour table
 * without opening a window.
 */
#include "Wizard/kbDrawObjectWizard.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "Canvas/kbDrawObjectImage.h"
#include "Canvas/kbDrawObjectLine.h"
#include "Canvas/kbDrawObjectRectangle.h"
#include "Wizard/kbWizardPageFileSelect.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"

namespace
{
// Selects a radio entry and sends the matching event, because SetSelection() alone sends none. The
// cast is unchecked, so the page must really be a kbWizardPageRadio.
void Pick(kbWizardPage* page, int index)
{
    auto* radio = static_cast<kbWizardPageRadio*>(page)->GetRadioBox();
    radio->SetSelection(index);
    wxCommandEvent pick(wxEVT_RADIOBOX, radio->GetId());
    pick.SetInt(index);
    pick.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(pick);
}

class DrawObjectWizardTest : public testing_support::WxFrameTest
{
protected:
    // Runs the wizard modally; each shown page gets the next step, then Next (or Finish).
    std::unique_ptr<kbDrawObject> Run(kbDrawObjectWizard* w,
                                      std::vector<std::function<void(kbWizardPage*)>> steps)
    {
        size_t step = 0;
        w->Bind(wxEVT_WIZARD_PAGE_SHOWN,
                [&, w](wxWizardEvent& e)
                {
                    e.Skip();
                    // Deferred until the shown event has been handled, so that Next is not pressed
                    // from inside the page change itself. The page pointer is captured by value
                    // because the event is gone by then; the references stay valid while the modal
                    // Run() below blocks.
                    w->CallAfter(
                        [&, page = static_cast<kbWizardPage*>(e.GetPage())]()
                        {
                            // Pages beyond the end of the list, or with an empty function, keep
                            // their defaults and are only advanced.
                            if (step < steps.size() && steps[step])
                            {
                                steps[step](page);
                            }
                            ++step;
                            page->PressNext();
                        });
                });
        EXPECT_TRUE(w->Run());
        m_Pages = step;
        // The object is built from the wizard's state after the modal loop ends, and the caller
        // owns it. The wizard itself is left for the test to destroy.
        return std::unique_ptr<kbDrawObject>(w->CreateDrawObject());
    }

    // Number of pages advanced in the last Run(), counting those without a step.
    size_t m_Pages = 0;
};
} // namespace

TEST_F(DrawObjectWizardTest, DefaultsMakeAGreyLineAtThePoint)
{
    auto* w = new kbDrawObjectWizard(m_Frame, 120, -40);
    // With no steps, Next is pressed on each page untouched, so the result shows the pure
    // defaults: three pages, a grey line and the constructor's coordinates, including the negative
    // one.
    std::unique_ptr<kbDrawObject> object = Run(w, {});
    EXPECT_EQ(w->GetReturnCode(), wxID_OK);
    EXPECT_EQ(m_Pages, 3U);
    auto* line = dynamic_cast<kbDrawObjectLine*>(object.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Color.GetValue(), wxColour(150, 150, 150));
    EXPECT_EQ(line->m_Name.GetValue(), "New Line");
    EXPECT_EQ(line->GetX(), 120);
    EXPECT_EQ(line->GetY(), -40);
    w->Destroy();
}

TEST_F(DrawObjectWizardTest, RoundedRectangleInOneColourWithItsName)
{
    auto* w = new kbDrawObjectWizard(m_Frame, 0, 0);
    std::unique_ptr<kbDrawObject> object =
        Run(w, {[](kbWizardPage* p) { Pick(p, kbDrawObjectWizard::RoundedRectangle); },
                [](kbWizardPage* p) { Pick(p, 1); },
                [](kbWizardPage* p)
                { static_cast<kbWizardPageTextCtrl*>(p)->GetTextCtrl()->SetValue("Truss"); }});
    auto* r = dynamic_cast<kbDrawObjectRectangle*>(object.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_RoundingRadius.GetValue(), 10U);
    // Index 1 on the second page gives this orange, and the one choice sets both outline and fill.
    EXPECT_EQ(r->m_Color.GetValue(), wxColour(255, 127, 0));
    EXPECT_EQ(r->m_FillColor.GetValue(), wxColour(255, 127, 0));
    EXPECT_EQ(r->m_Name.GetValue(), "Truss");
    w->Destroy();
}

TEST_F(DrawObjectWizardTest, ImageAsksForAFileInsteadOfAColour)
{
    auto* w = new kbDrawObjectWizard(m_Frame, 0, 0);
    bool filePage = false;
    std::unique_ptr<kbDrawObject> object =
        Run(w, {[](kbWizardPage* p) { Pick(p, kbDrawObjectWizard::Image); },
                [&](kbWizardPage* p)
                {
                    auto* files = dynamic_cast<kbWizardPageFileSelect*>(p);
                    // The page type is only recorded here and checked after Run(). On a wrong page
                    // the step does nothing, and Next is still pressed.
                    filePage = files != nullptr;
                    if (files != nullptr)
                    {
                        files->ApplyPath("/tmp/stage.bmp");
                    }
                }});
    EXPECT_TRUE(filePage);
    auto* image = dynamic_cast<kbDrawObjectImage*>(object.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_File.GetValue(), "/tmp/stage.bmp");
    w->Destroy();
}

// ColourOfIndex() is static, so a plain TEST without the frame fixture is enough. Indexes -1 and 9
// lie just outside the range and give the same grey as entry 7.
TEST(DrawObjectWizardColours, IndexTable)
{
    EXPECT_EQ(kbDrawObjectWizard::ColourOfIndex(0), wxColour(255, 0, 0));
    EXPECT_EQ(kbDrawObjectWizard::ColourOfIndex(5), wxColour(127, 0, 127));
    EXPECT_EQ(kbDrawObjectWizard::ColourOfIndex(7), wxColour(150, 150, 150));
    EXPECT_EQ(kbDrawObjectWizard::ColourOfIndex(8), wxColour(255, 255, 255));
    // Out of range is the grey of the text colour.
    EXPECT_EQ(kbDrawObjectWizard::ColourOfIndex(-1), wxColour(150, 150, 150));
    EXPECT_EQ(kbDrawObjectWizard::ColourOfIndex(9), wxColour(150, 150, 150));
}
