#pragma once
// One step of a library or test macro. Owned by its macro. User-interface thread.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "Object/kbObject.h"

class tsConfigFile;
class kbLibMacro;

class kbLibMacroStep : public kbObject
{
public:
    static constexpr int KindNone = 0;
    static constexpr int KindSet = 1;     ///< value, or ValueHighlight / ValueDefault
    static constexpr int KindDelay = 2;   ///< value is the duration in ms
    static constexpr int KindRelease = 3; ///< one parameter
    static constexpr int KindReleaseAll = 4;
    static constexpr int KindLoop = 5;

    static constexpr int ValueHighlight = -2;
    static constexpr int ValueDefault = -3;

    kbLibMacroStep() = default;
    /// A step built from another format (an import).
    kbLibMacroStep(int kind, int value, const wxString& parameterName, int number)
        : m_Kind(kind), m_Value(value), m_ParameterName(parameterName), m_Number(number)
    {
    }
    /// Reads a "step" line; number is the step's position in its macro.
    kbLibMacroStep(tsConfigFile& file, kbLibMacro* macro, int number);

    void CopyFrom(const kbLibMacroStep& other);

    int GetKind() const { return m_Kind; }
    int GetValue() const { return m_Value; }
    int GetFade() const { return m_Fade; } ///< ms
    const wxString& GetParameterName() const { return m_ParameterName; }
    int GetNumber() const { return m_Number; }
    kbLibMacro* GetMacro() const { return m_Macro; }
    void SetMacro(kbLibMacro* macro) { m_Macro = macro; }

private:
    int m_Kind = KindNone;
    int m_Value = 0;
    int m_Fade = 0;
    wxString m_ParameterName;
    int m_Number = 0;
    kbLibMacro* m_Macro = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibMacroStep);
};

using kbMacroStepList = std::vector<std::unique_ptr<kbLibMacroStep>>;
