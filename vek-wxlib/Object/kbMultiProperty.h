#pragma once
// Base of properties that hold several named sub-values under one name. A sub-value is
// addressed as "<name>.<sub-value name>" (FindProperty resolves it through MatchesName). Holds
// no values itself: each kind keeps its own array sized by the sub-value names.
#include <vector>

#include <wx/arrstr.h>

#include "Object/kbProperty.h"

class kbMultiProperty : public kbProperty
{
public:
    explicit kbMultiProperty(kbObjectWithProperties* owner = nullptr) : kbProperty(owner)
    {
        m_IsMulti = true;
    }

    wxPGProperty* GetPGPropertyById(int id) override;
    bool IsMultiValue() const override { return m_SubIds.size() >= 2; }
    bool HasId(int id) const override;

    bool MatchesName(const wxString& name) const override;
    virtual wxString GetSubValueText(int index) const;
    wxArrayString GetSubNames() const { return m_SubNames; }
    wxArrayString& GetSubNamesArray() { return m_SubNames; }
    virtual void SetIdArrays(const std::vector<int>& ids, const std::vector<int>& indexes);
    virtual void AddId(int id, int index);
    wxString GetSubName(int index) const { return m_SubNames[static_cast<size_t>(index)]; }
    int GetSubCount() const { return static_cast<int>(m_SubNames.size()); }

protected:
    /// The first count sub-value texts of "x=1, y=2" or "1, 2", names dropped and trimmed; "*"
    /// stands for a sub-value to keep.
    static wxArrayString SplitSubValueTexts(const wxString& text, size_t count);
    /// The child element that holds the sub-values: found by its own name, never just the
    /// first child, so several multi-value properties can share one category.
    wxXmlNode* FindOwnElement(wxXmlNode* element) const;
    wxString GetElementName() const { return MakeXmlName(GetLabel()); }

    std::vector<int> m_SubIndexes;
    std::vector<int> m_SubIds;
    wxArrayString m_SubNames;
};
