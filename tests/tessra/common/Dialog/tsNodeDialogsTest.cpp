#include "Dialog/tsNodeDialogs.h"

#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "Dialog/tsNodeDifferencesDialog.h"
#include "Dialog/tsNodePasswordDialog.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsNodeDialogsTest : public WxFrameTest
{
};

// Its timer runs only while a window is open, so an idle program is not woken for it.
TEST_F(tsNodeDialogsTest, WatchesOnlyWhileAWindowIsOpen)
{
    tsNodeDialogs dialogs(m_Frame);
    tsVEKNodeAmbryZel node;
    EXPECT_FALSE(dialogs.IsWatching());
    PumpEvents(tsNodeDialogs::WatchMs * 2);

    dialogs.ShowMessage(node, "Note", "Text");
    EXPECT_TRUE(dialogs.IsWatching());
    wxWindow* message = dialogs.FindWindow(node, tsVEKNodeDialogs::Message);
    ASSERT_NE(message, nullptr);
    PumpEvents(100); // on screen, as before a click
    message->Hide(); // as its button closes it
    // The closed window is still handed over by the timer, which then stops.
    EXPECT_TRUE(PumpUntil([&] { return dialogs.GetOpenCount() == 0; }, 2000));
    EXPECT_FALSE(dialogs.IsWatching());

    dialogs.AskPassword(node, "Password", "Enter the password");
    dialogs.ShowMessage(node, "Note", "Text");
    EXPECT_TRUE(dialogs.IsWatching());
    PumpEvents(100);
    dialogs.FindWindow(node, tsVEKNodeDialogs::Message)->Hide();
    EXPECT_TRUE(PumpUntil([&] { return dialogs.GetOpenCount() == 1; }, 2000));
    EXPECT_TRUE(dialogs.IsWatching()) << "the prompt is still open";
    dialogs.Forget(node);
    EXPECT_EQ(dialogs.GetOpenCount(), 0u);
    EXPECT_FALSE(dialogs.IsWatching());
}

// Without a window manager the prompt keeps the size it fitted itself to: its field and both
// buttons must lie inside that, each inside the client area of the window that holds it.
TEST_F(tsNodeDialogsTest, PasswordPromptShowsFieldAndButtonsAtItsNaturalSize)
{
    auto* prompt = new tsNodePasswordDialog(m_Frame, tsVEKNodeDialogs::PasswordPrompt, "Password",
                                            "Wrong Password");
    prompt->Show();
    PumpEvents(100);
    int buttons = 0;
    int fields = 0;
    for (wxWindow* child : prompt->m_Panel->GetChildren())
    {
        const bool button = dynamic_cast<wxButton*>(child) != nullptr;
        const bool field = dynamic_cast<wxTextCtrl*>(child) != nullptr;
        if (!button && !field)
        {
            continue;
        }
        buttons += button ? 1 : 0;
        fields += field ? 1 : 0;
        const wxRect rect = child->GetRect();
        SCOPED_TRACE(button ? static_cast<wxButton*>(child)->GetLabel() : wxString("field"));
        EXPECT_GT(rect.height, 10);
        EXPECT_TRUE(wxRect(prompt->m_Panel->GetClientSize()).Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " in "
            << prompt->m_Panel->GetClientSize().x << "x" << prompt->m_Panel->GetClientSize().y;
    }
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(fields, 1);
    EXPECT_TRUE(wxRect(prompt->GetClientSize()).Contains(prompt->m_Panel->GetRect()));
    prompt->Destroy();
    PumpEvents(20);
}
/// What a technician must be able to read without a window manager: the list and the Ok button
/// inside the panel and apart, every column as wide as its widest text, all columns inside the
/// list. The rows found are returned as "property|station|device".
std::vector<wxString> ReadableRows(tsNodeDifferencesDialog& dialog)
{
    std::vector<wxString> rows;
    wxListCtrl* list = dialog.GetList();
    const wxRect panel(dialog.m_Panel->GetClientSize());
    wxRect ok;
    for (wxWindow* child : dialog.m_Panel->GetChildren())
    {
        if (auto* button = dynamic_cast<wxButton*>(child))
        {
            ok = button->GetRect();
        }
    }
    EXPECT_TRUE(panel.Contains(list->GetRect()));
    EXPECT_TRUE(panel.Contains(ok));
    EXPECT_FALSE(ok.Intersects(list->GetRect())) << "the Ok button covers the list";
    EXPECT_GT(list->GetClientSize().y, 3 * list->GetCharHeight());
    int columns = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c)
    {
        columns += list->GetColumnWidth(c);
        for (int r = 0; r < list->GetItemCount(); ++r)
        {
            EXPECT_GE(list->GetColumnWidth(c), list->GetTextExtent(list->GetItemText(r, c)).x)
                << "cut: " << list->GetItemText(r, c);
        }
    }
    EXPECT_LE(columns, list->GetClientSize().x);
    for (int r = 0; r < list->GetItemCount(); ++r)
    {
        rows.push_back(list->GetItemText(r, 0) + "|" + list->GetItemText(r, 1) + "|" +
                       list->GetItemText(r, 2));
    }
    return rows;
}

TEST_F(tsNodeDialogsTest, DifferencesWindowShowsBothValuesUncutAtItsNaturalSize)
{
    const std::vector<tsVEKNodeDifference> rows = {
        {"Name", "Stage", "Renamed"},
        {"Port 1", "Output | Single | Art-Net 0:0:1 (Front truss, stage left)",
         "Output | Single | Art-Net 0:0:5"},
    };
    tsNodeDifferencesDialog dialog(m_Frame, "Stage", rows);
    dialog.Show();
    PumpEvents(100);
    EXPECT_EQ("Differences for 'Stage'", dialog.GetTitle());
    EXPECT_EQ(3, dialog.GetList()->GetColumnCount());
    const std::vector<wxString> read = ReadableRows(dialog);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("Name|Stage|Renamed", read[0]);
    EXPECT_EQ("Port 1|Output | Single | Art-Net 0:0:1 (Front truss, stage left)|Output | Single | "
              "Art-Net 0:0:5",
              read[1]);
    dialog.Hide();
}

// The question's "Show" lists the device's differences as they stand when it is pressed; a
// write closes the question.
TEST_F(tsNodeDialogsTest, ShowListsTheDevicesDifferencesAndAWriteClosesTheQuestion)
{
    tsNodeDialogs dialogs(m_Frame);
    tsVEKNodeAmbryZel node;
    node.SetName("Stage");
    node.AddPropertyToUpdateList("GenericName", wxString());
    node.Comparison().NoteDeviceValue("GenericName", "Renamed");
    dialogs.AskProgramming(node, "Inequalities Detected for 'Stage'", "Text", {});
    wxWindow* question = dialogs.FindWindow(node, tsVEKNodeDialogs::Programming);
    ASSERT_NE(question, nullptr);
    PumpEvents(100);
    wxCommandEvent show(wxEVT_BUTTON, wxID_HELP);
    show.SetEventObject(question);
    question->GetEventHandler()->ProcessEvent(show);
    auto* list =
        dynamic_cast<tsNodeDifferencesDialog*>(dialogs.FindWindow(node, tsVEKNodeDialogs::Differences));
    ASSERT_NE(list, nullptr) << "Show opened no list";
    PumpEvents(100);
    EXPECT_TRUE(list->IsShown());
    const std::vector<wxString> read = ReadableRows(*list);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ("Name|Stage|Renamed", read[0]);
    EXPECT_TRUE(question->IsShown()) << "Show answers nothing";
    // Its Ok only closes the list; the question stays and nothing is answered.
    list->Hide();
    EXPECT_TRUE(PumpUntil([&] { return dialogs.GetOpenCount() == 1; }, 2000));
    EXPECT_FALSE(node.Comparison().IsDismissed());
    question->GetEventHandler()->ProcessEvent(show);
    ASSERT_NE(dialogs.FindWindow(node, tsVEKNodeDialogs::Differences), nullptr);

    dialogs.CloseProgramming(node); // the list goes with its question
    EXPECT_EQ(nullptr, dialogs.FindWindow(node, tsVEKNodeDialogs::Programming));
    EXPECT_EQ(0u, dialogs.GetOpenCount());
    gUpdatePropList.RemoveDevice(&node);
    PumpEvents(20);
}
} // namespace
