/*
 * Asks how the selected objects are to be arranged and hands the answers to the canvas.
 * ArrangeObjects checks the selection, runs the wizard and calls ApplyTo after OK.
 * CreateWizardPage first makes a whole chain for type 0; m_ArrangeType is read again when the
 * pages after the type page are renewed, so the chain can change its shape. The answers live in
 * the wizard's own fields, whose addresses the pages are given.
 */
#include "Wizard/kbArrangeObjectsWizard.h"

#include <wx/translation.h>

#include "Canvas/kbBaseCanvas.h"
#include "Dialog/kbMessageSink.h"
#include "Wizard/kbWizardPageCheckListBox.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"

kbArrangeObjectsWizard::kbArrangeObjectsWizard(wxWindow* parent, const wxBitmap& picture)
    : kbWizard(parent, _("Arrange"), picture)
{
    SetTitle(_("Arrange Selected Objects"));
}

kbWizardPage* kbArrangeObjectsWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    // pageId names the page to make, the second constructor argument the one to follow. An array
    // goes through 6002, 6003 and 6005, a circle from 6002 to 6004, a line from 6002 to 6005.
    // Neither 6004 nor 6005 has a case, so the default ends the chain.
    switch (pageId)
    {
    case 6000:
        m_ArrangeType = 0;
        return new kbWizardPageRadio(this, 6001, previous, &m_ArrangeType, _("Arrange Types"),
                                     TranslatedChoices({"Array", "Line", "Circle"}), wxString());
    case 6001:
    {
        m_SnapOptions = 1;
        wxArrayString items = TranslatedChoices({"Snap Selectors to Grid", "Snap Objects to Grid"});
        if (m_ArrangeType == kbARRANGE_ARRAY)
        {
            items.Add(_("Group objects for each location"));
        }
        return new kbWizardPageCheckListBox(this, 6002, previous, &m_SnapOptions,
                                            _("Snap to grid options"), items, wxString());
    }
    case 6002:
        // Renewing this part of the chain puts both answers back to these defaults.
        m_ArrayWidth = 10;
        m_Direction = 0;
        if (m_ArrangeType == kbARRANGE_ARRAY)
        {
            return new kbWizardPageSpinCtrl(this, 6003, previous, &m_ArrayWidth, _("Array Width"),
                                            1, 100, wxString());
        }
        if (m_ArrangeType == kbARRANGE_CIRCLE)
        {
            return new kbWizardPageRadio(this, 6004, previous, &m_Direction, _("Direction"),
                                         TranslatedChoices({"Clock Wise", "Counter Clock Wise"}),
                                         wxString());
        }
        m_AlignMode = 1;
        return new kbWizardPageRadio(this, 6005, previous, &m_AlignMode, _("Align mode"),
                                     TranslatedChoices({"Distribute", "Align"}), wxString());
    case 6003:
        m_AlignMode = 1;
        return new kbWizardPageRadio(this, 6005, previous, &m_AlignMode, _("Align mode"),
                                     TranslatedChoices({"Distribute", "Align"}), wxString());
    default:
        return nullptr;
    }
}

void kbArrangeObjectsWizard::ApplyTo(kbBaseCanvas& canvas) const
{
    canvas.m_ArrangeType = m_ArrangeType;
    canvas.m_ArrangeOptions = m_SnapOptions;
    canvas.m_ClickCount = 0;
    canvas.m_Columns = m_ArrayWidth;
    canvas.m_Direction = m_Direction;
    canvas.m_Align = m_AlignMode != 0;
    canvas.m_ArrangeActive = true;
}

bool kbArrangeObjectsWizard::ArrangeObjects(kbBaseCanvas& canvas)
{
    if (canvas.GetSelectedObjects().empty())
    {
        kbShowMessage(_("Please select objects first"), _("Arrange Objects"), wxOK | wxCENTRE);
        return false;
    }
    // Stored before the wizard runs, so it stays set after Cancel, while arrange mode is switched
    // on only after OK.
    canvas.m_ObjectsToArrange = canvas.GetSelectedObjects();
    auto* wizard = new kbArrangeObjectsWizard(&canvas, canvas.GetPictureXpm(218));
    wizard->SetTitle(_("Arrange Objects"));
    bool started = false;
    // Run also returns true after Cancel; only the return code tells the outcome.
    if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
    {
        wizard->ApplyTo(canvas);
        started = true;
    }
    wizard->Destroy();
    return started;
}
