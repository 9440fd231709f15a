#pragma once
// Selects the objects of a list that match a filter text: "," joins groups that must all hold,
// "+" joins alternatives inside a group (at most ten), a condition is NAME==VALUE, NAME!=VALUE,
// NAME=VALUE (contains, any case), NAME<VALUE, NAME>VALUE (numeric) or a bare VALUE (searched
// in every column); "\" before any of , + = ! < > \ makes it part of the text. Columns let
// users name a property by its list heading. Not owned by a thread; one filtering at a time.
#include <array>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

struct kbFilterCondition
{
    enum Operator
    {
        Contains = 0,
        Equals = 1,
        Differs = 2,
        LessThan = 3,
        GreaterThan = 4,
    };
    wxString m_Value;
    wxString m_Name;
    int m_Operator = Contains;
};

class kbPoolFilter
{
public:
    static constexpr int kMaxConditions = 10;

    /// source is not owned and may be null.
    explicit kbPoolFilter(const kbObjectWithPropertiesPool* source);
    ~kbPoolFilter();
    kbPoolFilter(const kbPoolFilter&) = delete;
    kbPoolFilter& operator=(const kbPoolFilter&) = delete;

    void AddColumn(const wxString& heading, const wxString& propertyName);
    void RemoveColumn(const wxString& heading, const wxString& propertyName);
    const wxArrayString& GetColumnNames() const { return m_ColumnNames; }
    const wxArrayString& GetColumnHeadings() const { return m_ColumnHeadings; }

    /// Appends the source's objects to list, then drops from list what fails the filter.
    void FilterInto(kbObjectWithPropertiesPool& list, const wxString& filter);
    /// Appends the objects of [begin, end) that pass the filter to list, in order (list's
    /// own objects stay as they are): a long source filtered a block at a time.
    void FilterRange(kbObjectWithPropertiesPool& list, const wxString& filter,
                     kbObjectWithProperties* const* begin, kbObjectWithProperties* const* end);
    /// The result stays valid until the next call.
    const kbObjectWithPropertiesPool& GetObjects(const wxString& filter);
    kbObjectWithProperties* GetFirstObject(const wxString& filter);

    /// True when object passes every group of filter.
    bool Matches(kbObjectWithProperties* object, const wxString& filter);

    static wxArrayString Split(const wxString& text, wxUniChar separator);
    int Parse(const wxString& group);
    const kbFilterCondition& GetCondition(int i) const
    {
        return m_Conditions[static_cast<size_t>(i)];
    }

private:
    bool MatchesGroup(kbObjectWithProperties* object) const;
    wxString ObjectText(kbObjectWithProperties* object, const wxString& name) const;

    const kbObjectWithPropertiesPool* m_Source;
    kbObjectWithPropertiesPool m_Result;
    int m_ConditionCount = 0;
    wxArrayString m_ColumnNames;
    wxArrayString m_ColumnHeadings;
    std::array<kbFilterCondition, kMaxConditions> m_Conditions;
};
