#pragma once
// The "Preferences" window: built hidden at start-up, which loads every setting into
// gSettings; closing it stores every setting. Owned by the main window as a child top-level
// window. User-interface thread only.
#include <memory>

#include "Dialog/tsBaseDialog.h"
#include "Settings/tsInterfaceChoice.h"

class wxConfigBase;

namespace platform
{
class SecretStore;
}

class tsSettingsDialog : public tsBaseDialog
{
public:
    tsSettingsDialog(wxWindow* parent, const wxString& title, wxConfigBase* store);
    ~tsSettingsDialog() override;

    bool Show(bool show = true) override;

    /// Re-reads the adapters and rebuilds the broadcast list; true when anything changed.
    bool ApplyNetworkSettings();
    /// Stores every page (what closing the window does).
    void StoreAll();

    tsInterfaceChoice& GetInterfaceChoice() { return m_interfaces; }

private:
    void OnClose(wxCloseEvent& event);
    int InterfaceSelection() const;

    wxConfigBase* m_store;
    std::unique_ptr<platform::SecretStore> m_secrets;
    tsInterfaceChoice m_interfaces;
};
