#pragma once
// The XML patch import: a dialog that shows an XML patch file of any structure as a tree and
// learns, per fixture field, the attribute locations that hold it, kept in an adjustment file
// of type "xml"; and the run that finds the element standing for one fixture, reads one record
// per such element and makes the fixtures. The wizard uses it shown (to teach) or hidden (to
// run once); the window, its tree and its controls are made when first shown (or asked for),
// so a hidden run makes none. User-interface thread only.
#include <array>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/treebase.h>
#include <wx/weakref.h>

#include "Dialog/tsBaseDialog.h"
#include "ImportFile/tsAdjustmentFile.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsXmlPatchTree.h"

class kbLibFixture;
class kbPool;
class tsUniverse;
class wxCommandEvent;
class wxStaticText;
class wxTreeCtrl;

/// The fields of an XML record, in the order of the adjustment file's sections.
enum class tsXmlField : int
{
    Id,
    Manufacturer,
    Type,
    Mode,
    Universe,
    Address,
    Name,
    Location,
    Info,
};
/// The fields that have a Learn button (all but Info).
inline constexpr int kXmlLearnCount = 8;

/// One fixture element's values, in field order.
struct tsImportXMLFixture
{
    std::array<wxString, kXmlFieldCount> values;
    const wxString& Get(tsXmlField f) const { return values[static_cast<size_t>(f)]; }
    wxString& Get(tsXmlField f) { return values[static_cast<size_t>(f)]; }
};
using tsImportXMLFixtureList = std::vector<tsImportXMLFixture>;

class tsImportXML : public tsBaseDialog
{
public:
    static constexpr int FirstLearnId = 6000; ///< ID; the fields follow up to 6007
    static constexpr int ResetId = 6009;

    tsImportXML(wxWindow* parent, const wxString& patchPath, const wxString& adjustmentPath);
    ~tsImportXML() override;

    /// Makes the window and its controls first.
    bool Show(bool show = true) override;
    int ShowModal() override;

    void LoadPatchFile(const wxString& path);
    void LoadAdjustmentFile(const wxString& path);
    /// Writes the adjustment file (asking for a path when there is none); the path written,
    /// or empty.
    wxString SaveAdjustmentFile();

    /// The attribute location of a tree item.
    wxString GetItemLocation(const wxTreeItemId& item) const;
    /// The items become the field's locations (in the order given); false, with a message
    /// and nothing changed, when one of them has child items.
    bool Learn(tsXmlField field, const std::vector<wxTreeItemId>& items);
    void ResetLocations();

    /// The import run into pool; nothing happens after a refusal of the learnt locations.
    tsImportReport RunImport(kbPool& pool);

    // The run's steps.
    bool PrepareLocations();
    int GetLocationLevelDifference() const;
    bool IsFixtureElementName(const wxString& step) const;
    void CollectFixtures();
    void FillFixture(int node, tsImportXMLFixture& record);
    wxString GetFieldValue(int node, tsXmlField field) const;

    const std::vector<wxString>& GetLocations(tsXmlField field) const
    {
        return m_Adjust.locations[static_cast<size_t>(field)];
    }
    /// What a field's status line says (empty for a field without one).
    wxString GetStatus(tsXmlField field) const;
    static wxString UnknownStatus(tsXmlField field);
    /// The controls, made now when they were not yet.
    wxStaticText* GetStatusText(tsXmlField field);
    wxTreeCtrl* GetTree();
    bool HasControls() const { return m_Tree != nullptr; }
    const tsXmlPatchTree& GetModel() const { return m_Model; }
    /// The tree item that shows a node of the model (the tree made now when it was not yet).
    wxTreeItemId ItemOf(int node);
    const tsImportXMLFixtureList& GetRecords() const { return m_Records; }
    const wxString& GetFixtureElementName() const { return m_FixtureElementName; }
    int GetFixtureElementDepth() const { return m_FixtureElementDepth; }
    const wxString& GetLocationPrefix() const { return m_LocationPrefix; }
    const wxString& GetAdjustmentPath() const { return m_AdjustmentPath; }
    const tsAdjustment& GetAdjustment() const { return m_Adjust; }
    const wxArrayString& GetFixtureKeys() const { return m_FixtureKeys; }
    const wxArrayString& GetUniverseKeys() const { return m_UniverseKeys; }

private:
    void OnLearn(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    /// The window and its controls, filled from the members; once.
    void MakeControls();
    void UpdateStatusText(tsXmlField field);
    void FillTree();
    void VisitItem(int node, int depth);
    kbLibFixture* FindLibraryFixture(const tsImportXMLFixture& record);
    tsUniverse* FindUniverse(const tsImportXMLFixture& record) const;

    wxWeakRef<wxWindow> m_Parent;
    wxString m_PatchPath;
    wxString m_AdjustmentPath;
    wxString m_FixtureElementName;
    wxString m_LocationPrefix;
    int m_FixtureElementDepth = -1;
    int m_LevelDifference = 0;
    tsAdjustment m_Adjust;
    /// The learnt locations cut below the fixture element; each step list with whether the
    /// location began with the prefix (one that did not reads as empty).
    std::array<std::vector<std::pair<wxArrayString, bool>>, kXmlFieldCount> m_Cut;
    tsXmlPatchTree m_Model;
    std::vector<wxTreeItemId> m_Items;
    tsImportXMLFixtureList m_Records;

    wxTreeCtrl* m_Tree = nullptr;
    std::array<wxStaticText*, kXmlLearnCount> m_Status{};

    wxArrayString m_FixtureKeys;
    wxArrayString m_FixtureTargets;
    std::unordered_map<std::wstring, size_t> m_FixtureIndex;
    std::unordered_map<std::wstring, kbLibFixture*> m_LibraryAnswers;
    wxArrayString m_UniverseKeys;
    wxArrayString m_UniverseTargets;
    /// The run's universe of each key (ResolveUniverseTargets), once the pickers are done.
    std::vector<tsUniverse*> m_KeyUniverses;
    std::unordered_map<std::wstring, size_t> m_UniverseIndex;

    wxDECLARE_EVENT_TABLE();
};
