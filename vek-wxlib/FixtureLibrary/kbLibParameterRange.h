#pragma once
// One value range of a library parameter (a gobo slot, a strobe band). Owned by its
// parameter, which it points back to. User-interface thread.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "Object/kbObject.h"

class tsConfigFile;
class kbLibParameter;

class kbLibParameterRange : public kbObject
{
public:
    kbLibParameterRange() = default;
    /// Reads a "range" line: start, end, name, flags or value, name, flags.
    kbLibParameterRange(tsConfigFile& file, kbLibParameter* parameter);

    void CopyFrom(const kbLibParameterRange& other);
    /// For ranges built from a description rather than a line: owner, name and start.
    void Set(kbLibParameter* parameter, const wxString& name, int start);
    /// Sets the end once; a range that already has one keeps it.
    void SetEnd(int end);

    const wxString& GetName() const { return m_name; }
    int GetStart() const { return m_start; }
    int GetEnd() const { return m_end; }
    /// The middle of the range (truncated), the end for a one-value range, -1 when unset.
    int GetValue() const { return m_value; }
    bool IsCentre() const { return m_centre; }
    bool IsNoAuto() const { return m_noAuto; }
    kbLibParameter* GetParameter() const { return m_parameter; }
    void SetParameter(kbLibParameter* parameter) { m_parameter = parameter; }

private:
    void UpdateValue();

    wxString m_name;
    int m_start = -1;
    int m_end = -1;
    int m_value = -1;
    bool m_centre = false;
    bool m_noAuto = false;
    kbLibParameter* m_parameter = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibParameterRange);
};

using kbParameterRangeList = std::vector<std::unique_ptr<kbLibParameterRange>>;
