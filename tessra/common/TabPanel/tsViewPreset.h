#pragma once
// One stored view of a plan view: a name (empty = free slot), the filter text, the view centre
// and the zoom. A plan view and its tab description keep ten of them. Plain value.
#include <wx/string.h>

struct tsViewPreset
{
    static constexpr int Count = 10;

    wxString m_Name;
    wxString m_Filter;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Zoom = 1.0f;

    bool IsFree() const { return m_Name.empty(); }
    bool operator==(const tsViewPreset& other) const = default;
};
