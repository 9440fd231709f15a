#pragma once
// The "Preferences" window: made hidden at start-up, which loads every setting into
// gSettings; its pages are made when it is first shown (or asked for), as they cost the start
// more than the rest of the main window. Closing it stores every setting: the pages' controls
// when they were made, else gSettings as it stands. Owned by the main window as a child top-level
// window. User-interface thread only.
#include <array>
#include <utility>
#include <functional>
#include <memory>
#include <vector>

#include "Dialog/tsBaseDialog.h"
#include "Settings/tsInterfaceChoice.h"
#include "platform/HookSlot.h"

class tsQRNoteManager;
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
class wxXmlNode;

namespace platform
{
class SecretStore;
}

class kbPool;

class tsSettingsDialog : public tsBaseDialog
{
public:
    /// pool: the open show's, whose maker's nodes stop RDM when it is switched off (null: none).
    tsSettingsDialog(wxWindow* parent, const wxString& title, wxConfigBase* store,
                     kbPool* pool = nullptr);
    ~tsSettingsDialog() override;

    bool Show(bool show = true) override;

    /// Re-reads the adapters and rebuilds the broadcast list; true when anything changed.
    bool ApplyNetworkSettings();
    /// Stores every page (what closing the window does), in the order Universe, Paths, Node,
    /// Log, Network, Plan View, Fixture. The Network page is left alone, in gSettings and in
    /// the store, while its interface choice names no entry.
    void StoreAll();
    /// Takes the library, custom library and RDM profile paths of gSettings into the Paths
    /// page's fields, then stores the whole Paths page. For parts that changed one of them.
    void StorePathSettings();
    /// Gives the fixture library the download addresses of gSettings.
    static void ApplyDownloadAddresses();
    /// Before a download while the window is shown: the Paths page as typed is stored and its
    /// addresses given to the downloads. False (and the refusal told) when a download field
    /// holds a value a download would refuse; true at once when the window is hidden.
    bool TakeTypedDownloadAddresses();
    /// The message for the first download field whose value a download would refuse (an
    /// address that is not https, a certificate file that is missing); empty when all do.
    wxString CheckDownloadFields() const;

    enum class FileKind
    {
        OpenFile,
        Folder,
        SaveFile,
    };
    /// The chosen path, empty when cancelled; the default shows the toolkit's dialogs.
    using FileChooser =
        std::function<wxString(const wxString& message, const wxString& filter, FileKind kind)>;
    void SetFileChooser(FileChooser chooser) { m_Chooser = std::move(chooser); }
    /// Writes the main window's present arrangement into an element ("Save Current").
    using LayoutWriter = std::function<void(wxXmlNode* element)>;
    void SetCurrentLayoutWriter(LayoutWriter writer) { m_LayoutWriter = std::move(writer); }
    /// "Save Current": asks for a file and writes the present arrangement as a default layout
    /// file, whose path the field takes; false when cancelled or not written.
    bool SaveCurrentLayout();

    tsInterfaceChoice& GetInterfaceChoice() { return m_Interfaces; }

    /// Sets the companion line from a host-order address, 0 when none is connected.
    void UpdateCompanionStatus(std::uint32_t companionAddress = 0);
    /// The note manager Show asks for the companion application's address (none: none
    /// connected); it outlives the dialog's use.
    void SetCompanionLink(const tsQRNoteManager* notes) { m_Companion = notes; }

    /// Makes the pages first.
    wxListbook* GetBook()
    {
        MakePages();
        return m_Book;
    }
    bool HasPages() const { return m_Book != nullptr; }

private:
    void MakePages();
    wxWindow* CreateUniversePage(wxBookCtrlBase* book);
    wxWindow* CreateNodePage(wxBookCtrlBase* book);
    wxWindow* CreatePathsPage(wxBookCtrlBase* book);
    wxWindow* CreateLogPage(wxBookCtrlBase* book);
    wxWindow* CreateNetworkPage(wxBookCtrlBase* book);
    wxWindow* CreatePlanViewPage(wxBookCtrlBase* book);
    wxWindow* CreateFixturePage(wxBookCtrlBase* book);
    wxPanel* NewPage(wxBookCtrlBase* book);
    void AddDownloadRows(wxWindow* page, wxBoxSizer* sizer);
    wxTextCtrl* AddPathRow(wxWindow* page, wxBoxSizer* sizer, const wxString& title,
                           wxString& value, int buttonId, const wxString& message,
                           const wxString& filter, bool folder);
    void OnBrowsePath(int buttonId, wxTextCtrl* field, const wxString& message,
                      const wxString& filter, bool folder);
    wxString Choose(const wxString& message, const wxString& filter, FileKind kind);
    void AddSaver(std::function<void()> saver);
    void RunSavers(int page);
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
    enum Page
    {
        UniversePage,
        NodePage,
        PathsPage,
        LogPage,
        NetworkPage,
        PlanViewPage,
        FixturePage,
        PageCount
    };
    /// Per page, what copies its controls into gSettings before the page is stored.
    std::array<std::vector<std::function<void()>>, PageCount> m_Savers;
    int m_BuildingPage = UniversePage;
    wxTextCtrl* m_LibraryField = nullptr;
    wxTextCtrl* m_CustomLibraryField = nullptr;
    wxTextCtrl* m_DefaultLayoutField = nullptr;
    wxTextCtrl* m_RdmProfilesField = nullptr;
    struct AddressField
    {
        wxTextCtrl* field;
        const wxString* value; ///< the gSettings field it stores into
        wxString label;
        bool certificates;
    };
    std::vector<AddressField> m_AddressFields;
    FileChooser m_Chooser;
    LayoutWriter m_LayoutWriter;
    platform::HookSlot m_LayoutWriterSlot{"tsSettingsDialog::CurrentLayoutWriter",
                                          [this] { return bool(m_LayoutWriter); }};
    const tsQRNoteManager* m_Companion = nullptr;

    wxConfigBase* m_Store;
    kbPool* m_Pool;
    std::unique_ptr<platform::SecretStore> m_Secrets;
    tsInterfaceChoice m_Interfaces;
};
