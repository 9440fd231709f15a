#pragma once
// A fixture's "Patch": one tsPatchProperty per patch part of its library type (owned), with the
// parts' names and channel counts. Answers where a part starts, how large it is and which parts
// lie in a universe, applies a comma-separated patch text to all parts, and carries the parts
// into the grid, the show file ("Patch_Information" > "Patch" > one element per part) and undo
// copies. Its owner is the fixture. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "TessraObjects/Patch/tsPatchProperty.h"
#include "Object/kbMultiProperty.h"

class tsDmxOverrideTarget;

using tsPatchPropertyList = std::vector<std::unique_ptr<tsPatchProperty>>;

class tsMultiPatchProperty : public kbMultiProperty
{
public:
    /// More parts or channels than a universe holds never come from a library.
    static constexpr int kMaxParts = 512;
    static constexpr int kMaxPartSize = 512;

    tsMultiPatchProperty();
    /// Made with SetParts at once.
    tsMultiPatchProperty(kbObjectWithProperties* owner, const wxArrayString& names,
                         const std::vector<int>& sizes, std::uint32_t flags);
    ~tsMultiPatchProperty() override;

    /// Deletes the parts and makes new unpatched ones; a single name becomes "All". Sizes are
    /// padded with 1 up to the names and held within 0-512; at most kMaxParts parts.
    void SetParts(kbObjectWithProperties* owner, const wxArrayString& names,
                  const std::vector<int>& sizes, std::uint32_t flags);
    /// Piece k of the text goes to part k; stops with false at the first refusal (earlier parts
    /// keep their new patch). Fewer pieces leave the remaining parts alone. Typed: as the
    /// parts' SetPatchText.
    bool SetPatchTexts(const wxString& text, tsMultiPatchProperty* preceding,
                       wxPGProperty* parentCell = nullptr, bool typed = false);
    /// Patches part index to the universe at the address text ("Address" or "Address/Align"),
    /// as the text "<universe>.<address>" would, with the universe itself in place of its
    /// name: a name may hold the separators. False when the part is missing or the address is
    /// refused (the part stays in the universe).
    bool PatchPartToUniverse(int index, const tsDmxOverrideTarget& universe,
                             const wxString& address);

    /// The part whose index is i, or none.
    tsPatchProperty* GetPart(int index) const;
    /// -2 past the parts, -1 when the part has no address.
    int GetPartAddress(int index) const;
    /// -1 past the size list.
    int GetPartSize(int index) const;
    int GetTotalSize() const;
    wxString GetPartName(int index) const;
    /// The universe the part's universe fields name, whatever its mode; none when missing.
    tsDmxOverrideTarget* GetPartUniverse(int index) const;
    /// GetPartUniverse and GetPartAddress (into address) with one search for the part.
    tsDmxOverrideTarget* GetPartUniverseAndAddress(int index, int& address) const;
    std::vector<int> GetPartSizesInUniverse(const tsDmxOverrideTarget* universe) const;
    std::vector<int> GetPartsInUniverse(const tsDmxOverrideTarget* universe) const;
    int GetPartCount() const { return static_cast<int>(m_Parts.size()); }
    const tsPatchPropertyList& GetParts() const { return m_Parts; }

    /// One past the last channel that any other fixture of the pool uses in the universe;
    /// 1 for an empty universe, -1 when that would pass 512.
    static int GetNextFreeAddress(const tsDmxOverrideTarget* universe,
                                  const kbObjectWithProperties* fixture);
    /// The multi-patch property of an object, or none.
    static tsMultiPatchProperty* Of(const kbObjectWithProperties* object);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* categoryElement) override;
    bool ReadXmlAttribute(wxXmlNode* categoryElement) override;
    kbValueCopy* GetValueCopy() override;
    /// Changes no universe membership.
    void SetValueFromCopy(const kbValueCopy* copy) override;
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    wxVariant GetVariant() const override { return wxVariant(GetValueText()); }
    void CopyFrom(const kbProperty* other) override;
    void CopyValueFrom(const tsMultiPatchProperty& other);

private:
    void UpdateSubNames();
    /// The grid shows the owner's new patch values, when it shows the owner.
    void RefreshShownOwner();
    tsPatchProperty* FindByName(int index) const;

    std::vector<int> m_PartSizes;
    kbSubNames m_PartNames; ///< shared by the fixtures of one type
    tsPatchPropertyList m_Parts;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsMultiPatchProperty);
};
