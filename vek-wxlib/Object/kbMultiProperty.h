#pragma once
// Base of properties that hold several named sub-values under one name. A sub-value is
// addressed as "<name>.<sub-value name>" (FindProperty resolves it through MatchesName). Holds
// no values itself: each kind keeps its own array sized by the sub-value names.
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "Object/kbProperty.h"

/// A property's sub-value names, shared between properties that were given the same list (every
/// fixture of a type has the same patch parts) and copied when one of them changes its own.
class kbSubNames
{
public:
    kbSubNames() = default;
    kbSubNames(const wxArrayString& names) { *this = names; }
    kbSubNames& operator=(const wxArrayString& names)
    {
        m_Names = names.empty() ? nullptr : std::make_shared<wxArrayString>(names);
        return *this;
    }

    const wxArrayString& Get() const { return m_Names ? *m_Names : Empty(); }
    operator const wxArrayString&() const { return Get(); }
    size_t size() const { return m_Names ? m_Names->size() : 0; }
    bool empty() const { return size() == 0; }
    const wxString& operator[](size_t i) const { return (*m_Names)[i]; }
    wxArrayString::const_iterator begin() const { return Get().begin(); }
    wxArrayString::const_iterator end() const { return Get().end(); }
    int Index(const wxString& name) const { return Get().Index(name); }

    void Add(const wxString& name) { Own().Add(name); }
    void Clear() { m_Names.reset(); }
    void clear() { m_Names.reset(); }
    /// The list to change, no longer shared.
    wxArrayString& Own()
    {
        if (!m_Names)
        {
            m_Names = std::make_shared<wxArrayString>();
        }
        else if (m_Names.use_count() > 1)
        {
            m_Names = std::make_shared<wxArrayString>(*m_Names);
        }
        return *m_Names;
    }

private:
    static const wxArrayString& Empty()
    {
        static const wxArrayString none;
        return none;
    }

    std::shared_ptr<wxArrayString> m_Names;
};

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
    /// Copies the sub-values of a property of the same kind. Nothing here: a kind that does
    /// not copy its own values is left alone by an object copy, never copied through its text.
    void CopyFrom(const kbProperty* other) override { (void)other; }
    wxArrayString GetSubNames() const { return m_SubNames.Get(); }
    wxArrayString& GetSubNamesArray() { return m_SubNames.Own(); }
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
    kbSubNames m_SubNames;
};
