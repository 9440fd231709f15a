// The Add VLAN wizard's pages and the Art-Net filter dialog's list, driven as a user does.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "Dialog/tsSwitchPortArtNetFilterDialog.h"
#include "Dialog/tsVLANWizard.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Wizard/kbWizardPageColor.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"

namespace
{
// Keeps the universes in two places: m_Pool, which is handed to the dialogs, and m_Universes,
// which is installed as the show-wide list through a static setter.
class VlanDialogsTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Hex = gSettings.ArtNetHex.Get();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            gSettings.ArtNetHex = m_Hex;
            // The static setter was given the address of a member of this fixture, so it is reset
            // before that member goes; otherwise the next test would start with a dangling
            // pointer.
            tsUniverse::SetShowUniverses(nullptr);
            m_Pool.Clear(false, true, false);
        }
        WxFrameTest::TearDown();
    }
    void AddVlan(int id)
    {
        auto* vlan = new tsVLAN(&m_Pool);
        vlan->SetVlanId(id);
        m_Pool.Add(vlan, false, false);
    }
    // Takes the number as stored; in decimal the filter dialog shows an Art-Net number one higher,
    // so 30 appears as 31.
    tsUniverse* AddUniverse(int number, int type, const wxString& name)
    {
        auto* universe = new tsUniverse(false, 0);
        universe->SetUniverseType(type);
        universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
        universe->ApplyType();
        universe->SetName(name);
        m_Pool.Add(universe, false, false);
        m_Universes.push_back(universe);
        tsUniverse::SetShowUniverses(&m_Universes);
        return universe;
    }
    // ProcessEvent runs the handler before it returns, so a test can check the result on the next
    // line without pumping events.
    static void Click(wxWindow* dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    // Returns the first column from top to bottom, so comparisons cover the order of the rows as
    // well as their text.
    static std::vector<wxString> Rows(const tsSwitchPortArtNetFilterDialog& d)
    {
        std::vector<wxString> rows;
        for (long i = 0; i < d.GetList()->GetItemCount(); ++i)
        {
            rows.push_back(d.GetList()->GetItemText(i));
        }
        return rows;
    }

    kbPool m_Pool;
    kbObjectWithPropertiesPool m_Universes;
    bool m_Hex = false;
};

TEST_F(VlanDialogsTest, WizardPagesIdColourNameThenOk)
{
    AddVlan(1);
    AddVlan(2);
    AddVlan(5);
    auto* wizard = new tsVLANWizard(m_Frame, &m_Pool);
    // The proposal is the largest ID plus one, 5 + 1 = 6, not the gap at 3.
    EXPECT_EQ(wizard->m_Id, 6) << "the next free ID is proposed";
    std::vector<std::string> pages;
    // Bound before Run, which does not return until the wizard ends; the pages have to be filled
    // in from events that arrive meanwhile.
    wizard->Bind(wxEVT_WIZARD_PAGE_SHOWN,
                 [&, wizard](wxWizardEvent& e)
                 {
                     e.Skip();
                     // The work waits until the page-shown event has been dealt with, so that the
                     // page is not left from inside its own notification. The page pointer is
                     // copied into the inner lambda because the event object no longer exists when
                     // it runs.
                     wizard->CallAfter(
                         [&, page = static_cast<kbWizardPage*>(e.GetPage())]()
                         {
                             if (auto* id = dynamic_cast<kbWizardPageSpinCtrl*>(page))
                             {
                                 pages.push_back("id");
                                 wxSpinCtrl* spin = id->GetSpinCtrl();
                                 spin->SetValue(5); // taken, below the proposal
                                 // SetValue raises no event, so the change is announced by hand;
                                 // otherwise the wizard would keep its proposal of 6.
                                 wxSpinEvent changed(wxEVT_SPINCTRL, spin->GetId());
                                 changed.SetEventObject(spin);
                                 changed.SetInt(5);
                                 spin->GetEventHandler()->ProcessEvent(changed);
                             }
                             else if (auto* colour = dynamic_cast<kbWizardPageColor*>(page))
                             {
                                 pages.push_back("colour");
                                 colour->ApplyColour(wxColour(0, 160, 80));
                             }
                             else if (auto* name = dynamic_cast<kbWizardPageTextCtrl*>(page))
                             {
                                 pages.push_back("name");
                                 name->GetTextCtrl()->SetValue("Video");
                             }
                             // Moves on from whichever page was filled; on the name page this
                             // finishes the wizard and lets Run return.
                             page->PressNext();
                         });
                 });
    ASSERT_TRUE(wizard->Run());
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_EQ(pages, (std::vector<std::string>{"id", "colour", "name"}));
    EXPECT_EQ(wizard->CreateWizardPage(6004, nullptr), nullptr) << "the name page is the last";
    // The test takes ownership of the new VLAN, which lives on after the wizard is destroyed.
    std::unique_ptr<tsVLAN> vlan(wizard->FillVlan());
    wizard->Destroy();
    ASSERT_NE(vlan, nullptr);
    EXPECT_EQ(vlan->GetVlanId(), 4) << "5 is taken: the next free one below";
    EXPECT_EQ(vlan->GetName(), "Video");
    EXPECT_EQ(vlan->GetColour(), wxColour(0, 160, 80));
}

TEST_F(VlanDialogsTest, FilterDialogAddsOnceAndRemovesTheSelectedRows)
{
    gSettings.ArtNetHex = false;
    // The one universe that is not Art-Net: five are in the show, but the choice must offer four.
    AddUniverse(4, 0, "Wash");
    AddUniverse(21, 1, "Stage");
    AddUniverse(30, 1, "Floor");
    AddUniverse(31, 1, "Truss");
    AddUniverse(32, 1, "Back");
    // The dialog edits this list in place, so the test reads each result from it directly after a
    // click, without closing the dialog.
    tsFilterUniverseList list{{30, 1}};
    auto* dialog = new tsSwitchPortArtNetFilterDialog(m_Frame, list, "Art-Net Filter", &m_Pool);
    EXPECT_EQ(dialog->GetTitle(), "Art-Net Filter");
    EXPECT_EQ(dialog->GetChoice()->GetCount(), 4u) << "only the Art-Net universes are offered";
    EXPECT_EQ(Rows(*dialog), (std::vector<wxString>{"31: Floor"}));

    Click(dialog, tsSwitchPortArtNetFilterDialog::AddId);
    EXPECT_EQ(list.size(), 1u) << "nothing chosen, nothing added";
    dialog->GetChoice()->SetStringSelection("22: Stage");
    Click(dialog, tsSwitchPortArtNetFilterDialog::AddId);
    // The second click with the same choice must add nothing, because universe 21 of type 1 is
    // already in the list.
    Click(dialog, tsSwitchPortArtNetFilterDialog::AddId);
    for (const char* text : {"32: Truss", "33: Back"})
    {
        dialog->GetChoice()->SetStringSelection(text);
        Click(dialog, tsSwitchPortArtNetFilterDialog::AddId);
    }
    EXPECT_EQ(list, (tsFilterUniverseList{{30, 1}, {21, 1}, {31, 1}, {32, 1}}));
    EXPECT_EQ(Rows(*dialog),
              (std::vector<wxString>{"31: Floor", "22: Stage", "32: Truss", "33: Back"}));

    // Three rows selected out of order go, exactly those.
    for (long row : {3L, 0L, 2L})
    {
        dialog->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    Click(dialog, tsSwitchPortArtNetFilterDialog::RemoveId);
    EXPECT_EQ(list, (tsFilterUniverseList{{21, 1}}));
    EXPECT_EQ(Rows(*dialog), (std::vector<wxString>{"22: Stage"}));
    dialog->Destroy();

    gSettings.ArtNetHex = true;
    // In hexadecimal notation nothing is added to the number: 21 is 0x15, written as its two
    // digits, 1-5.
    EXPECT_EQ(tsSwitchPortArtNetFilterDialog::UniverseText(21, 1), "1-5: Stage");
}
} // namespace
