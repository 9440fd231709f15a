/*
 * Offers the choice of clearing existing matches, runs the automatic pairing and falls back to the
 * manual dialog when devices remain. The page writes its tick into m_Choices, which
 * RdmMatchFixtures reads, so the wizard has to be finished before that function is called.
 */
#include "Dialog/tsRDMMatchWizard.h"

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsRDMManualMatch.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Wizard/kbWizardPageCheckListBox.h"

tsRDMMatchWizard::tsRDMMatchWizard(wxWindow* parent)
    : kbWizard(parent, _("Match RDM Devices"), wxBitmap(GetWizardBitmapXpm()))
{
    SetTitle(_("Match RDM Devices"));
    // The wizard's own size setter scales once.
    SetPageSize(wxSize(400, -1));
}

kbWizardPage* tsRDMMatchWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    // Null for any other id: there is just one page.
    if (pageId != FirstPageId)
    {
        return nullptr;
    }
    wxArrayString items;
    items.Add("Remove all matches");
    return new kbWizardPageCheckListBox(this, 6001, previous, &m_Choices, _("Existing Matches"),
                                        items, _("Existing Matches"));
}

void RdmMatchFixtures(tsRDMMatchWizard& wizard, kbPool& pool)
{
    // The overload taking a pool pointer does the pairing; true means no manual match needs
    // offering.
    if (RdmMatchFixtures(&pool, (wizard.m_Choices & tsRDMMatchWizard::RemoveAllMatches) != 0))
    {
        return;
    }
    if (kbShowMessage("Some devices could not be matched. Do you want to do a manual match?",
                      "Warning", wxYES_NO) != wxYES)
    {
        return;
    }
    tsRDMManualMatch dialog(wizard.GetParent(), _("Manual match RDM Devices"), &pool);
    dialog.ShowModal();
}
