#pragma once
// The "Add Network Item" wizard: brand, model, the model's own sub-page (master switch of an
// Ambry node, slave units of an Aster or Bryn switch), Node ID or IP address, how many items,
// the port preset ("Macro"), the first universe and the name. The pages only collect choices
// and keep one device object of the chosen model (the current model) up to date; CreateItems
// turns the choices into items. In replace mode the chain ends after the model's page (or its
// sub-page) and the caller takes the current model as the replacement device.
//
// The wizard owns its current model until CreateItems or TakeCurrentModel hands it over; what
// it still holds when it is destroyed (a cancelled run) goes with it. GUI thread only; reads
// the pool without locking it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "Wizard/kbWizard.h"

class kbPool;
class tsNetworkItem;
class kbWizardPage;

class tsNetworkItemWizard : public kbWizard
{
public:
    // The page factory's steps.
    static constexpr int BrandPage = 6000;
    static constexpr int MakerModelPage = 6001;
    static constexpr int NrkModelPage = 6002;
    static constexpr int TarnBeamModelPage = 6003;
    static constexpr int ModelStep = 6004;
    static constexpr int CountPage = 6005;
    static constexpr int MacroStep = 6006;
    static constexpr int FirstUniverseStep = 6007;
    static constexpr int NameStep = 6008;
    static constexpr int AfterIpAddressStep = 6009;
    /// No page follows.
    static constexpr int EndOfPages = 6011;

    // Model choices of the maker's list with behaviour of their own.
    static constexpr int ModelAmbry = 8;  ///< 8-port gigabit node: may hang off a switch
    static constexpr int ModelAster = 14; ///< 10-port gigabit switch with slave units
    static constexpr int ModelBryn = 16;  ///< 18-port gigabit switch with slave units
    static constexpr int ModelPim = 17;   ///< 8-port switch with a control VLAN
    static constexpr int MakerModelCount = 22;
    static constexpr int MaxSlaveUnits = 15;
    static constexpr int MaxItemCount = 100;
    static constexpr int MaxNodeId = 65535;

    static constexpr const char* StandAlone = "Stand Alone";

    /// pool: the show's, where IDs, universes, switches and VLANs are looked up (not owned;
    /// null: nothing is found).
    tsNetworkItemWizard(wxWindow* parent, bool replaceMode, kbPool* pool = nullptr);
    ~tsNetworkItemWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;
    /// Why the first Node ID and the count run past the last Node ID, the range included;
    /// empty when they fit (or the model has no Node ID). Leaving the count page shows it.
    wxString RangeProblem() const;

    /// Replaces the current model by a new object of the chosen model (the brand's offset
    /// added); none for a hidden placeholder or a number past the lists. With setName the
    /// name is derived from the type; with deletePrevious the object held before goes.
    tsNetworkItem* CreateModel(int modelChoice, bool setName, bool deletePrevious);
    /// The largest ID among the pool's network items plus 1; 1 when there are none.
    unsigned GetNextNetworkItemId() const;
    /// The three brand names in brand-number order.
    static void GetNodeBrandNames(wxArrayString& names);
    /// The maker's model list (placeholders "_dummy_" at 12, 13, 18, 19).
    static wxArrayString MakerModelNames();
    /// Models that keep the device ID hidden get the IP Address page and no ID.
    static bool IsDeviceIdHidden(const tsNetworkItem& item);
    /// The model choice a DefaultNodeChoice setting starts on.
    static int InitialModelChoice(int defaultNodeChoice);

    kbWizardPage* CreateMasterPage(kbWizardPage* previous);
    kbWizardPage* CreateMacroPage(kbWizardPage* previous);
    kbWizardPage* CreateSlaveMacroPage(kbWizardPage* previous);

    /// Item index (0 first) of an add run that ended with OK: the new item, which the caller
    /// owns, or none once the run is done (or the node went into its master switch).
    tsNetworkItem* CreateItems(int index);

    /// The current model, handed over (replace mode); none when there is none.
    std::unique_ptr<tsNetworkItem> TakeCurrentModel();
    tsNetworkItem* GetCurrentModel() const { return m_CurrentModel; }
    bool IsReplaceMode() const { return m_ReplaceMode; }
    /// The brand number (0 maker, 1 NRK, 2 Tarn-Beam) of the brand choice.
    int GetBrand() const;
    /// True when the master text names a switch of the master list (not "Stand Alone"); a
    /// text of no entry counts as "Stand Alone".
    bool HasMasterSwitch() const;
    /// The universe number and type the first universe text stands for.
    void ResolveFirstUniverse(int& number, int& type) const;

    /// Runs an add wizard over parent; after OK the items CreateItems makes, in order.
    static std::vector<std::unique_ptr<tsNetworkItem>> RunAdd(wxWindow* parent, kbPool* pool);
    /// Runs a replace wizard with that title (empty: "Add Network Item"); after OK the new
    /// device object of the chosen model, else none.
    static std::unique_ptr<tsNetworkItem> RunReplace(wxWindow* parent, const wxString& title,
                                                     kbPool* pool);

    // The choices, as the pages leave them.
    std::int32_t m_BrandChoice = 0;
    std::int32_t m_ModelChoice = 0;
    std::int32_t m_PresetChoice = 0;
    std::int32_t m_SlaveUnitCount = 0;
    std::int32_t m_PreviousModelChoice = 0;
    std::int32_t m_ItemCount = 1;
    wxString m_FirstUniverse;
    wxString m_Master;
    wxString m_BaseName;
    std::vector<tsNetworkItem*> m_MasterObjects; ///< index-aligned with m_MasterNames
    wxArrayString m_MasterNames;
    std::vector<int> m_BrandMap;
    std::int32_t m_FirstId = 1;
    kbWizardPage* m_CountPage = nullptr; ///< the current count page (a child of the wizard)

private:
    kbPool* Pool() const;
    kbWizardPage* IdentityStep(kbWizardPage* previous);
    kbWizardPage* CountPageFor(kbWizardPage* previous);
    kbWizardPage* NamePage(kbWizardPage* previous);
    void DropCurrentModel();

    kbPool* m_Pool;
    bool m_ReplaceMode;
    bool m_SubPageBuilt = false;
    bool m_BaseNameTaken = false;
    tsNetworkItem* m_CurrentModel = nullptr;
    /// False once the current model was handed to a caller or a switch.
    bool m_OwnsCurrentModel = false;
};
