#pragma once
// "Match RDM Devices": one page whose tick "Remove all matches" clears every match before the
// automatic pairing; RdmMatchFixtures carries it out after OK and offers the manual match
// dialog for the devices that found no fixture. GUI thread only.
#include <cstdint>

#include "Wizard/kbWizard.h"

class kbPool;

class tsRDMMatchWizard : public kbWizard
{
public:
    static constexpr std::int32_t RemoveAllMatches = 1;

    explicit tsRDMMatchWizard(wxWindow* parent);

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;

    std::int32_t m_Choices = 0;
};

/// The pairing after the wizard's OK; asks "Some devices could not be matched…" and opens
/// the manual match dialog on Yes. Pairs the devices and fixtures of pool.
void RdmMatchFixtures(tsRDMMatchWizard& wizard, kbPool& pool);
