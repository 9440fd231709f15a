#pragma once
// The "Preferences" window: built hidden at start-up, which loads every setting into
// gSettings; closing it stores every setting. Owned by the main window as a child top-level
// window. User-interface thread only.
#include <functional>
#include <memory>
#include <vector>

#include "Dialog/tsBaseDialog.h"
#include "Settings/tsInterfaceChoice.h"

class wxBitmapButton;
class wxBookCtrlBase;
class wxBoxSizer;
class wxConfigBase;
class wxListbook;
class wxPanel;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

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

    tsInterfaceChoice& GetInterfaceChoice() { return m_Interfaces; }

    /// Sets the companion line from a host-order address, 0 when none is connected.
    void UpdateCompanionStatus(std::uint32_t companionAddress = 0);

    wxListbook* GetBook() const { return m_Book; }

private:
    wxWindow* CreateUniversePage(wxBookCtrlBase* book);
    wxWindow* CreateNodePage(wxBookCtrlBase* book);
    wxWindow* CreatePathsPage(wxBookCtrlBase* book);
    wxWindow* CreateLogPage(wxBookCtrlBase* book);
    wxWindow* CreateNetworkPage(wxBookCtrlBase* book);
    wxWindow* CreatePlanViewPage(wxBookCtrlBase* book);
    wxWindow* CreateFixturePage(wxBookCtrlBase* book);
    wxPanel* NewPage(wxBookCtrlBase* book);
    void AddPathRow(wxWindow* page, wxBoxSizer* sizer, const wxString& title, wxString& value,
                    int buttonId, const wxString& message, const wxString& filter, bool folder);
    wxBitmapButton* AddSwatchRow(wxWindow* page, wxBoxSizer* sizer, int swatchId,
                                 const wxString& label, int defaultId, wxString& value,
                                 const wxColour& defaultColour);
    void BuildInterfaceRadio();
    void OnClose(wxCloseEvent& event);
    int InterfaceSelection() const;

    wxListbook* m_Book = nullptr;
    wxPanel* m_NetworkPage = nullptr;
    wxBoxSizer* m_NetworkSizer = nullptr;
    wxRadioBox* m_InterfaceRadio = nullptr;
    wxTextCtrl* m_Password = nullptr;
    wxStaticText* m_CompanionStatus = nullptr;
    /// Copy each control's value into gSettings; run in page order before storing.
    std::vector<std::function<void()>> m_Savers;

    wxConfigBase* m_Store;
    std::unique_ptr<platform::SecretStore> m_Secrets;
    tsInterfaceChoice m_Interfaces;
};
