/*
 * Checks a dialog that builds one text entry for each label it is given and returns the entries'
 * values in the same order. The first tests look at its layout, masking and scaling without
 * running it. The keyboard test runs it modally, while a timer started beforehand types into it
 * from inside the modal loop and ends it with Enter or Escape.
 */
#include "Dialog/tsMultiStringDialog.h"

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "Theme/tsScaleFactor.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
wxArrayString Texts(std::initializer_list<const char*> texts)
{
    wxArrayString list;
    for (const char* text : texts)
    {
        list.Add(text);
    }
    return list;
}

wxArrayString PasswordLabels()
{
    return Texts({"Old Password", "New Password"});
}

// Destroys the dialog a test leaves in m_Dialog; dialogs created on the stack are not put there.
class tsMultiStringDialogTest : public WxGuiTest
{
protected:
    void TearDown() override
    {
        // The scale is a global that one test changes, so it is put back even when that test stops
        // early.
        gScaleFactor = 1.0f;
        if (m_Dialog != nullptr)
        {
            m_Dialog->Destroy();
            PumpEvents(20);
        }
    }
    tsMultiStringDialog* m_Dialog = nullptr;
};

TEST_F(tsMultiStringDialogTest, OneLabelledEntryPerLabelInOrder)
{
    m_Dialog = new tsMultiStringDialog(nullptr, wxID_ANY, "Set Password  (max 8 characters)",
                                       PasswordLabels(), true);
    EXPECT_EQ(m_Dialog->GetName(), "dialog");
    EXPECT_EQ(m_Dialog->GetTitle(), "Set Password  (max 8 characters)");
    const auto& entries = m_Dialog->GetTextEntries();
    // Asserted, not just expected, because entries 0 and 1 are used below.
    ASSERT_EQ(entries.size(), 2u);
    std::vector<wxString> labels;
    for (wxWindow* child : m_Dialog->GetChildren())
    {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
        {
            labels.push_back(label->GetLabel());
        }
    }
    EXPECT_EQ(labels, (std::vector<wxString>{"Old Password", "New Password"}));
    EXPECT_LT(entries[0]->GetPosition().y, entries[1]->GetPosition().y);
    for (wxTextCtrl* entry : entries)
    {
        EXPECT_EQ(entry->GetName(), "text");
        EXPECT_TRUE(entry->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(entry->GetValue().empty());
    }
    // Masked on the screen, in clear for the caller.
    entries[0]->ChangeValue("old");
    entries[1]->ChangeValue("n3w");
    EXPECT_EQ(m_Dialog->GetValues(), Texts({"old", "n3w"}));
    m_Dialog->ClearValues();
    // Clearing empties the texts but keeps the entries: the list still has two items.
    EXPECT_EQ(m_Dialog->GetValues(), Texts({"", ""}));
}

TEST_F(tsMultiStringDialogTest, SizesFollowTheDisplayScale)
{
    // The entry width is 300 times the scale, for example 300 x 1.5 = 450.
    const struct
    {
        float scale;
        int width;
    } cases[] = {{1.0f, 300}, {2.0f, 600}, {1.5f, 450}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        gScaleFactor = c.scale;
        // A new dialog for each scale, created after gScaleFactor is set, because the sizes are
        // checked straight after construction.
        tsMultiStringDialog dialog(nullptr, wxID_ANY, "Names", PasswordLabels(), false);
        EXPECT_FALSE(dialog.GetTextEntries()[0]->HasFlag(wxTE_PASSWORD));
        EXPECT_EQ(dialog.GetTextEntries()[0]->GetSize().GetWidth(), c.width);
        EXPECT_EQ(dialog.GetSize(), dialog.GetMinSize());
    }
}

TEST_F(tsMultiStringDialogTest, NoLabelsShowOnlyTheButtonsAndGiveAnEmptyList)
{
    m_Dialog = new tsMultiStringDialog(nullptr, wxID_ANY, "Nothing", wxArrayString(), true);
    EXPECT_TRUE(m_Dialog->GetTextEntries().empty());
    EXPECT_NE(m_Dialog->FindWindow(wxID_OK), nullptr);
    EXPECT_NE(m_Dialog->FindWindow(wxID_CANCEL), nullptr);
    EXPECT_TRUE(m_Dialog->GetValues().empty());
}

/// Types into the modal dialog through the X server, one step per timer run; a watchdog ends
/// a dialog that did not react, so a fault fails, never hangs.
class TypeIntoDialog : public wxTimer
{
public:
    // Both timers start here, before ShowModal, and fire once its event loop runs: a step every 60
    // ms, and the watchdog once after 10 seconds.
    TypeIntoDialog(tsMultiStringDialog& dialog, int finalKey)
        : m_Dialog(dialog), m_FinalKey(finalKey)
    {
        m_Watchdog.Bind(wxEVT_TIMER,
                        [this](wxTimerEvent&)
                        {
                            if (m_Dialog.IsModal())
                            {
                                // wxID_ABORT is neither OK nor Cancel, so a dialog ended by the
                                // watchdog fails the comparison of the result.
                                m_Dialog.EndModal(wxID_ABORT);
                            }
                        });
        m_Watchdog.StartOnce(10000);
        Start(60);
    }
    void Notify() override
    {
        // A run that comes before the dialog is modal, or after it has ended, uses up no step.
        if (!m_Dialog.IsModal())
        {
            return;
        }
        wxTextCtrl* first = m_Dialog.GetTextEntries()[0];
        wxUIActionSimulator sim;
        // One step per run lets the event loop handle the simulated input in between; text sent
        // together with the focus change could arrive before the entry has the focus.
        switch (m_Step++)
        {
        case 0:
            // Without a window manager the keyboard follows the pointer.
            sim.MouseMove(first->GetScreenRect().GetPosition() + wxPoint(20, 5));
            break;
        case 1:
            m_Dialog.Raise();
            first->SetFocus();
            break;
        case 2:
            sim.Text("abc");
            break;
        case 3:
            // Reaches the second entry by keyboard, so the tab order is tested along with the
            // typing.
            sim.Char(WXK_TAB);
            break;
        case 4:
            sim.Text("xyz12345");
            break;
        default:
            sim.Char(m_FinalKey);
            // The final key is sent once; from here on only the watchdog is left to act.
            Stop();
            break;
        }
    }

private:
    // Only a reference, so the dialog has to outlive this timer.
    tsMultiStringDialog& m_Dialog;
    int m_FinalKey;
    int m_Step = 0;
    wxTimer m_Watchdog;
};

class tsMultiStringDialogKeyboardTest : public tsMultiStringDialogTest
{
protected:
    void SetUp() override
    {
        // Simulated keys and pointer moves act on the whole display, so one is claimed before the
        // base class's SetUp.
        UseOwnDisplay();
        tsMultiStringDialogTest::SetUp();
    }
};

// Enter is the default OK (5100), Escape is Cancel (5101); what was typed is there either way.
TEST_F(tsMultiStringDialogKeyboardTest, EnterOrEscapeEndTheModalDialog)
{
    const struct
    {
        int key;
        int result;
    } cases[] = {{WXK_RETURN, wxID_OK}, {WXK_ESCAPE, wxID_CANCEL}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        tsMultiStringDialog dialog(nullptr, wxID_ANY, "Set Password  (max 8 characters)",
                                   PasswordLabels(), true);
        // Declared after the dialog and therefore destroyed before it, which stops both timers
        // while their reference is still valid.
        TypeIntoDialog script(dialog, c.key);
        EXPECT_EQ(dialog.ShowModal(), c.result);
        // The values are read after the modal loop has ended: abc went into the first entry and
        // xyz12345, after the Tab, into the second.
        EXPECT_EQ(dialog.GetValues(), Texts({"abc", "xyz12345"}));
    }
}
} // namespace
