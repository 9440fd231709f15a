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

    const wxString& GetName() const { return m_Name; }
    int GetStart() const { return m_Start; }
    int GetEnd() const { return m_End; }
    /// The middle of the range (truncated), the end for a one-value range, -1 when unset.
    int GetValue() const { return m_Value; }
    bool IsCentre() const { return m_Centre; }
    bool IsNoAuto() const { return m_NoAuto; }
    kbLibParameter* GetParameter() const { return m_Parameter; }
    void SetParameter(kbLibParameter* parameter) { m_Parameter = parameter; }

private:
    void UpdateValue();

    wxString m_Name;
    int m_Start = -1;
    int m_End = -1;
    int m_Value = -1;
    bool m_Centre = false;
    bool m_NoAuto = false;
    kbLibParameter* m_Parameter = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibParameterRange);
};

using kbParameterRangeList = std::vector<std::unique_ptr<kbLibParameterRange>>;
