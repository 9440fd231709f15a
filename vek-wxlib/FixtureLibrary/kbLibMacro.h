#pragma once
// A named sequence of steps of a library fixture, or a test macro of the library. Owns
// its steps. Shared by its fixture (or library) and by whoever runs it, so a refresh of
// the library never frees a macro that is still running. User-interface thread.
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "FixtureLibrary/kbLibMacroStep.h"
#include "Object/kbObject.h"

class tsConfigFile;
class kbLibFixture;

class kbLibMacro : public kbObject
{
public:
    kbLibMacro() = default;
    /// Reads a "macro" line: item 0 is the name.
    explicit kbLibMacro(tsConfigFile& file);
    kbLibMacro(tsConfigFile& file, kbLibFixture* fixture);

    /// Appends a step read from the current "step" line.
    void AddStep(tsConfigFile& file);
    /// Appends a step built elsewhere (an import), taking ownership.
    void AddStep(std::unique_ptr<kbLibMacroStep> step);
    /// None at or beyond the step count.
    kbLibMacroStep* GetStep(int position) const;
    int GetStepCount() const { return static_cast<int>(m_Steps.size()); }
    const kbMacroStepList& GetSteps() const { return m_Steps; }
    void CopyFrom(const kbLibMacro& other);

    const wxString& GetName() const { return m_Name; }
    void SetName(const wxString& name) { m_Name = name; }

private:
    wxString m_Name;
    kbMacroStepList m_Steps;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibMacro);
};

using kbMacroList = std::vector<std::shared_ptr<kbLibMacro>>;
