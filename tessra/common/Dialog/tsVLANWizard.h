#pragma once
// The "Add VLAN" wizard: its ID (proposed as the next free one), its colour and its name, on
// three pages (6000, 6002, 6003). The VLAN it builds is its own until FillVlan hands it over.
// GUI thread only.
#include <cstdint>
#include <memory>

#include <wx/colour.h>

#include "Wizard/kbWizard.h"

class kbPool;
class tsVLAN;

class tsVLANWizard : public kbWizard
{
public:
    static constexpr int IdPage = 6000;
    static constexpr int ColourPage = 6002;
    static constexpr int NamePage = 6003;

    /// The ID proposed is the pool's next free one.
    tsVLANWizard(wxWindow* parent, kbPool* pool);
    ~tsVLANWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;
    /// Sets the VLAN's ID (through the unique step) and colour and hands it over.
    tsVLAN* FillVlan();

    std::int32_t m_Id = 1;
    wxColour m_Colour;

private:
    std::unique_ptr<tsVLAN> m_Vlan;
};

/// The main window's Add VLAN: runs the wizard and, on OK, links the new VLAN to the switch
/// ports that carry its ID and adds it to the pool (a VLAN the pool refuses is deleted).
/// Returns the VLAN added, or null.
tsVLAN* RunAddVlanWizard(wxWindow* parent, kbPool* pool);
