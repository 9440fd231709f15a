/*
 * Leads from a brand through a model to the questions that model needs, and keeps one model object
 * that it owns. CreateWizardPage is a chain of steps: one that has nothing to ask passes straight
 * on to another step with the same previous page. ModelStep creates the model and may be entered
 * twice, before and after a sub-page for a master switch or slave units. From there the run goes
 * over Node ID or IP address, count, port preset and first universe to the name. The pages write
 * into members that later steps read, and lowering one choice can invalidate another, hence the
 * range checks.
 */
#include "Dialog/tsNetworkItemWizard.h"

#include <algorithm>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsColtanNodeBracken.h"
#include "TessraObjects/Nodes/tsColtanNodeBrackendin.h"
#include "TessraObjects/Nodes/tsColtanNodeBrackenemb.h"
#include "TessraObjects/Nodes/tsColtanNodeDunlin.h"
#include "TessraObjects/Nodes/tsColtanNodeRheolink.h"
#include "TessraObjects/Nodes/tsColtanNodeSorrel.h"
#include "TessraObjects/Nodes/tsNRKNodeGorran.h"
#include "TessraObjects/Nodes/tsNRKNodeVireo.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeAmsel.h"
#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"
#include "TessraObjects/Nodes/tsVEKNodeBrisco.h"
#include "TessraObjects/Nodes/tsVEKNodeCorrin.h"
#include "TessraObjects/Nodes/tsVEKNodeHaskel.h"
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"
#include "TessraObjects/Nodes/tsVEKNodeOsmer.h"
#include "TessraObjects/Nodes/tsVEKNodePell.h"
#include "TessraObjects/Nodes/tsVEKNodeQuenby.h"
#include "TessraObjects/Nodes/tsVEKNodeTolva.h"
#include "TessraObjects/Nodes/tsVEKNodeVeshel.h"
#include "TessraObjects/Nodes/tsVEKPlayVaultOrla.h"
#include "TessraObjects/Nodes/tsVEKPlayvualtZel.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"
#include "TessraObjects/Switches/tsVEKSwitchPim.h"
#include "TessraObjects/Switches/tsVEKSwitchTamo.h"
#include "TessraObjects/Switches/tsVEKSwitchV2.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"
#include "Wizard/kbWizardPageComboBox.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"

namespace
{
// A brand number is used as a bit position in the UsedNodeBrands setting and as an index into the
// list of GetNodeBrandNames, so the three values must stay consecutive and in that order.
constexpr int kMakerBrand = 0;
constexpr int kNrkBrand = 1;
constexpr int kTarnBeamBrand = 2;
// NewModel counts the models of all brands in one sequence: 0 to 21 for the maker's list, 22 and
// 23 for NRK, 24 to 29 for Tarn-Beam. A longer list moves the offsets after it.
constexpr int kNrkOffset = 22;
constexpr int kTarnBeamOffset = 24;

// The position in this table is the model number that NewModel expects. The "_dummy_" entries hold
// the places 12, 13, 18 and 19, for which no model is created; removing one would shift the models
// behind it.
const char* const kMakerModels[tsNetworkItemWizard::MakerModelCount] = {
    "VEK Tessra Wrenlet",
    "VEK Tessra Node Pell",
    "VEK Tessra Node Corrin",
    "VEK Tessra Node Amsel",
    "VEK Tessra Node Veshel",
    "VEK Tessra Node Brisco",
    "VEK Tessra Node Tolva",
    "VEK Tessra Node Quenby",
    "VEK Tessra NodeZel Ambry",
    "VEK Tessra Node Osmer",
    "VEK Tessra NodeKip Varro",
    "VEK Tessra Node Haskel/k",
    "_dummy_",
    "_dummy_",
    "VEK Tessra SwitchZel Aster",
    "VEK Tessra Switchmarl Tamo",
    "VEK Tessra SwitchZel Bryn",
    "VEK Tessra Switchmarl Pim",
    "_dummy_",
    "_dummy_",
    "VEK PlayVaultZel",
    "VEK PlayVault Orla",
};

// Row 0 belongs to case 22 of NewModel and row 1 to case 23.
const char* const kNrkModels[] = {"NRK Corvan Vireo", "NRK Corvan Gorran/Ledwin"};

// The rows belong to the cases 24 to 29 of NewModel, in this order; kTarnBeamNames below has to
// follow the same order.
const char* const kTarnBeamModels[] = {
    "Tarn-Beam Networking Node Sorrel Port",           "Tarn-Beam Networking Node Rheolink",
    "Tarn-Beam Networking Node Bracken Port",          "Tarn-Beam Networking Node Bracken Port DIN",
    "Tarn-Beam Networking Node Bracken Port Embedded", "Tarn-Beam Networking Node Dunlin Port",
};

// The names the Tarn-Beam models are given instead of one derived from their type.
const char* const kTarnBeamNames[] = {
    "Node Sorrel Port",           "Rheolink",         "Node Bracken Port", "Node Bracken Port DIN",
    "Node Bracken Port Embedded", "Node Dunlin Port",
};

// Returns a new object that the caller has to delete, or null for a number without a model.
tsNetworkItem* NewModel(int number)
{
    switch (number)
    {
    case 0:
        return new tsVEKNodeAmselWrenlet();
    case 1:
        return new tsVEKNodePell();
    case 2:
        return new tsVEKNodeCorrin();
    case 3:
        return new tsVEKNodeAmsel();
    case 4:
        return new tsVEKNodeVeshel();
    case 5:
        return new tsVEKNodeBrisco();
    case 6:
        return new tsVEKNodeTolva();
    case 7:
        return new tsVEKNodeQuenby();
    case 8:
        return new tsVEKNodeAmbryZel();
    case 9:
        return new tsVEKNodeOsmer();
    case 10:
        return new tsVEKNodeKipVarro();
    case 11:
        return new tsVEKNodeHaskel();
    case 14:
        return new tsVEKSwitchAsterZel();
    case 15:
        return new tsVEKSwitchTamo();
    case 16:
        return new tsVEKSwitchBrynZel();
    case 17:
        return new tsVEKSwitchPim();
    case 20:
        return new tsVEKPlayvualtZel();
    case 21:
        return new tsVEKPlayVaultOrla();
    case 22:
        return new tsNRKNodeVireo();
    case 23:
        return new tsNRKNodeGorran();
    case 24:
        return new tsColtanNodeSorrel();
    case 25:
        return new tsColtanNodeRheolink();
    case 26:
        return new tsColtanNodeBracken();
    case 27:
        return new tsColtanNodeBrackendin();
    case 28:
        return new tsColtanNodeBrackenemb();
    case 29:
        return new tsColtanNodeDunlin();
    default:
        return nullptr; // the placeholders and anything past the lists
    }
}

wxArrayString Translated(const char* const* texts, std::size_t count)
{
    wxArrayString out;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The tables hold plain literals, so the translation is looked up at each call and follows
        // the language in use at that time.
        out.Add(wxGetTranslation(texts[i]));
    }
    return out;
}

wxArrayString Translated(const wxArrayString& texts)
{
    wxArrayString out;
    for (const wxString& text : texts)
    {
        out.Add(wxGetTranslation(text));
    }
    return out;
}

// Gives null for a null item, an unknown label or a property that is not a string.
kbStringProperty* StringProperty(tsNetworkItem* item, const char* label)
{
    return item != nullptr ? dynamic_cast<kbStringProperty*>(item->FindPropertyByLabel(label))
                           : nullptr;
}

} // namespace

tsNetworkItemWizard::tsNetworkItemWizard(wxWindow* parent, bool replaceMode, kbPool* pool)
    : kbWizard(parent, _("Add Network Item"), wxBitmap(GetWizardBitmapXpm())), m_Pool(pool),
      m_ReplaceMode(replaceMode)
{
    // The setting is turned into a row of the maker's list, which becomes the preselected model.
    m_ModelChoice = InitialModelChoice(gSettings.DefaultNodeChoice.Get());
    m_PreviousModelChoice = m_ModelChoice;
    // A plain item stands in until ModelStep creates the chosen model, so the pointer is valid
    // from the start.
    m_CurrentModel = new tsNetworkItem();
    m_OwnsCurrentModel = true;
    SetTitle(_("Add Network Item"));
    SetPageSize(wxSize(600, 320));
    // Leaving the count page, a series that runs past the last Node ID is refused.
    Bind(wxEVT_WIZARD_PAGE_CHANGING,
         [this](wxWizardEvent& event)
         {
             // Skip lets other handlers see the event as well; a veto further down still takes
             // effect.
             event.Skip();
             // Going back is never checked, nor is leaving another page. The count page is
             // recognised by the pointer that CountPageFor stored.
             if (!event.GetDirection() || event.GetPage() != m_CountPage)
             {
                 return;
             }
             const wxString problem = RangeProblem();
             if (!problem.empty())
             {
                 kbShowMessage(problem, _("Node ID"), wxOK | wxICON_WARNING);
                 event.Veto();
             }
         });
}

wxString tsNetworkItemWizard::RangeProblem() const
{
    // Models with a hidden ID were never asked for one, so there is no range to check.
    if (m_CurrentModel == nullptr || IsDeviceIdHidden(*m_CurrentModel))
    {
        return wxString();
    }
    // Computed in 64 bits so that the sum cannot overflow. First ID 10 with 5 items ends at 14;
    // starting at MaxNodeId, one item fits and two are refused.
    const std::int64_t last = std::int64_t{m_FirstId} + std::max(m_ItemCount, 1) - 1;
    if (m_FirstId < 0 || last > MaxNodeId)
    {
        return wxString::Format(_("%d items from Node ID %d run past the last Node ID. Node IDs "
                                  "run from 0 to %d."),
                                std::max(m_ItemCount, 1), m_FirstId, MaxNodeId);
    }
    return wxString();
}

tsNetworkItemWizard::~tsNetworkItemWizard()
{
    // A run that ended without handing the model over (Cancel) leaves it to us.
    DropCurrentModel();
}

void tsNetworkItemWizard::DropCurrentModel()
{
    // Ownership is a separate flag because the pointer alone does not tell whether the model is
    // still ours. Both are reset afterwards, so a second call does nothing.
    if (m_OwnsCurrentModel)
    {
        delete m_CurrentModel;
    }
    m_CurrentModel = nullptr;
    m_OwnsCurrentModel = false;
}

kbPool* tsNetworkItemWizard::Pool() const
{
    return m_Pool;
}

bool tsNetworkItemWizard::IsDeviceIdHidden(const tsNetworkItem& item)
{
    const kbProperty* id = item.FindPropertyByLabel("ID");
    // An item without an "ID" property counts as not hidden.
    return id != nullptr && id->HasFlag(tsNetworkItemPropertyFlags::Hidden);
}

int tsNetworkItemWizard::InitialModelChoice(int defaultNodeChoice)
{
    // The settings list leaves out the 24-port node and orders the rest its own way.
    static constexpr int kFromSetting[tsSettings::NodeModelCount] = {
        0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 11, 15, 14, 17, 16, 20, 21};
    // The value comes from the settings and is checked before it is used as an index; anything
    // outside the table selects the first model.
    if (defaultNodeChoice < 0 || defaultNodeChoice >= tsSettings::NodeModelCount)
    {
        return 0;
    }
    // The result is a row of the maker's list. Settings 8 and 9 swap places and become rows 9 and
    // 8; setting 10 becomes row 11, which passes over row 10.
    return kFromSetting[defaultNodeChoice];
}

void tsNetworkItemWizard::GetNodeBrandNames(wxArrayString& names)
{
    // Appended in the order of the brand numbers, since BrandPage uses the number as index. The
    // array is not cleared here, so callers pass an empty one.
    names.Add(_("VEK lighting Tessra"));
    names.Add(_("NRK Systems Corvan"));
    names.Add(_("Tarn-Beam Networking Nodes"));
}

wxArrayString tsNetworkItemWizard::MakerModelNames()
{
    // The placeholders stay in the list, so that a row number is also the model number.
    return Translated(kMakerModels, MakerModelCount);
}

int tsNetworkItemWizard::GetBrand() const
{
    // m_BrandChoice is a row of the page, not a brand number, because unused brands are left out.
    // With brands 0 and 2 in use the map is {0, 2}, and row 1 means brand 2. Before the map is
    // filled the maker's brand applies.
    if (m_BrandChoice >= 0 && static_cast<std::size_t>(m_BrandChoice) < m_BrandMap.size())
    {
        return m_BrandMap[static_cast<std::size_t>(m_BrandChoice)];
    }
    return kMakerBrand;
}

bool tsNetworkItemWizard::HasMasterSwitch() const
{
    const int found = m_MasterNames.Index(m_Master, true);
    // Row 0 is the stand-alone entry and a text that is not in the list gives -1; both mean that
    // there is no master.
    return found > 0 && static_cast<std::size_t>(found) < m_MasterObjects.size() &&
           m_MasterObjects[static_cast<std::size_t>(found)] != nullptr;
}

unsigned tsNetworkItemWizard::GetNextNetworkItemId() const
{
    // Starting at 0 makes the first proposed ID 1 when the pool is missing or holds no network
    // items.
    std::int32_t largest = 0;
    if (kbPool* pool = Pool())
    {
        kbObjectWithPropertiesPool items;
        pool->GetFilteredObjects(&items, "GenericDescription==Network Item");
        for (kbObjectWithProperties* object : items)
        {
            if (auto* item = dynamic_cast<tsNetworkItem*>(object))
            {
                largest = std::max(largest, static_cast<std::int32_t>(item->GetId()));
            }
        }
    }
    // The highest ID plus one, so gaps below it are not filled: IDs 1, 2 and 7 give 8.
    // IdentityStep deals with a result past the range.
    return static_cast<unsigned>(largest) + 1;
}

tsNetworkItem* tsNetworkItemWizard::CreateModel(int modelChoice, bool setName, bool deletePrevious)
{
    // Without deletePrevious the old pointer is simply overwritten, so the caller must have taken
    // care of that model before.
    if (deletePrevious)
    {
        DropCurrentModel();
    }
    // The choice is a row within its brand's list and gets the brand's offset: NRK row 1 becomes
    // 22 + 1 = 23, Tarn-Beam row 3 becomes 24 + 3 = 27.
    int number = modelChoice;
    const int brand = GetBrand();
    if (brand == kNrkBrand)
    {
        number += kNrkOffset;
    }
    else if (brand == kTarnBeamBrand)
    {
        number += kTarnBeamOffset;
    }
    m_CurrentModel = NewModel(number);
    // A placeholder yields null, and then there is nothing to own.
    m_OwnsCurrentModel = m_CurrentModel != nullptr;
    if (m_CurrentModel == nullptr)
    {
        return nullptr;
    }
    if (setName)
    {
        if (number >= kTarnBeamOffset && number < kTarnBeamOffset + 6)
        {
            m_CurrentModel->SetName(kTarnBeamNames[number - kTarnBeamOffset]);
        }
        else
        {
            // Named as the model list shows it, without the maker ("Node Tolva", as the
            // Tarn-Beam models are), not by the type's lower-case fragment ("Tessra
            // nodetolva"); a model without an entry by its type. A node keeps 16 characters.
            wxString type = m_CurrentModel->GetItemType();
            if (number >= 0 && number < MakerModelCount &&
                wxString(kMakerModels[number]) != "_dummy_")
            {
                type = wxGetTranslation(kMakerModels[number]);
                // Shortens the maker part to a single word, because the cut below removes just the
                // first word: "VEK Tessra Node Tolva" becomes "VEK Node Tolva" and ends as "Node
                // Tolva".
                type.Replace("VEK Tessra ", "VEK ", false);
            }
            else if (number >= kNrkOffset && number < kTarnBeamOffset)
            {
                // Here the first word goes as well: "NRK Corvan Vireo" is named "Corvan Vireo".
                type = wxGetTranslation(kNrkModels[number - kNrkOffset]);
            }
            // A text without a blank has no part after the maker and gives an empty name.
            const int blank = type.Find(' ');
            m_CurrentModel->SetName(
                blank == wxNOT_FOUND ? wxString() : type.Mid(static_cast<std::size_t>(blank) + 1));
        }
    }
    return m_CurrentModel;
}

kbWizardPage* tsNetworkItemWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    switch (pageId)
    {
    case BrandPage:
    {
        wxArrayString all;
        GetNodeBrandNames(all);
        // A bit mask with one bit for each brand: the value 5 shows brands 0 and 2.
        const int used = gSettings.UsedNodeBrands.Get();
        wxArrayString shown;
        m_BrandMap.clear();
        for (int brand = kMakerBrand; brand <= kTarnBeamBrand; ++brand)
        {
            if ((used & (1 << brand)) != 0)
            {
                shown.Add(all[static_cast<std::size_t>(brand)]);
                m_BrandMap.push_back(brand);
            }
        }
        // A mask without a known bit would leave nothing to choose from, so the maker's brand is
        // offered.
        if (m_BrandMap.empty())
        {
            shown.Add(all[0]);
            m_BrandMap.push_back(kMakerBrand);
        }
        // A single brand needs no question; the model step is built at once in place of this page.
        if (m_BrandMap.size() < 2)
        {
            return CreateWizardPage(MakerModelPage, previous);
        }
        // The row may come from an earlier run of this step with more brands in use.
        if (m_BrandChoice < 0 || static_cast<std::size_t>(m_BrandChoice) >= m_BrandMap.size())
        {
            m_BrandChoice = 0;
        }
        return new kbWizardPageRadio(this, MakerModelPage, previous, &m_BrandChoice,
                                     _("Node Brands"), shown, wxString());
    }
    case MakerModelPage:
        // The three model pages form a chain in which each passes on when the brand is not its
        // own. The maker's and the NRK page both name the Tarn-Beam step as their successor, which
        // then hands over to ModelStep.
        if (GetBrand() != kMakerBrand)
        {
            return CreateWizardPage(NrkModelPage, previous);
        }
        // All three lists share m_ModelChoice, so a row from one can lie outside another: row 15
        // of the maker's list does not exist among the two NRK models and falls back to 0.
        if (m_ModelChoice < 0 || m_ModelChoice >= MakerModelCount)
        {
            m_ModelChoice = 0;
        }
        return new kbWizardPageRadio(this, TarnBeamModelPage, previous, &m_ModelChoice,
                                     _("VEK lighting Tessra Node Type"), MakerModelNames(),
                                     wxString());
    case NrkModelPage:
        if (GetBrand() != kNrkBrand)
        {
            return CreateWizardPage(TarnBeamModelPage, previous);
        }
        if (m_ModelChoice < 0 || m_ModelChoice >= 2)
        {
            m_ModelChoice = 0;
        }
        return new kbWizardPageRadio(this, TarnBeamModelPage, previous, &m_ModelChoice,
                                     _("NRK System Corvan Node Type"), Translated(kNrkModels, 2),
                                     wxString());
    case TarnBeamModelPage:
        if (GetBrand() != kTarnBeamBrand)
        {
            return CreateWizardPage(ModelStep, previous);
        }
        if (m_ModelChoice < 0 || m_ModelChoice >= 6)
        {
            m_ModelChoice = 0;
        }
        return new kbWizardPageRadio(this, ModelStep, previous, &m_ModelChoice,
                                     _("TarnBeam Node Type"), Translated(kTarnBeamModels, 6),
                                     wxString());
    case ModelStep:
        // Runs at each entry, including the return from a sub-page, so the model is created afresh
        // and changes made to the former object are lost. In replace mode it gets no name from
        // here.
        CreateModel(m_ModelChoice, !m_ReplaceMode, true);
        // A different model has its own sub-page to show, so the mark of the former one is
        // cleared. On the return from a sub-page the choice is unchanged and the mark survives.
        if (m_ModelChoice != m_PreviousModelChoice)
        {
            m_SubPageBuilt = false;
        }
        m_PreviousModelChoice = m_ModelChoice;
        if (m_CurrentModel == nullptr)
        {
            return nullptr; // a placeholder: nothing to make
        }
        // The brand is tested too, because the same row number stands for another model in another
        // brand's list.
        if (m_ModelChoice == ModelAmbry && GetBrand() == kMakerBrand)
        {
            // The first pass shows the master page, which leads back to this step; the second
            // finds the mark set and goes on by the answer.
            if (!m_SubPageBuilt)
            {
                return CreateMasterPage(previous);
            }
            if (HasMasterSwitch())
            {
                // The node becomes a unit of the switch: no ID and no count of its own.
                return CreateMacroPage(previous);
            }
            return IdentityStep(previous);
        }
        if ((m_ModelChoice == ModelAster || m_ModelChoice == ModelBryn) &&
            GetBrand() == kMakerBrand && !m_SubPageBuilt)
        {
            // Marked before the page is returned, as that page leads back here and would otherwise
            // be shown again without end.
            m_SubPageBuilt = true;
            return new kbWizardPageSpinCtrl(this, ModelStep, previous, &m_SlaveUnitCount,
                                            _("Slave Units"), 0, MaxSlaveUnits,
                                            _("Select the number of slave units"));
        }
        return IdentityStep(previous);
    case CountPage:
        return CountPageFor(previous);
    case AfterIpAddressStep:
        if (m_CurrentModel != nullptr)
        {
            // The page edits the address as text; the parsed form is set here, before the run
            // joins the common count page.
            m_CurrentModel->SetIpAddress(ParseIpAddress(m_CurrentModel->GetIpAddressText()));
        }
        return CountPageFor(previous);
    case MacroStep:
    {
        auto* node = dynamic_cast<tsVEKNode*>(m_CurrentModel);
        // A mask of 0 means that the node has no port presets, and the macro page would be empty.
        if (node != nullptr && node->Ports().PresetMask() != 0)
        {
            return CreateMacroPage(previous);
        }
        // A switch is asked for a preset on behalf of its slave units, so with a count of 0 the
        // question falls away.
        if ((m_ModelChoice == ModelAster || m_ModelChoice == ModelBryn) &&
            GetBrand() == kMakerBrand && m_SlaveUnitCount > 0)
        {
            return CreateSlaveMacroPage(previous);
        }
        return NamePage(previous);
    }
    case FirstUniverseStep:
    {
        // Row 0 of the macro page needs no first universe, so the name comes next.
        if (m_PresetChoice == 0)
        {
            return NamePage(previous);
        }
        // Emptied so that a universe chosen earlier does not remain as the answer.
        m_FirstUniverse.clear();
        wxArrayString names;
        if (kbPool* pool = Pool())
        {
            kbObjectWithPropertiesPool universes;
            pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
            for (kbObjectWithProperties* object : universes)
            {
                if (auto* universe = dynamic_cast<tsUniverse*>(object))
                {
                    names.Add(universe->GetName());
                }
            }
        }
        return new kbWizardPageComboBox(this, NameStep, previous, &m_FirstUniverse,
                                        _("First Universe"), names, wxString(), false);
    }
    case NameStep:
        // A unit that belongs to a master switch is not asked for a name after its universe; the
        // run ends here.
        if (m_ModelChoice == ModelAmbry && GetBrand() == kMakerBrand && HasMasterSwitch())
        {
            return nullptr;
        }
        return NamePage(previous);
    default:
        return nullptr;
    }
}

kbWizardPage* tsNetworkItemWizard::IdentityStep(kbWizardPage* previous)
{
    // Replacing needs nothing beyond the model itself: neither ID, address nor count is asked.
    if (m_ReplaceMode || m_CurrentModel == nullptr)
    {
        return nullptr;
    }
    // A model that hides its ID is identified by its IP address instead, and its page continues at
    // AfterIpAddressStep.
    if (IsDeviceIdHidden(*m_CurrentModel))
    {
        return new kbWizardPageTextCtrl(this, AfterIpAddressStep, previous, _("IP Address"),
                                        wxString(), StringProperty(m_CurrentModel, "IP Address"),
                                        _("If unknown, this field can be left empty"));
    }
    // The proposal is compared as unsigned before the cast, so a value beyond the range is not
    // converted first.
    const unsigned next = GetNextNetworkItemId();
    // Past the top of the range the page starts again at 1.
    m_FirstId = next > static_cast<unsigned>(MaxNodeId) ? 1 : static_cast<std::int32_t>(next);
    return new kbWizardPageSpinCtrl(this, CountPage, previous, &m_FirstId, _("Node ID"), 0,
                                    MaxNodeId, _("Choose the Node ID"));
}

kbWizardPage* tsNetworkItemWizard::CountPageFor(kbWizardPage* previous)
{
    // The page is remembered at each build because the page-changing handler compares pointers; an
    // old pointer would let an oversized series through.
    m_CountPage = new kbWizardPageSpinCtrl(this, MacroStep, previous, &m_ItemCount,
                                           _("Number of items"), 1, MaxItemCount,
                                           _("Select the number of Network Items to add"));
    return m_CountPage;
}

kbWizardPage* tsNetworkItemWizard::NamePage(kbWizardPage* previous)
{
    if (m_CurrentModel == nullptr)
    {
        return nullptr;
    }
    // The page works on the model's own "Name" property. EndOfPages has no case in
    // CreateWizardPage, so this is the last question.
    return new kbWizardPageTextCtrl(this, EndOfPages, previous, _("Node Name"),
                                    m_CurrentModel->GetName(),
                                    StringProperty(m_CurrentModel, "Name"), wxString());
}

kbWizardPage* tsNetworkItemWizard::CreateMasterPage(kbWizardPage* previous)
{
    // Names and objects are parallel lists: a row found in one is the index into the other. Row 0
    // is the stand-alone entry with a null object, which HasMasterSwitch relies on.
    m_MasterObjects.clear();
    m_MasterNames.clear();
    m_MasterNames.Add(StandAlone);
    m_MasterObjects.push_back(nullptr);
    m_Master = StandAlone;
    // Tells the next entry into ModelStep that the master has been asked for.
    m_SubPageBuilt = true;
    if (kbPool* pool = Pool())
    {
        kbObjectWithPropertiesPool switches;
        pool->GetFilteredObjects(&switches, "GenericItem Type==VEK Tessra switchZel Aster + "
                                            "GenericItem Type==VEK Tessra switchZel Bryn");
        for (kbObjectWithProperties* object : switches)
        {
            auto* item = dynamic_cast<tsNetworkItem*>(object);
            if (item == nullptr)
            {
                // Skipped before either list grows, so the rows stay aligned.
                continue;
            }
            // The ID comes first in the text, which keeps two switches of the same name apart;
            // HasMasterSwitch later finds the row by this exact text.
            m_MasterNames.Add(wxString::Format("ID: %d ", static_cast<int>(item->GetId())) +
                              item->GetName() + " (IP: " + item->GetIpAddressText() + ")");
            // Refers to an object of the pool and does not own it, so the entry holds only as long
            // as the pool keeps that switch.
            m_MasterObjects.push_back(item);
        }
    }
    return new kbWizardPageComboBox(this, ModelStep, previous, &m_Master, _("Select Master"),
                                    m_MasterNames, wxString(), false);
}

kbWizardPage* tsNetworkItemWizard::CreateMacroPage(kbWizardPage* previous)
{
    wxArrayString names;
    // A model that is not a tsVEKNode leaves the list empty, and the choice then falls back to 0.
    if (auto* node = dynamic_cast<tsVEKNode*>(m_CurrentModel))
    {
        tsNodeModelKit::GetPortPresetNames(node->Ports().PresetMask(), names);
    }
    // A choice kept from a model with more presets is not one of this model's.
    if (m_PresetChoice < 0 || static_cast<std::size_t>(m_PresetChoice) >= names.size())
    {
        m_PresetChoice = 0;
    }
    // Translation affects the display alone; what is kept is the row, so the order of the presets
    // carries the meaning.
    return new kbWizardPageRadio(this, FirstUniverseStep, previous, &m_PresetChoice, _("Macro"),
                                 Translated(names), wxString());
}

kbWizardPage* tsNetworkItemWizard::CreateSlaveMacroPage(kbWizardPage* previous)
{
    wxArrayString names;
    {
        // The current model is the switch, whose slave units have presets of their own. A
        // temporary unit supplies the mask and is gone at the end of the block; the names stay.
        const tsVEKNodeAmbryZel unit;
        tsNodeModelKit::GetPortPresetNames(unit.Ports().PresetMask(), names);
    }
    // The same limit as in CreateMacroPage, since both pages share m_PresetChoice.
    if (m_PresetChoice < 0 || static_cast<std::size_t>(m_PresetChoice) >= names.size())
    {
        m_PresetChoice = 0;
    }
    return new kbWizardPageRadio(this, FirstUniverseStep, previous, &m_PresetChoice, _("Macro"),
                                 Translated(names), wxString());
}
