// Enter answers a question with its default button from the moment the question is shown: a
// busy program may take a key before it runs any idle work, so the focus must be on that
// button when Show returns (else the toolkit's first button, "No", takes the Enter).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/tsNodeDifferencesDialog.h"
#include "Dialog/tsProgramNodeDialog.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class DefaultAnswerFocus : public WxFrameTest
{
};

TEST_F(DefaultAnswerFocus, TheDefaultButtonHoldsTheFocusOnceShown)
{
    struct Case
    {
        const char* name;
        std::function<wxDialog*(wxWindow*)> make;
        wxWindowID answer;
    };
    const std::vector<Case> cases = {
        {"yes or no",
         [](wxWindow* p)
         { return new kbMessageDialog(p, wxID_ANY, "Hmmm..", "Should I?", wxYES_NO); },
         wxID_YES},
        {"save changes",
         [](wxWindow* p) {
             return new kbMessageDialog(p, wxID_ANY, "Save Changes?", "Save?", wxYES_NO | wxCANCEL);
         },
         wxID_YES},
        {"no by default",
         [](wxWindow* p)
         { return new kbMessageDialog(p, wxID_ANY, "Warning!", "Sure?", wxYES_NO | wxNO_DEFAULT); },
         wxID_NO},
        {"program the node",
         [](wxWindow* p)
         { return new tsProgramNodeDialog(p, 1, "Inequalities Detected", "Program?", [] {}); },
         wxID_YES},
        {"differences",
         [](wxWindow* p) {
             return new tsNodeDifferencesDialog(p, "Stage", {{"Name", "Stage", "Renamed"}});
         },
         wxID_OK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.make(m_Frame);
        // Twice: a question shown again (the same dialog) asks the same way.
        for (int round = 0; round < 2; ++round)
        {
            dialog->Show();
            wxWindow* focus = ToolkitFocus(dialog);
            EXPECT_EQ(focus != nullptr ? focus->GetId() : wxID_NONE, c.answer) << "round " << round;
            PumpEvents(20);
            focus = ToolkitFocus(dialog);
            EXPECT_EQ(focus != nullptr ? focus->GetId() : wxID_NONE, c.answer) << "round " << round;
            dialog->Hide();
        }
        dialog->Destroy();
    }
    PumpEvents();
}
} // namespace
