#include "TessraMain/tsSettingsDialog.h"

#include <wx/config.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/tsScaleFactor.h"
#include "Settings/tsDefaultPaths.h"
#include "Settings/tsSettings.h"
#include "platform/SecretStore.h"

tsSettingsDialog::tsSettingsDialog(wxWindow* parent, const wxString& title, wxConfigBase* store)
    : tsBaseDialog(parent, wxID_ANY, title, wxDefaultPosition,
                   wxSize(static_cast<int>(600 * gScaleFactor), static_cast<int>(450 * gScaleFactor))),
      m_store(store), m_secrets(std::make_unique<platform::SecretStore>(tsSettings::ApplicationName))
{
    if (m_store != nullptr)
    {
        gSettings.Load(*m_store, *m_secrets, tsDefaultPaths());
    }
    else
    {
        gSettings.SetDefaults();
    }
    m_interfaces.ApplyNetworkSettings(InterfaceSelection());

    // TODO: the seven pages of controls; until they exist the values are kept as loaded.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_Panel, wxID_ANY,
                                _("Changes only have effect after restarting Tessra")),
               0, wxALL, 5);
    m_Panel->SetSizer(sizer);
    FitDialog();
    SetSize(static_cast<int>(600 * gScaleFactor), static_cast<int>(500 * gScaleFactor));
    Centre(wxBOTH);
    Bind(wxEVT_CLOSE_WINDOW, &tsSettingsDialog::OnClose, this);
}

tsSettingsDialog::~tsSettingsDialog() = default;

int tsSettingsDialog::InterfaceSelection() const
{
    return m_interfaces.SelectionForSetting(gSettings.NetworkInterface);
}

bool tsSettingsDialog::ApplyNetworkSettings()
{
    return m_interfaces.ApplyNetworkSettings(InterfaceSelection());
}

bool tsSettingsDialog::Show(bool show)
{
    Raise();
    return tsBaseDialog::Show(show);
}

void tsSettingsDialog::StoreAll()
{
    if (m_store == nullptr)
    {
        return;
    }
    gSettings.Save(*m_store, *m_secrets);
    m_interfaces.SaveNetworkSettings(InterfaceSelection(), gSettings, *m_store);
    m_store->Flush();
}

void tsSettingsDialog::OnClose(wxCloseEvent& event)
{
    StoreAll();
    // The dialog lives as long as the main window: closing only hides it.
    if (event.CanVeto())
    {
        event.Veto();
        Show(false);
        return;
    }
    event.Skip();
}
