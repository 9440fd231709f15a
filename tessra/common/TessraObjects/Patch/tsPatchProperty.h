#pragma once
// The patch of one part of a fixture: unpatched, a start address in a universe, or a start
// address on a port of one of the maker's nodes. Owned by the fixture's multi-patch property
// (not in the fixture's property list); its owner is the fixture, which it moves between the
// fixture lists of universes when its universe changes. Reads and writes the patch texts
// ("s1.10", "20.B.1", "-", with "/align" in chained runs) and the part's XML element.
// User-interface thread only.
#include <cstdint>

#include "Object/kbMultiProperty.h"

class tsMultiPatchProperty;
class wxPGProperty;
class wxPGChoices;

/// Undo record of one part: every field.
struct tsPatchValueCopy
{
    int mode = -1;
    int universe = -1;
    int universeType = 0;
    int nodeId = -1;
    int port = -1;
    int address = -1;
    int size = 0;
    wxString name;
    int index = 0;
};

class tsPatchProperty : public kbMultiProperty
{
public:
    static constexpr int Unpatched = -1;
    static constexpr int PatchToUniverse = 0;
    static constexpr int PatchToNode = 1;

    /// Sub-value indexes of SetSubValue.
    enum SubValue
    {
        SubPatchMode = 0,
        SubUniverse = 1,
        SubNodeId = 2,
        SubPort = 3,
        SubAddress = 4,
        SubUniverseType = 5,
    };

    tsPatchProperty();
    tsPatchProperty(kbObjectWithProperties* owner, const wxString& label, int size,
                    std::uint32_t flags);
    /// A part labelled as like (an unpatched part of another fixture), sharing its texts.
    tsPatchProperty(kbObjectWithProperties* owner, const tsPatchProperty& like, int size,
                    std::uint32_t flags);

    /// A patch text; preceding is the multi-patch property of the fixture before this one in
    /// a run (chained addresses) or none. False when refused; changes made before the refusing
    /// step stay. A typed text whose universe does not read is refused too (a file's or an
    /// import's keeps the universe it had).
    bool SetPatchText(const wxString& text, tsMultiPatchProperty* preceding,
                      wxPGProperty* cell = nullptr, bool typed = false);
    /// "Address" or "Address/Align".
    bool SetAddressText(const wxString& text, tsMultiPatchProperty* preceding);
    /// Stores the universe, then moves the owner out of the old universe into the new one.
    void SetUniverse(int number, int type);
    /// False (universe unchanged) when the text does not read.
    bool SetUniverseText(const wxString& text);

    void CopyValueFrom(const tsPatchProperty& other);
    void SetSubValue(const wxVariant& value, int index);
    tsPatchValueCopy CreateValueCopy() const;
    /// Changes no universe membership.
    void RestoreValueCopy(const tsPatchValueCopy& copy);
    /// Restores the copy and moves the owner back into the universe it names (a refused
    /// text keeps the patch it found).
    void TakeBack(const tsPatchValueCopy& copy);

    /// The short text ("Stage.12", "20.B.1", "-").
    wxString GetDisplayText() const override;
    /// The long text ("Stage.12", "Node Id 20 Port B.1", "Unpatched").
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    void SaveToXml(wxXmlNode* parent) override;
    /// Reads the part's own element; joins the universe it names whatever the mode.
    bool ReadXmlAttribute(wxXmlNode* element) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    wxVariant GetVariant() const override { return wxVariant(GetValueText()); }
    void CopyFrom(const kbProperty* other) override;

    // Grid: a text cell per part under the multi-patch property's cell, with the sub-cells
    // "Patch Mode", "Universe", "Node ID", "Port" and "Address"; only those that apply to the
    // patch mode are shown. Cell values are written programmatically (no change events).
    void AddGridCells(wxPGProperty* parent);
    /// On the part cell: shows the sub-cells of the mode and writes the long text and mode.
    void RefreshGridCells(wxPGProperty* cell);
    /// An edit of the part cell (a patch text) or of one of its sub-cells.
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    /// Sets the cells whose value differs from this part to unspecified (multi-object grids).
    void UpdatePGProperty(wxPGProperty* cell) override;
    /// "- None" for number -1, the choice label of the universe, else its universe text.
    void ShowUniverseInCell(wxPGProperty* cell, int number, int type) const;
    /// Empty for -1, the node's choice label, else the ID.
    void ShowNodeInCell(wxPGProperty* cell) const;
    /// The Address sub-cell of the part cell: the address, empty for -1.
    void ShowAddressInCell(wxPGProperty* partCell) const;
    /// An empty choice (-1), then the ports of every maker's node with the part's node ID.
    wxPGChoices GetPortChoices() const;
    /// The sub-cell of a part cell by its name, or none.
    static wxPGProperty* SubCell(wxPGProperty* partCell, const wxString& name);

    int m_Mode = Unpatched;
    int m_Universe = -1;
    int m_UniverseType = 0;
    int m_NodeId = -1;
    int m_Port = -1;
    int m_Address = -1;
    int m_Size = 0;
    wxString m_PartName;
    int m_Index = 0;

private:
    wxString AddressText() const;
    wxString UniverseText() const;
    wxString UniverseCellText(int number, int type) const;
    wxString NodeCellText() const;
    wxString AddressCellText() const;
    bool SetPatchPieces(const wxArrayString& pieces, tsMultiPatchProperty* preceding, bool typed);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsPatchProperty);
};
