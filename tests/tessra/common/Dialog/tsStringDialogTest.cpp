/*
 * Checks the one-line text prompt: its layout and initial selection, the masked entry, the flags
 * left by a modeless answer, and the modal call driven by real key events. Layout and modeless
 * tests build the dialog directly and keep it in m_Dialog. The modal test calls the static Ask,
 * which blocks, so a KeyScript timer created beforehand finds the dialog among the top-level
 * windows and types into it.
 */
#include "Dialog/tsStringDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "support/WxTest.h"

using namespace testing_support;

namespace
{
class tsStringDialogTest : public WxGuiTest
{
protected:
    // Destroys a dialog the test left behind and pumps events so the deferred deletion runs before
    // the next test.
    void TearDown() override
    {
        if (m_Dialog != nullptr)
        {
            m_Dialog->Destroy();
            PumpEvents(20);
        }
    }
    tsStringDialog* m_Dialog = nullptr;
};

/// The modal string dialog that is up, or null.
tsStringDialog* ModalDialog()
{
    // Ask does not hand out its dialog, so it is looked up among the top-level windows; the modal
    // check passes over modeless ones.
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* dialog = dynamic_cast<tsStringDialog*>(window);
        if (dialog != nullptr && dialog->IsModal())
        {
            return dialog;
        }
    }
    return nullptr;
}

/// Once the modal dialog is up, types the keys into it through the display server, one step
/// per timer run; a watchdog ends a dialog that did not react, so a fault fails, never hangs.
class KeyScript : public wxTimer
{
public:
    // Must be constructed before Ask is called: both timers start here and fire inside the modal
    // loop.
    KeyScript(const wxString& typed, int finalKey) : m_Typed(typed), m_FinalKey(finalKey)
    {
        m_Watchdog.Bind(wxEVT_TIMER,
                        [](wxTimerEvent&)
                        {
                            if (tsStringDialog* dialog = ModalDialog())
                            {
                                dialog->EndModal(wxID_ABORT);
                            }
                        });
        // Ten seconds is far longer than the script needs, at 50 ms a step. The timer is a member,
        // so it dies with the script and cannot hit the dialog of the next case.
        m_Watchdog.StartOnce(10000);
        Start(50);
    }

    void Notify() override
    {
        tsStringDialog* dialog = ModalDialog();
        // The step counter does not advance until the dialog is up, so no step is lost while
        // waiting.
        if (dialog == nullptr)
        {
            return;
        }
        wxTextCtrl* entry = dialog->GetTextEntry();
        wxUIActionSimulator sim;
        // One step per run lets the modal loop handle the pointer move, the focus change and the
        // typed text before the next step builds on them.
        switch (m_Step++)
        {
        case 0:
            // Read before any key is sent, since typing would replace the selection.
            m_SelectedAtStart = entry->GetStringSelection() == entry->GetValue();
            // Without a window manager the keyboard follows the pointer.
            sim.MouseMove(entry->GetScreenRect().GetPosition() + wxPoint(20, 5));
            break;
        case 1:
            dialog->Raise();
            entry->SetFocus();
            break;
        case 2:
            // With nothing to type, the initial text stays as it is and only the final key is
            // sent.
            if (!m_Typed.empty())
            {
                sim.Text(m_Typed.utf8_str());
            }
            break;
        default:
            // The final key is meant to end the dialog, so the script stops with it and sends
            // nothing more.
            sim.Char(m_FinalKey);
            Stop();
            break;
        }
    }

    bool m_SelectedAtStart = false;

private:
    wxString m_Typed;
    int m_FinalKey;
    int m_Step = 0;
    wxTimer m_Watchdog;
};
} // namespace

TEST_F(tsStringDialogTest, LaysOutIconPromptAndEntryUnderTheirNames)
{
    m_Dialog = new tsStringDialog(nullptr, wxID_ANY, "Group Name", "Please enter a name",
                                  "Group 1", false);
    EXPECT_EQ(m_Dialog->GetName(), "dialog");
    EXPECT_EQ(m_Dialog->GetTitle(), "Group Name");
    EXPECT_NE(dynamic_cast<wxStaticBitmap*>(m_Dialog->FindWindowByName("staticBitmap", m_Dialog)),
              nullptr);
    auto* prompt = dynamic_cast<wxStaticText*>(m_Dialog->FindWindowByName("staticText", m_Dialog));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetLabel(), "Please enter a name");
    auto* entry = dynamic_cast<wxTextCtrl*>(m_Dialog->FindWindowByName("text", m_Dialog));
    // The control found by name must be the same one the accessor returns.
    ASSERT_EQ(entry, m_Dialog->GetTextEntry());
    EXPECT_EQ(entry->GetValue(), "Group 1");
    EXPECT_EQ(entry->GetSize().GetWidth(), 300);
    EXPECT_FALSE(entry->HasFlag(wxTE_PASSWORD));
    long from = -1;
    long to = -1;
    entry->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // "Group 1" has seven characters, so a full selection runs from 0 to 7.
    EXPECT_EQ(to, 7) << "the whole initial text is selected";
    EXPECT_NE(m_Dialog->FindWindow(wxID_OK), nullptr);
    EXPECT_NE(m_Dialog->FindWindow(wxID_CANCEL), nullptr);
    const wxSize min = m_Dialog->GetMinSize();
    // 300 for the entry plus 15 on each side of the icon makes 330; the icon itself has to come on
    // top, hence strictly greater.
    EXPECT_GT(min.GetWidth(), 300 + 15 * 2) << "the icon's border and the entry fit";
    EXPECT_EQ(m_Dialog->GetSize(), min);
}

TEST_F(tsStringDialogTest, MaskedEntryHidesTheTextButTheCallerReadsItInClear)
{
    m_Dialog = new tsStringDialog(nullptr, wxID_ANY, "Wrong Password", "Password", "", true);
    EXPECT_TRUE(m_Dialog->GetTextEntry()->HasFlag(wxTE_PASSWORD));
    // Masking affects only the display: GetValue returns the plain text.
    m_Dialog->GetTextEntry()->ChangeValue("s3cret");
    EXPECT_EQ(m_Dialog->GetValue(), "s3cret");
}

// Shown modeless, the buttons and the close box leave the flag and hide the dialog.
TEST_F(tsStringDialogTest, ModelessAnswersStayTheOkOrCancelFlag)
{
    struct Case
    {
        const char* name;
        int button; ///< 0: the close box
        int code;
    };
    // Modeless return codes are the flags wxOK and wxCANCEL, not the button ids wxID_OK and
    // wxID_CANCEL.
    const Case cases[] = {
        {"OK", wxID_OK, wxOK},
        {"Cancel", wxID_CANCEL, wxCANCEL},
        {"close box", 0, wxCANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Dialog = new tsStringDialog(nullptr, wxID_ANY, "Lock State PIN Code",
                                      "Please enter the PIN code", "", true);
        m_Dialog->Show();
        PumpEvents(20);
        if (c.button != 0)
        {
            ClickButton(m_Dialog, c.button);
        }
        else
        {
            m_Dialog->Close();
        }
        PumpEvents(20);
        EXPECT_EQ(m_Dialog->GetReturnCode(), c.code);
        EXPECT_FALSE(m_Dialog->IsShown());
        m_Dialog->Destroy();
        // Cleared at once, so that TearDown does not destroy the same dialog a second time.
        m_Dialog = nullptr;
        PumpEvents(20);
    }
}

// Typed keys replace the selected initial text; Enter is the default OK button.
/// The keys travel through the X server: this test has a server of its own.
class tsStringDialogKeyboardTest : public tsStringDialogTest
{
protected:
    void SetUp() override
    {
        // The display has to be chosen before the base SetUp runs.
        UseOwnDisplay();
        tsStringDialogTest::SetUp();
    }
};

TEST_F(tsStringDialogKeyboardTest, ModalDialogEndsWithTheKeyboard)
{
    struct Case
    {
        const char* name;
        const char* typed;
        int key;
        bool accepted;
        const char* text;
    };
    // Typing replaces the selected "Group 1" with "Stage left"; with nothing typed, Enter returns
    // the initial text. After Escape the typed "Truss" is dropped and the caller's text is
    // unchanged.
    const Case cases[] = {
        {"Enter", "Stage left", WXK_RETURN, true, "Stage left"},
        {"Enter keeps the initial text", "", WXK_RETURN, true, "Group 1"},
        {"Escape", "Truss", WXK_ESCAPE, false, "Group 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyScript script(wxString::FromUTF8(c.typed), c.key);
        // Passed to Ask as the initial text and, on acceptance, overwritten with the result, so it
        // is set afresh for each case.
        wxString text = "Group 1";
        const bool accepted = tsStringDialog::Ask(nullptr, "Group Name", "Name", text);
        EXPECT_TRUE(script.m_SelectedAtStart);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(text, wxString::FromUTF8(c.text));
        PumpEvents(20);
    }
}
