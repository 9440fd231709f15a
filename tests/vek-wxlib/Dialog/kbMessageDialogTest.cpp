/*
 * Checks the message box, the function that shows one and waits for the answer, and the handler
 * that keeps track of boxes left open without a modal loop. Answers travel as a return code that a
 * button stores before the box hides. A modal caller gets that code from the call, while an owner
 * using the handler polls for a box that is no longer shown and then reads it. Most tests press
 * buttons by id through a helper.
 */
#include "Dialog/kbMessageDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "Dialog/kbDialogHandler.h"
#include "Dialog/kbMessageSink.h"
#include "support/WxTest.h"

using testing_support::ClickButton;
using testing_support::PumpEvents;

namespace
{
class MessageDialog : public testing_support::WxGuiTest
{
protected:
    // Destroy on a dialog only takes effect at idle time; the pump clears away the boxes of one
    // test before the next one starts.
    void TearDown() override { PumpEvents(); }
};

// Walks the window tree level by level, because the buttons may sit in nested panels, then sorts
// by x. Positions are relative to the parent, so the order is the visible one only among buttons
// with the same parent, and only after the dialog has been laid out.
std::vector<wxButton*> Buttons(wxWindow* dialog)
{
    std::vector<wxButton*> out;
    std::vector<wxWindow*> todo{dialog};
    while (!todo.empty())
    {
        wxWindow* w = todo.front();
        todo.erase(todo.begin());
        for (wxWindow* child : w->GetChildren())
        {
            if (auto* b = dynamic_cast<wxButton*>(child); b != nullptr)
            {
                out.push_back(b);
            }
            todo.push_back(child);
        }
    }
    // Left to right as shown.
    std::sort(out.begin(), out.end(),
              [](wxButton* a, wxButton* b) { return a->GetPosition().x < b->GetPosition().x; });
    return out;
}

// Expects a top-level window. Gives wxID_NONE when no default item is set, which the table below
// uses for a lone Ok.
wxWindowID DefaultId(wxWindow* dialog)
{
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(dialog);
    wxWindow* item = tlw->GetDefaultItem();
    return item != nullptr ? item->GetId() : wxID_NONE;
}
} // namespace

TEST_F(MessageDialog, ButtonsFollowTheStyleBits)
{
    struct Case
    {
        const char* name;
        long style;
        // The order on screen is fixed as No, Cancel, Yes, Ok, whichever of them the style asks
        // for. With Yes and No present and no default bit, Yes is the default.
        std::vector<std::string> labels;
        wxWindowID defaultId;
    } cases[] = {
        {"yes and no", wxYES_NO, {"No", "Yes"}, wxID_YES},
        {"yes no cancel, no default", wxYES_NO | wxCANCEL | wxNO_DEFAULT, {"No", "Cancel", "Yes"},
         wxID_NO},
        {"ok only", wxOK, {"Ok"}, wxID_NONE},
        {"ok cancel, cancel default", wxOK | wxCANCEL | wxCANCEL_DEFAULT, {"Cancel", "Ok"},
         wxID_CANCEL},
        {"everything", wxOK | wxCANCEL | wxYES_NO, {"No", "Cancel", "Yes", "Ok"}, wxID_YES},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* dialog = new kbMessageDialog(nullptr, wxID_ANY, "Warning!", "Sure?", c.style);
        dialog->Show();
        // Layout and focus settle while events are handled; before that neither the positions nor
        // the focused window can be relied on.
        PumpEvents(20);
        std::vector<std::string> labels;
        for (wxButton* b : Buttons(dialog))
        {
            labels.push_back(b->GetLabel().ToStdString());
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(DefaultId(dialog), c.defaultId);
        if (c.defaultId != wxID_NONE)
        {
            // Enter presses the focused button: it must be the default one.
            wxWindow* focus = wxWindow::FindFocus();
            EXPECT_EQ(focus != nullptr ? focus->GetId() : wxID_NONE, c.defaultId);
        }
        EXPECT_EQ(dialog->GetName(), "dialog");
        EXPECT_TRUE(dialog->HasFlag(wxSTAY_ON_TOP));
        dialog->Destroy();
    }
}

TEST_F(MessageDialog, EachButtonStoresItsResultAndHides)
{
    struct Case
    {
        wxWindowID id;
        // The results are the wxYES (2), wxOK (4), wxNO (8) and wxCANCEL (16) bits, not the wxID_
        // numbers of the buttons, so callers compare with the same constants they used in the
        // style.
        int result;
    } cases[] = {{wxID_NO, 8}, {wxID_CANCEL, 16}, {wxID_YES, 2}, {wxID_OK, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* dialog = new kbMessageDialog(nullptr, wxID_ANY, "Hmmm..", "Question",
                                           wxOK | wxCANCEL | wxYES_NO);
        // The code starts out as cancel, so a box that nobody has answered never reads as a yes.
        EXPECT_EQ(dialog->GetReturnCode(), 16);
        dialog->Show();
        PumpEvents(10);
        ClickButton(dialog, c.id);
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(dialog->GetReturnCode(), c.result);
        dialog->Destroy();
    }
}

TEST_F(MessageDialog, ModalRunReturnsTheButtonsResult)
{
    auto* dialog = new kbMessageDialog(nullptr, wxID_ANY, "Warning!", "Highlight?", wxYES_NO);
    // Queued before ShowModal, which blocks: the call runs inside the modal loop and presses the
    // button that ends it.
    dialog->CallAfter([dialog]() { ClickButton(dialog, wxID_NO); });
    EXPECT_EQ(dialog->ShowModal(), 8);
    dialog->Destroy();
}

TEST_F(MessageDialog, NarrowDialogIsWidenedTo400)
{
    kbMessageDialog dialog(nullptr, wxID_ANY, "x", "Hi", wxOK);
    EXPECT_GE(dialog.GetSize().GetWidth(), 400);
}

TEST_F(MessageDialog, DefaultSinkShowsTheDialogModally)
{
    wxTheApp->CallAfter([]() {
        // The box is created inside kbShowMessage and no pointer to it comes out, so it is looked
        // up among the top-level windows. IsModal picks the one that is running.
        for (wxWindow* w : wxTopLevelWindows)
        {
            if (auto* d = dynamic_cast<kbMessageDialog*>(w); d != nullptr && d->IsModal())
            {
                ClickButton(d, wxID_YES);
            }
        }
    });
    EXPECT_EQ(kbShowMessage("Create the list?", "Hmmm..", wxYES_NO), wxYES);
}

TEST_F(MessageDialog, HandlerHandsBackClosedDialogsInListOrder)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    kbDialogHandler handler(owner);
    // An empty handler answers null to both questions, whether for a closed dialog or for an
    // unknown id.
    EXPECT_EQ(handler.TakeClosedDialog(), nullptr);
    EXPECT_EQ(handler.FindDialog(6102), nullptr);
    auto* first = new kbMessageDialog(owner, 6102, "Warning!", "One", wxYES_NO);
    auto* second = new kbMessageDialog(owner, 6104, "Hmmm..", "Two", wxYES_NO);
    handler.AddDialog(first, true);
    handler.AddDialog(second, true);
    PumpEvents(20);
    EXPECT_TRUE(first->IsShown());
    // Both boxes are still shown, so there is nothing to hand back.
    EXPECT_EQ(handler.TakeClosedDialog(), nullptr);
    ClickButton(second, wxID_YES);
    // The box added second is returned first, because the one before it in the list is still open.
    EXPECT_EQ(handler.TakeClosedDialog(), second);
    EXPECT_EQ(second->GetReturnCode(), 2);
    // Taking a dialog removes it from the list but does not destroy it; that is left to the
    // caller.
    EXPECT_EQ(handler.GetCount(), 1u);
    second->Destroy();
    // The owner answers for the user: store a result and hide.
    wxDialog* found = dynamic_cast<wxDialog*>(handler.FindDialog(6102));
    ASSERT_EQ(found, first);
    found->SetReturnCode(8);
    // Hiding is what marks a dialog as closed, so the result is stored first and is ready as soon
    // as the handler hands the dialog back.
    found->Hide();
    EXPECT_EQ(handler.TakeClosedDialog(), first);
    first->Destroy();
    owner->Destroy();
}

TEST_F(MessageDialog, AddWithoutShowLeavesDialogAndOwnerAlone)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    owner->Iconize(true);
    PumpEvents(20);
    // A window manager may ignore or delay the request, so the state is recorded and compared
    // afterwards, not assumed to be iconized.
    const bool iconized = owner->IsIconized();
    kbDialogHandler handler(owner);
    auto* dialog = new kbMessageDialog(owner, 6103, "Warning!", "Quiet", wxOK);
    handler.AddDialog(dialog, false);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(owner->IsIconized(), iconized);
    // Not shown counts as closed.
    EXPECT_EQ(handler.TakeClosedDialog(), dialog);
    dialog->Destroy();
    owner->Destroy();

    // A handler without an owner window must still be able to show a dialog.
    kbDialogHandler lonely;
    auto* shown = new kbMessageDialog(nullptr, 6105, "Warning!", "Alone", wxOK);
    lonely.AddDialog(shown, true);
    EXPECT_TRUE(shown->IsShown());
    shown->Destroy();
}
