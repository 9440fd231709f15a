/*
 * Builds one VLAN from three pages and, through RunAddVlanWizard, puts it into the pool. The name
 * page edits the VLAN directly, while ID and colour wait in members until FillVlan writes them. A
 * cancelled wizard still owns its VLAN and deletes it.
 */
#include "Dialog/tsVLANWizard.h"

#include <wx/intl.h>

#include "Object/kbPool.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "Wizard/kbWizardPageColor.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"

tsVLANWizard::tsVLANWizard(wxWindow* parent, kbPool* pool)
    : kbWizard(parent, _("Add VLAN")), m_Vlan(std::make_unique<tsVLAN>(pool))
{
    m_Id = tsVLAN::NextFreeId(pool);
    // The VLAN starts at the proposed ID, so an entered ID that is taken moves on away from it.
    m_Id = m_Vlan->SetVlanId(m_Id);
    m_Colour = m_Vlan->GetColour();
}

tsVLANWizard::~tsVLANWizard() = default;

kbWizardPage* tsVLANWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    switch (pageId)
    {
    case IdPage:
        // The spin control edits only m_Id; the VLAN itself keeps the proposed ID until FillVlan.
        return new kbWizardPageSpinCtrl(this, ColourPage, previous, &m_Id,
                                        _("Please fill in a number\nbetween 1 and 4094"),
                                        tsVLAN::MinId, tsVLAN::MaxId, _("VLAN ID"));
    case ColourPage:
        return new kbWizardPageColor(this, NamePage, previous, _("VLAN Color"), &m_Colour,
                                     _("VLAN Color"));
    case NamePage:
        return new kbWizardPageTextCtrl(this, 6004, previous, _("VLAN Name"),
                                        m_Vlan->GetName(), &m_Vlan->NameProperty(),
                                        _("VLAN Name"));
    default:
        return nullptr;
    }
}

tsVLAN* tsVLANWizard::FillVlan()
{
    if (!m_Vlan)
    {
        return nullptr;
    }
    // A taken ID is moved on, so afterwards the VLAN's own ID counts, not m_Id.
    m_Vlan->SetVlanId(m_Id);
    m_Vlan->SetColour(m_Colour);
    return m_Vlan.release();
}

tsVLAN* RunAddVlanWizard(wxWindow* parent, kbPool* pool)
{
    auto* wizard = new tsVLANWizard(parent, pool);
    tsVLAN* added = nullptr;
    if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
    {
        tsVLAN* vlan = wizard->FillVlan();
        AttachVlanToPorts(vlan, pool);
        // Without a pool the new VLAN is deleted as well, and the caller gets null.
        if (pool != nullptr && pool->Add(vlan, true, false))
        {
            added = vlan;
        }
        else
        {
            delete vlan;
        }
    }
    // FillVlan released the VLAN, so destroying the wizard leaves the returned pointer valid.
    wizard->Destroy();
    return added;
}
