#pragma once
// The web remote's handle on one fixture: the remote's fixture interface answered by a
// tsFixture (not owned, which must outlive the request that made the handle). Log lines go to
// the logger the program hands in, with the fixture as sender. User-interface thread only.
#include <functional>

#include <wx/string.h>

#include "Control/tsWebRemoteModel.h"

class kbObjectWithProperties;
class tsFixture;

class tsFixtureWebRemote final : public tsWebRemoteFixture
{
public:
    using Logger = std::function<void(const wxString& text, const kbObjectWithProperties* sender)>;

    tsFixtureWebRemote(tsFixture& fixture, Logger logger);

    void AddLogMessage(const std::string& text) override;
    std::vector<std::string> GetMacroNames() const override;
    std::string GetNote() const override;
    void SetNote(const std::string& note) override;
    void RunMacro(const std::string& name, int delayMs, int layer) override;
    void StartTest(int index, int speed, bool inverted) override;
    void StopTest() override;
    void TogglePause() override;
    void ApplyLayerAction(int action, int parameter, int layerMask, int fadeMs) override;
    void LockAtCurrentValues() override;
    void UpdateStatus() override;

    tsFixture& GetFixture() const { return m_Fixture; }

private:
    tsFixture& m_Fixture;
    Logger m_Logger;
};
