// tsNetworkItemWizard: the items an ended run makes (ID, name, port preset from the first
// universe, slave units, master switch, VLAN list) and the two ways the program runs it.
#include <algorithm>
#include <limits>

#include <wx/intl.h>

#include "Dialog/tsNetworkItemWizard.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Switches/tsVEKSwitchV2.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// ResolveFirstUniverse hands these numbers out through the same parameter as GetUniverseType() and
// DefaultUniverseType, so they have to agree with the numbering used there.
constexpr int kTypeSacn = 0;
constexpr int kTypeArtNet = 1;
constexpr int kTypeVeldcast = 2;

// The leading digits of the base; reading stops at the first other character. The value
// stops growing at the int range, so a long text cannot overflow.
int ReadLeadingNumber(const wxString& text, int base)
{
    // Wider than int on purpose: the value is capped at the int maximum after each digit, so the
    // next step, at most that maximum times 16 plus 15, still fits.
    long long value = 0;
    for (const wxUniChar c : text)
    {
        const auto v = c.GetValue();
        int digit = -1;
        if (v >= '0' && v <= '9')
        {
            digit = static_cast<int>(v - '0');
        }
        else if (v >= 'a' && v <= 'f')
        {
            digit = static_cast<int>(v - 'a') + 10;
        }
        // Also ends the loop for characters that are no digit at all, as digit is still -1 then.
        // With base 10, "1f" gives 1; with base 16 it gives 31. A text without a leading digit
        // gives 0.
        if (digit < 0 || digit >= base)
        {
            break;
        }
        value = std::min<long long>(value * base + digit, std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}
} // namespace

// A universe in the pool whose name equals the text wins over reading the text as a number.
// Otherwise an optional letter picks the type and the digits after it give the number: "s12"
// becomes type 0, number 12. Both results are set on every path, so the -1 start values never
// reach the caller.
void tsNetworkItemWizard::ResolveFirstUniverse(int& number, int& type) const
{
    number = -1;
    type = -1;
    bool named = false;
    if (kbPool* pool = m_Pool)
    {
        kbObjectWithPropertiesPool universes;
        pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
        for (kbObjectWithProperties* object : universes)
        {
            auto* universe = dynamic_cast<tsUniverse*>(object);
            if (universe != nullptr && universe->GetName() == m_FirstUniverse)
            {
                // A later universe of the same name wins.
                number = static_cast<int>(universe->GetId());
                type = universe->GetUniverseType();
                named = true;
            }
        }
    }
    if (named)
    {
        return;
    }
    // Lower case lets "S12" match the prefixes, and ReadLeadingNumber knows only the small hex
    // digits a to f.
    wxString text = m_FirstUniverse.Lower();
    if (text.StartsWith("s"))
    {
        type = kTypeSacn;
        text = text.Mid(1);
    }
    else if (text.StartsWith("a"))
    {
        type = kTypeArtNet;
        text = text.Mid(1);
    }
    else if (text.StartsWith("n"))
    {
        type = kTypeVeldcast;
        text = text.Mid(1);
    }
    else
    {
        type = gSettings.DefaultUniverseType.Get();
    }
    // A bare prefix or an empty text means the first universe of the type: 0 for Art-Net, 1 for
    // the others.
    if (text.empty())
    {
        text = type == kTypeArtNet ? "0" : "1";
    }
    number = ReadLeadingNumber(text, type == kTypeArtNet && gSettings.ArtNetHex.Get() ? 16 : 10);
}

// Index 0 finishes the model the pages kept up to date; each higher index builds a fresh object of
// the same choice first. The caller counts up from 0, because the ownership flag left by one call
// tells the next whether the previous object may be deleted.
tsNetworkItem* tsNetworkItemWizard::CreateItems(int index)
{
    // Taken once per run: a later call would find the first item's numbered name.
    if (!m_BaseNameTaken && m_BaseName.empty() && m_CurrentModel != nullptr)
    {
        m_BaseName = m_CurrentModel->GetName();
    }
    m_BaseNameTaken = true;
    if (index < 0 || index >= m_ItemCount)
    {
        return nullptr;
    }
    if (index > 0)
    {
        // The previous item is the caller's now; one never handed over goes.
        CreateModel(m_ModelChoice, false, m_OwnsCurrentModel);
    }
    if (m_CurrentModel == nullptr)
    {
        return nullptr;
    }
    tsNetworkItem* item = m_CurrentModel;
    if (IsDeviceIdHidden(*item))
    {
        m_FirstId = 0;
    }
    else
    {
        // The lower bound keeps a negative sum from turning into a huge unsigned ID. First ID 5
        // and index 2 give ID 7.
        item->SetId(static_cast<unsigned>(std::max(0, m_FirstId + index)));
    }
    // Three items with the base name "Node" become "Node 1", "Node 2" and "Node 3"; a single item
    // keeps the name it has.
    if (m_ItemCount > 1)
    {
        item->SetName(m_BaseName + wxString::Format(" %d", index + 1));
    }
    int number = 0;
    int type = 0;
    ResolveFirstUniverse(number, type);
    item->SetStatus(tsNetworkItemStatus::LoadedFromFile);

    const bool maker = GetBrand() == 0;
    if (maker && (m_ModelChoice == ModelAster || m_ModelChoice == ModelBryn))
    {
        if (auto* master = dynamic_cast<tsVEKSwitchV3*>(item))
        {
            const int units = std::clamp<int>(m_SlaveUnitCount, 0, MaxSlaveUnits);
            for (int u = 0; u < units; ++u)
            {
                auto* unit = new tsVEKNodeAmbryZel();
                unit->SetStatus(tsNetworkItemStatus::LoadedFromFile);
                // After a refusal the unit no longer exists, so it must be neither used nor
                // deleted here, and the remaining units are not tried.
                if (!master->AddSlaveUnit(unit, wxString()))
                {
                    break; // refused and deleted
                }
                if (m_PresetChoice != 0)
                {
                    unit->Ports().ApplyPreset(m_PresetChoice, number, type);
                    // The next unit continues after this one's ports: with 8 ports each and first
                    // universe 1, the units start at 1, 9 and 17. The advanced number also carries
                    // on to the preset step at the end of the method.
                    number += unit->Ports().Count();
                }
            }
        }
    }
    if (maker && m_ModelChoice == ModelAmbry && HasMasterSwitch())
    {
        // HasMasterSwitch() has established that the text is an entry of the list, so the index is
        // valid, also for the object list aligned with it.
        const int found = m_MasterNames.Index(m_Master, true);
        auto* master =
            dynamic_cast<tsVEKSwitchV3*>(m_MasterObjects[static_cast<std::size_t>(found)]);
        auto* node = dynamic_cast<tsVEKNode*>(item);
        if (master != nullptr && node != nullptr)
        {
            // The switch takes the node (and deletes it when it has no room).
            m_OwnsCurrentModel = false;
            m_CurrentModel = nullptr;
            // The preset is applied only after acceptance, as a refused node is already gone.
            if (master->AddSlaveUnit(node, wxString()))
            {
                node->Ports().ApplyPreset(m_PresetChoice, number, type);
                master->SetSelected(false, true);
                master->SetSelected(true, true);
            }
            // None even on success: the node lives in the switch now, and a caller that got it too
            // would own it twice.
            return nullptr;
        }
    }
    if (maker &&
        (m_ModelChoice == ModelAster || m_ModelChoice == ModelBryn || m_ModelChoice == ModelPim))
    {
        // Without a pool the list stays empty and the switch is given an empty VLAN list.
        kbObjectWithPropertiesPool vlans;
        if (kbPool* pool = m_Pool)
        {
            pool->GetObjectsOfType(&vlans, tsVLAN::ElementName);
        }
        if (m_ModelChoice == ModelPim)
        {
            if (auto* pim = dynamic_cast<tsVEKSwitchV2*>(item))
            {
                pim->SetVlanList(&vlans);
            }
        }
        else if (auto* zel = dynamic_cast<tsVEKSwitchV3*>(item))
        {
            zel->SetVlanList(&vlans);
        }
    }
    if (auto* node = dynamic_cast<tsVEKNode*>(item))
    {
        node->Ports().ApplyPreset(m_PresetChoice, number, type);
    }
    // Only the flag changes. The pointer stays set, so GetCurrentModel() still returns the item,
    // but the wizard will not delete it.
    m_OwnsCurrentModel = false;
    return item;
}

// Works once per model: the flag is cleared, so a second call gives none although the pointer is
// still set.
std::unique_ptr<tsNetworkItem> tsNetworkItemWizard::TakeCurrentModel()
{
    if (!m_OwnsCurrentModel)
    {
        return nullptr;
    }
    m_OwnsCurrentModel = false;
    return std::unique_ptr<tsNetworkItem>(m_CurrentModel);
}

std::vector<std::unique_ptr<tsNetworkItem>> tsNetworkItemWizard::RunAdd(wxWindow* parent,
                                                                        kbPool* pool)
{
    std::vector<std::unique_ptr<tsNetworkItem>> items;
    auto* wizard = new tsNetworkItemWizard(parent, false, pool);
    if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
    {
        // The first null ends the run. A node that went into its master switch therefore leaves
        // the result empty, though the switch has changed.
        for (int i = 0; i < wizard->m_ItemCount; ++i)
        {
            tsNetworkItem* item = wizard->CreateItems(i);
            if (item == nullptr)
            {
                break;
            }
            items.emplace_back(item);
        }
    }
    // A cancelled run's model goes with the wizard.
    wizard->Destroy();
    return items;
}

std::unique_ptr<tsNetworkItem> tsNetworkItemWizard::RunReplace(wxWindow* parent,
                                                               const wxString& title, kbPool* pool)
{
    auto* wizard = new tsNetworkItemWizard(parent, true, pool);
    if (!title.empty())
    {
        wizard->SetTitle(title);
    }
    std::unique_ptr<tsNetworkItem> replacement;
    if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
    {
        // Has to happen before Destroy(), since a model the wizard still owns goes with it.
        replacement = wizard->TakeCurrentModel();
    }
    wizard->Destroy();
    return replacement;
}
