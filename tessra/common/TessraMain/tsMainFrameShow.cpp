// The main window's part in the show's settings and layouts: the settings dialog's services
// and the Update Layout commands.
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsPathSettingsStore.h"
#include "TessraMain/tsLayout.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsSettingsDialog.h"

void tsMainFrame::InstallSettingsServices()
{
    m_SettingsDialog->SetCurrentLayoutWriter([this](wxXmlNode* element)
                                             { SaveCurrentLayoutToXml(element, m_Aui); });
    // The library's location check, the file exchange and the profile save change paths in
    // gSettings; the dialog takes them over so that its next store keeps them.
    tsPathSettingsStore::Install(
        [this]
        {
            if (m_SettingsDialog != nullptr)
            {
                m_SettingsDialog->StorePathSettings();
            }
        });
}

void tsMainFrame::ReleaseSettingsServices()
{
    tsPathSettingsStore::Install({});
    if (m_SettingsDialog != nullptr)
    {
        m_SettingsDialog->SetCurrentLayoutWriter({});
    }
}

void tsMainFrame::OnUpdateLayout(wxCommandEvent& event)
{
    UpdateLayoutsWithShortcut(m_Show->Pool(), event.GetId() - 6078);
}
