/*
 * Builds the settings window and moves values between its controls, gSettings and the
 * configuration store. The constructor loads the values, the controls are made when first needed,
 * and each page registers savers, small functions that copy its controls back into gSettings.
 * Closing checks the download addresses, runs the savers page by page, writes the page's settings
 * to the store and then hides the window. The path settings are also written at every Show, and
 * the download addresses can be taken over while the window stays open. Without a store the values
 * last only as long as gSettings does.
 */
#include "TessraMain/tsSettingsDialog.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbPoolTypeIndex.h"
#include "QzLink/tsQRNoteManager.h"
#include "Update/kbFileDownloader.h"
#include "Show/tsShowFile.h"
#include "Object/kbPool.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Settings/tsColourText.h"
#include "Settings/tsDefaultPaths.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "platform/SecretStore.h"

namespace
{
// The product is cut, not rounded: with a factor of 1.25, 450 pixels become 562.5 and then 562.
int Scaled(int pixels)
{
    return static_cast<int>(pixels * gScaleFactor);
}

// One flat colour over the whole bitmap; SwatchColour depends on that, because it reads a single
// pixel.
wxBitmap Swatch(const wxColour& colour)
{
    wxBitmap bitmap(32, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // The bitmap has to be out of the device context before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The button's bitmap is the only place where a colour picked but not yet saved is kept. Pixel (0,
// 0) stands for the whole swatch; a bitmap that gives no valid image counts as black.
wxColour SwatchColour(const wxBitmapButton* button)
{
    const wxImage image = button->GetBitmap().ConvertToImage();
    return image.IsOk() ? wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0))
                        : wxColour(0, 0, 0);
}

// Controls of the group take GetStaticBox() as their parent, not the page, and the caller still
// has to add the returned sizer to the page's own.
wxStaticBoxSizer* Group(wxWindow* page, const wxString& title)
{
    return new wxStaticBoxSizer(wxVERTICAL, page, title);
}

// A page icon: a dot in one of the status colours, so the seven pages tell apart.
wxBitmap PageIcon(unsigned index)
{
    wxBitmap bitmap(32, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(GetStatusColour(index % 6)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawCircle(16, 16, 10);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

/// RDM switched off in the preferences: every node of the maker stops RDM on its ports.
void DisableRdmOnAllNodes(kbPool* pool)
{
    // The dialog can be made without a pool; there are then no nodes to reach.
    if (pool == nullptr)
    {
        return;
    }
    // A copy: the requests go out while the list may be asked for again.
    const std::vector<tsVEKNode*> nodes = kbPoolObjectsOf<tsVEKNode>(pool);
    for (tsVEKNode* node : nodes)
    {
        node->Rdm().DisableOnAllPorts();
    }
}
} // namespace

// Loads gSettings at once, so the settings are valid even if the window is never shown. The store
// may be null, the defaults then hold. Store and pool are kept as pointers and have to outlive the
// dialog.
tsSettingsDialog::tsSettingsDialog(wxWindow* parent, const wxString& title, wxConfigBase* store,
                                   kbPool* pool)
    : tsBaseDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(Scaled(600), Scaled(450))),
      m_Store(store), m_Pool(pool),
      m_Secrets(std::make_unique<platform::SecretStore>(tsSettings::ApplicationName))
{
    if (m_Store != nullptr)
    {
        gSettings.Load(*m_Store, *m_Secrets, tsDefaultPaths());
    }
    else
    {
        gSettings.SetDefaults();
    }

    // The network settings hold from the start; the pages wait until the window is first shown.
    m_Interfaces.BuildInterfaceChoice();
    // There is no radio box yet, so InterfaceSelection falls back on gSettings.NetworkInterface.
    // That is why the settings are loaded and the interface choices built before this line.
    m_Interfaces.BuildBroadcastList(InterfaceSelection());
    SetSize(Scaled(600), Scaled(500));
    Centre(wxBOTH);
    Bind(wxEVT_CLOSE_WINDOW, &tsSettingsDialog::OnClose, this);
}

// Creates the book and its seven pages once; later calls return at the first test. Show(true)
// calls it, and so does SaveCurrentLayout, which may need the layout field before the window was
// ever shown.
void tsSettingsDialog::MakePages()
{
    if (m_Book != nullptr)
    {
        return;
    }
    const wxFont font = GetAppFont(-1);
    if (font.IsOk())
    {
        // The font is set before the controls are created, so that they take it over from their
        // parent.
        SetFont(font);
        m_Panel->SetFont(font);
    }
    m_Book = new wxListbook(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_LEFT);
    SetDarkBackground(m_Book->GetListView());
    SetTextForeground(m_Book->GetListView());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Book, 1, wxEXPAND | wxALL, 5);

    using Create = wxWindow* (tsSettingsDialog::*)(wxBookCtrlBase*);
    // The position in this table is the page number. The page constants such as PathsPage index
    // both m_Savers and the book, so this table, the titles below and those constants have to keep
    // one order.
    const Create creators[PageCount] = {
        &tsSettingsDialog::CreateUniversePage, &tsSettingsDialog::CreateNodePage,
        &tsSettingsDialog::CreatePathsPage,    &tsSettingsDialog::CreateLogPage,
        &tsSettingsDialog::CreateNetworkPage,  &tsSettingsDialog::CreatePlanViewPage,
        &tsSettingsDialog::CreateFixturePage};
    wxWindow* pages[PageCount] = {};
    // A range loop: with the sanitizers GCC took the indexed member-pointer call for a read
    // of an uninitialised index.
    int page = 0;
    for (const Create create : creators)
    {
        // Has to be set before the creator runs: AddSaver files each saver under this number.
        m_BuildingPage = page;
        pages[page++] = (this->*create)(m_Book);
    }
    auto* images = new wxImageList(32, 32);
    for (unsigned i = 0; i < 7; ++i)
    {
        images->Add(PageIcon(i));
    }
    // AssignImageList gives the list to the book, which deletes it; it must not be deleted here.
    m_Book->AssignImageList(images);
    const char* titles[] = {"Universe", "Node", "Paths", "Log", "Network", "Plan View", "Fixture"};
    for (int i = 0; i < 7; ++i)
    {
        // Only page 0 is added as the selected one. The last argument is the index into the image
        // list, so the images have to be assigned and in page order by now.
        m_Book->AddPage(pages[i], wxGetTranslation(titles[i]), i == 0, i);
    }

    m_Panel->SetSizerAndFit(sizer);
    // The fit may change the window's size, so the start size and the centring are set again after
    // it.
    FitDialog();
    SetSize(Scaled(600), Scaled(500));
    Centre(wxBOTH);
}

// Defined in this file because destroying the secret store needs its complete type, which is
// included here.
tsSettingsDialog::~tsSettingsDialog() = default;

// Common base of the plain pages: the theme's text colour is the background and black is the
// foreground. CreatePathsPage sets the same two colours by hand, because its page scrolls.
wxPanel* tsSettingsDialog::NewPage(wxBookCtrlBase* book)
{
    auto* page = new wxPanel(book);
    page->SetBackgroundColour(::GetTextColour());
    page->SetForegroundColour(*wxBLACK);
    return page;
}

// Shows the pattern of the pages: controls start with the values in gSettings, and a change stays
// in the control until the page's saver runs. The savers hold plain pointers to the controls,
// which is sound as long as the pages live as long as the dialog.
wxWindow* tsSettingsDialog::CreateUniversePage(wxBookCtrlBase* book)
{
    wxPanel* page = NewPage(book);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The index of the chosen button is stored as the universe type, so the order is fixed: 0 is
    // sACN, 1 Art-Net and 2 Veldcast, as in tsRequestUniverseEvent.
    const wxString types[] = {"sACN", "Art-Net", "Veldcast"};
    auto* type = new wxRadioBox(page, 6000, _("Standard Universe Type"), wxDefaultPosition,
                                wxDefaultSize, 3, types, 3, wxRA_SPECIFY_COLS);
    type->SetSelection(gSettings.DefaultUniverseType);
    const wxString hex[] = {_("Art-Net ID in Decimal value (1 = Subnet 0, Universe 0)"),
                            _("Art-Net ID in HEX value (1 = Subnet 0, Universe 1)")};
    auto* artNetHex = new wxRadioBox(page, 6001, _("Art-Net ID mode"), wxDefaultPosition,
                                     wxDefaultSize, 2, hex, 1, wxRA_SPECIFY_COLS);
    // The second button stands for hexadecimal; the saver tests for the same index 1.
    artNetHex->SetSelection(gSettings.ArtNetHex ? 1 : 0);
    wxStaticBoxSizer* priority = Group(page, _("sACN Priorty"));
    auto* priorityRow = new wxBoxSizer(wxHORIZONTAL);
    priorityRow->Add(new wxStaticText(priority->GetStaticBox(), wxID_ANY,
                                      _("Max tolerated sACN Priority")),
                     0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The range ends at 200, the highest priority sACN has.
    auto* maxPriority = new wxSpinCtrl(priority->GetStaticBox(), 6003, wxEmptyString,
                                       wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 200,
                                       gSettings.MaxToleratedSacnPriority);
    priorityRow->Add(maxPriority, 0, wxALL, 5);
    priority->Add(priorityRow);
    const wxString styles[] = {_("Numerical"), _("Alphabatical")};
    auto* enumerate = new wxRadioBox(page, 6005, _("Universe Enumerate Style"), wxDefaultPosition,
                                     wxDefaultSize, 2, styles, 2, wxRA_SPECIFY_COLS);
    enumerate->SetSelection(gSettings.UniverseEnumerateStyle);
    wxStaticBoxSizer* control = Group(page, _("Universe Control"));
    const wxString corners[] = {_("1 Upper Left"), _("1 Lower Left")};
    auto* window = new wxRadioBox(control->GetStaticBox(), 6002, _("Universe Control Window"),
                                  wxDefaultPosition, wxDefaultSize, 2, corners, 2,
                                  wxRA_SPECIFY_COLS);
    window->SetSelection(gSettings.UniverseControlWindow);
    control->Add(window, 0, wxALL, 5);
    auto* levelRow = new wxBoxSizer(wxHORIZONTAL);
    levelRow->Add(new wxStaticText(control->GetStaticBox(), wxID_ANY,
                                   _("Default Highlight Level (%)")),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // A percentage from 1 to 100; a highlight level of zero cannot be chosen.
    auto* level = new wxSpinCtrl(control->GetStaticBox(), 6004, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxSP_ARROW_KEYS, 1, 100,
                                 gSettings.DefaultHighlightLevel);
    levelRow->Add(level, 0, wxALL, 5);
    control->Add(levelRow);
    sizer->Add(type, 0, wxEXPAND | wxALL, 5);
    sizer->Add(artNetHex, 0, wxEXPAND | wxALL, 5);
    sizer->Add(priority, 0, wxEXPAND | wxALL, 5);
    sizer->Add(enumerate, 0, wxEXPAND | wxALL, 5);
    sizer->Add(control, 0, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticText(page, wxID_ANY, _("Changes only have effect after restarting Tessra")),
               0, wxALL, 5);
    page->SetSizer(sizer);
    // The capture copies the control pointers, not their values, so the saver reads what the
    // controls hold when it runs.
    AddSaver([=] {
        gSettings.DefaultUniverseType = type->GetSelection();
        gSettings.ArtNetHex = artNetHex->GetSelection() == 1;
        gSettings.MaxToleratedSacnPriority = maxPriority->GetValue();
        gSettings.UniverseEnumerateStyle = enumerate->GetSelection();
        gSettings.UniverseControlWindow = window->GetSelection();
        gSettings.DefaultHighlightLevel = level->GetValue();
    });
    return page;
}

// The password field is kept in m_Password as well, because Show refills it from gSettings each
// time.
wxWindow* tsSettingsDialog::CreateNodePage(wxBookCtrlBase* book)
{
    wxPanel* page = NewPage(book);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* choiceGroup = Group(page, _("Default Node Choice"));
    wxArrayString models;
    // The names are added in model order, so the index in the box is the model number that
    // DefaultNodeChoice stores.
    for (int i = 0; i < tsSettings::NodeModelCount; ++i)
    {
        models.Add(tsSettings::NodeModelName(i));
    }
    // The box has no read-only style, so free text can be typed into it; the saver below has to
    // deal with that.
    auto* nodeChoice = new wxComboBox(choiceGroup->GetStaticBox(), 6017, wxEmptyString,
                                      wxDefaultPosition, wxDefaultSize, models);
    nodeChoice->SetSelection(gSettings.DefaultNodeChoice);
    choiceGroup->Add(nodeChoice, 0, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer* softpatch = Group(page, _("Softpatch Settings"));
    auto* generation = new wxCheckBox(softpatch->GetStaticBox(), wxID_ANY,
                                      _("Use Softpatch Generation 3 (2.xx firmware)"));
    // The setting knows two states here: ticked is 3 and unticked is 2. A stored value other than
    // 3 shows as unticked and is saved as 2.
    generation->SetValue(gSettings.SoftpatchGeneration == 3);
    softpatch->Add(generation, 0, wxALL, 5);
    const wxString modes[] = {_("RDM Disabled"), _("RDM Enabled, Load properties on Refresh"),
                              _("RDM Enabled, Load properties Automatically")};
    auto* rdm = new wxRadioBox(page, 6018, _("RDM Mode"), wxDefaultPosition, wxDefaultSize, 3,
                               modes, 1, wxRA_SPECIFY_COLS);
    rdm->SetSelection(gSettings.RdmMode2);
    wxStaticBoxSizer* brands = Group(page, _("Used Node Brands"));
    const char* brandLabels[] = {"Use Nodes from VEK lighting Tessra",
                                 "Use Nodes from NRK Systems Corvan",
                                 "Use Nodes from Tarn-Beam Networking Nodes"};
    std::vector<wxCheckBox*> brandBoxes;
    for (int bit = 0; bit < 3; ++bit)
    {
        auto* box = new wxCheckBox(brands->GetStaticBox(), wxID_ANY, wxGetTranslation(brandLabels[bit]));
        // Each brand is one bit of UsedNodeBrands. A stored 5 is binary 101 and ticks the first
        // and the third box.
        box->SetValue((gSettings.UsedNodeBrands & (1 << bit)) != 0);
        brands->Add(box, 0, wxALL, 3);
        brandBoxes.push_back(box);
    }
    wxStaticBoxSizer* password = Group(page, _("Password"));
    m_Password = new wxTextCtrl(password->GetStaticBox(), wxID_ANY, gSettings.Password,
                                wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    password->Add(m_Password, 0, wxEXPAND | wxALL, 5);
    for (wxSizer* group : {static_cast<wxSizer*>(choiceGroup), static_cast<wxSizer*>(softpatch)})
    {
        sizer->Add(group, 0, wxEXPAND | wxALL, 5);
    }
    sizer->Add(rdm, 0, wxEXPAND | wxALL, 5);
    sizer->Add(brands, 0, wxEXPAND | wxALL, 5);
    sizer->Add(password, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    wxTextCtrl* passwordField = m_Password;
    AddSaver(
        [=, this]
        {
            // A typed text that names no model leaves no selection; the first model then holds.
            const int choice = nodeChoice->GetSelection();
            gSettings.DefaultNodeChoice = choice >= 0 ? choice : 0;
            gSettings.SoftpatchGeneration = generation->GetValue() ? 3 : 2;
            gSettings.RdmMode2 = rdm->GetSelection();
            // Tested at every save of this page, not only when the mode changes, so nodes that
            // joined the pool since the last save are reached as well.
            if (gSettings.RdmMode2.Get() == 0)
            {
                DisableRdmOnAllNodes(m_Pool);
            }
            // The mask is built anew from zero: first and second box ticked give 1 | 2 = 3. A bit
            // above the third does not survive a save.
            int bits = 0;
            for (int bit = 0; bit < 3; ++bit)
            {
                bits |= brandBoxes[static_cast<std::size_t>(bit)]->GetValue() ? (1 << bit) : 0;
            }
            gSettings.UsedNodeBrands = bits;
            gSettings.Password = passwordField->GetValue();
        });
    return page;
}

// To be called only while MakePages builds a page, as m_BuildingPage decides where the saver goes.
// A later call would land on the page built last.
void tsSettingsDialog::AddSaver(std::function<void()> saver)
{
    m_Savers[static_cast<std::size_t>(m_BuildingPage)].push_back(std::move(saver));
}

// Copies controls into gSettings and nothing more; writing to the store is up to the caller.
// Before the pages exist the lists are empty and nothing happens.
void tsSettingsDialog::RunSavers(int page)
{
    for (const auto& save : m_Savers[static_cast<std::size_t>(page)])
    {
        save();
    }
}

// An empty string means that the user cancelled. When m_Chooser is set it answers in place of the
// dialogs, and no modal window opens.
wxString tsSettingsDialog::Choose(const wxString& message, const wxString& filter, FileKind kind)
{
    if (m_Chooser)
    {
        return m_Chooser(message, filter, kind);
    }
    if (kind == FileKind::Folder)
    {
        wxDirDialog dialog(this, message, wxString());
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    // Only opening asks for an existing file; a file to be saved may have a new name.
    const long style = kind == FileKind::SaveFile ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(this, message, wxString(), wxString(), filter, style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// The address of value is kept for as long as the dialog lives, so it has to be a member of
// gSettings or something that lives as long, not a local string. The returned field matters only
// to callers that read or fill it later.
wxTextCtrl* tsSettingsDialog::AddPathRow(wxWindow* page, wxBoxSizer* sizer, const wxString& title,
                                         wxString& value, int buttonId, const wxString& message,
                                         const wxString& filter, bool folder)
{
    wxStaticBoxSizer* group = Group(page, title);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* field = new wxTextCtrl(group->GetStaticBox(), wxID_ANY, value);
    auto* browse = new wxButton(group->GetStaticBox(), buttonId, _("Browse"));
    row->Add(field, 1, wxALL, 3);
    row->Add(browse, 0, wxALL, 3);
    group->Add(row, 0, wxEXPAND);
    sizer->Add(group, 0, wxEXPAND | wxALL, 5);
    // Message and filter are captured as copies, because the references end with this call and the
    // button is pressed long after it.
    browse->Bind(wxEVT_BUTTON, [this, buttonId, field, message, filter, folder](wxCommandEvent&)
                 { OnBrowsePath(buttonId, field, message, filter, folder); });
    // Capturing value itself would copy the text into the saver. The address lets the saver write
    // to the setting.
    wxString* target = &value;
    AddSaver([field, target] { *target = field->GetValue(); });
    return field;
}

// The button's number decides how far the choice reaches. A cancelled dialog leaves the field, the
// setting and the library as they were.
void tsSettingsDialog::OnBrowsePath(int buttonId, wxTextCtrl* field, const wxString& message,
                                    const wxString& filter, bool folder)
{
    const wxString path = Choose(message, filter, folder ? FileKind::Folder : FileKind::OpenFile);
    if (path.empty())
    {
        return;
    }
    field->SetValue(path);
    // The libraries and the notes folder take effect at once; the other paths at close.
    switch (buttonId)
    {
    // These numbers are the button ids that CreatePathsPage passes to AddPathRow; changing one
    // there without this switch would end the immediate effect.
    case 6006:
        gSettings.FixtureLibraryLocation = path;
        break;
    case 6007:
        gSettings.CustomFixtureLibraryLocation = path;
        break;
    case 6009:
        gSettings.FixtureNoteLogLocation = path;
        return;
    default:
        return;
    }
    // Only the two library cases get here, the others have returned. The setting is assigned
    // before the library is loaded again, and there may be no library object at all.
    if (gFixtureLibrary != nullptr)
    {
        gFixtureLibrary->Reload();
    }
}

// Returns true only when the file has been written; a cancelled choice and a failed write both
// give false. The file has a Tessra root with one CurrentLayout element that the layout writer
// fills.
bool tsSettingsDialog::SaveCurrentLayout()
{
    // The chosen file goes into the field, from which the Paths page stores it.
    MakePages();
    wxString path = Choose(_("Save current Layout"), "Default layout (*.tsl)|*.tsl",
                           FileKind::SaveFile);
    if (path.empty())
    {
        return false;
    }
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Tessra");
    root->AddAttribute("version", "4.0");
    wxXmlDocument document;
    // From here the document owns the root and what is added under it, so each return below frees
    // the whole tree.
    document.SetRoot(root);
    auto* current = new wxXmlNode(wxXML_ELEMENT_NODE, "CurrentLayout");
    root->AddChild(current);
    // Without a writer the file is still written, with an empty CurrentLayout element.
    if (m_LayoutWriter)
    {
        m_LayoutWriter(current);
    }
    // A name typed without the extension gets it: "stage" becomes "stage.tsl". This comes before
    // the write, so the file and the field carry the same path.
    if (!path.EndsWith(".tsl"))
    {
        path += ".tsl";
    }
    wxString error;
    const bool written = tsShowFile::Write(document, path, error);
    if (!written)
    {
        // The field keeps its path only for a file that is there to be loaded.
        kbShowMessage(wxString::Format(_("The layout could not be saved to %s.\n%s"), path, error),
                      _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    // Only the field changes here. gSettings.DefaultLayoutLocation follows when the savers of the
    // Paths page run.
    if (m_DefaultLayoutField != nullptr)
    {
        m_DefaultLayoutField->SetValue(path);
    }
    return true;
}

// Each path row registers its own saver, so the one at the end only has the check box left. The
// fields kept as members are those that StorePathSettings or SaveCurrentLayout have to reach
// later.
wxWindow* tsSettingsDialog::CreatePathsPage(wxBookCtrlBase* book)
{
    auto* page = new wxScrolledWindow(book);
    // A horizontal rate of 0 means that the page scrolls only up and down.
    page->SetScrollRate(0, 10);
    page->SetBackgroundColour(::GetTextColour());
    page->SetForegroundColour(*wxBLACK);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_LibraryField =
        AddPathRow(page, sizer, _("Fixture Library Location"), gSettings.FixtureLibraryLocation,
                   6006, _("Select a fixture.txt file"), "fixture.txt (fixture.txt)|*.txt", false);
    m_CustomLibraryField = AddPathRow(
        page, sizer, _("Custom Fixture Library Location (Optional)"),
        gSettings.CustomFixtureLibraryLocation, 6007, _("Select a .txt file"), "* (*.txt)|*.txt",
        false);
    m_DefaultLayoutField =
        AddPathRow(page, sizer, _("Default Layout Location"), gSettings.DefaultLayoutLocation,
                   6011, _("Select file"), "Default layout (*.tsl)|*.tsl", false);
    auto* layoutRow = new wxBoxSizer(wxHORIZONTAL);
    auto* saveCurrent = new wxButton(page, 6012, _("Save Current"));
    // The result can be dropped: a failed write has already been reported inside
    // SaveCurrentLayout.
    saveCurrent->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveCurrentLayout(); });
    auto* useDefault = new wxCheckBox(page, 6013, _("Always use default Layout"));
    useDefault->SetValue(gSettings.UseDefaultLayout);
    layoutRow->Add(saveCurrent, 0, wxALL, 5);
    layoutRow->Add(useDefault, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(layoutRow, 0, wxALL, 0);
    m_RdmProfilesField =
        AddPathRow(page, sizer, _("RDM Fixture Profiles"), gSettings.RdmFixtureProfilesLocation,
                   6014, _("Select file"), "RDM Fixture Profiles (*.tpf)|*.tpf", false);
    // The only row that asks for a folder. Its field is not kept, because nothing outside its own
    // button and saver uses it.
    AddPathRow(page, sizer, _("Fixture Notes Log"), gSettings.FixtureNoteLogLocation, 6009,
               _("Select the location for the Fixture Note Log file"), wxString(), true);
    AddDownloadRows(page, sizer);
    page->SetSizer(sizer);
    AddSaver([=] { gSettings.UseDefaultLayout = useDefault->GetValue(); });
    return page;
}

// Every row is registered twice: in m_AddressFields, from which the values are checked and put
// back, and as a saver. A row missing from the first list would be stored without a check.
void tsSettingsDialog::AddDownloadRows(wxWindow* page, wxBoxSizer* sizer)
{
    wxStaticBoxSizer* group = Group(page, _("Download Addresses (https)"));
    wxWindow* box = group->GetStaticBox();
    // This helper captures by reference, which is sound only because it is called before the
    // function returns. What runs later, the savers and the browse button, captures plain pointers
    // by value.
    const auto addressRow = [&](const wxString& label, wxString& value, const char* name)
    {
        group->Add(new wxStaticText(box, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 3);
        auto* field = new wxTextCtrl(box, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, name);
        group->Add(field, 0, wxEXPAND | wxALL, 3);
        // The last member says which check applies: false for an address, true for a certificate
        // file.
        m_AddressFields.push_back({field, &value, label, false});
        wxString* target = &value;
        // Blanks at both ends are cut just as CheckDownloadFields does, so the stored text is the
        // text that was checked.
        AddSaver([field, target] { *target = field->GetValue().Strip(wxString::both); });
    };
    const auto certificateRow = [&](const wxString& label, wxString& value, const char* name)
    {
        group->Add(new wxStaticText(box, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 3);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* field = new wxTextCtrl(box, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, name);
        auto* browse = new wxButton(box, wxID_ANY, _("Browse"));
        row->Add(field, 1, wxALL, 3);
        row->Add(browse, 0, wxALL, 3);
        group->Add(row, 0, wxEXPAND);
        // Unlike OnBrowsePath, this puts the path only into the field; the setting changes when
        // the savers run.
        browse->Bind(wxEVT_BUTTON,
                     [this, field](wxCommandEvent&)
                     {
                         const wxString path =
                             Choose(_("Select a certificate file"),
                                    "Certificates (*.pem;*.crt)|*.pem;*.crt|* (*)|*",
                                    FileKind::OpenFile);
                         if (!path.empty())
                         {
                             field->SetValue(path);
                         }
                     });
        m_AddressFields.push_back({field, &value, label, true});
        wxString* target = &value;
        AddSaver([field, target] { *target = field->GetValue().Strip(wxString::both); });
    };
    addressRow(_("Fixture Library Address"), gSettings.FixtureLibraryUrl, "FixtureLibraryUrl");
    addressRow(_("Fixture Library Fallback Address"), gSettings.FixtureLibraryFallbackUrl,
               "FixtureLibraryFallbackUrl");
    addressRow(_("Fixture Library Version Address"), gSettings.FixtureLibraryVersionUrl,
               "FixtureLibraryVersionUrl");
    certificateRow(_("Fixture Library Server Certificates (Optional)"),
                   gSettings.FixtureLibraryCaFile, "FixtureLibraryCaFile");
    addressRow(_("Firmware Archive Address"), gSettings.FirmwareArchiveUrl, "FirmwareArchiveUrl");
    certificateRow(_("Firmware Server Certificates (Optional)"), gSettings.FirmwareArchiveCaFile,
                   "FirmwareArchiveCaFile");
    sizer->Add(group, 0, wxEXPAND | wxALL, 5);
}

// Goes through the rows in the order they were added and returns the first refusal, with the row's
// label in front. An empty string means that nothing was refused. Neither fields nor settings are
// changed, so it can run before any decision to store.
wxString tsSettingsDialog::CheckDownloadFields() const
{
    for (const AddressField& f : m_AddressFields)
    {
        const wxString value = f.field->GetValue().Strip(wxString::both);
        if (value.empty())
        {
            continue; // nothing set: no download
        }
        if (f.certificates)
        {
            // A certificate row holds a file path, so it is tested for existence and never reaches
            // the address check below.
            if (!wxFileName::FileExists(value))
            {
                return f.label + ":\n" +
                       wxString::Format(_("The certificate file '%s' does not exist."), value);
            }
            continue;
        }
        const kbDownloadResult refused = kbFileDownloader::CheckAddress(value.utf8_string());
        if (refused.error != kbDownloadError::None)
        {
            return f.label + ":\n" + wxString::FromUTF8(refused.message);
        }
    }
    return wxString();
}

// Takes over the typed download addresses without closing the window. With the window hidden or
// its pages not yet made there is nothing typed to take, and that counts as success. False means
// that an entry was refused: the message was shown, the Paths page is in front and nothing was
// stored.
bool tsSettingsDialog::TakeTypedDownloadAddresses()
{
    if (!IsShown() || m_Book == nullptr)
    {
        return true;
    }
    const wxString refusal = CheckDownloadFields();
    if (!refusal.empty())
    {
        kbShowMessage(refusal, _("Download Address"), wxOK | wxICON_WARNING | wxCENTRE);
        m_Book->SetSelection(PathsPage);
        return false;
    }
    // The order matters: the savers fill gSettings, the store is written from gSettings, and
    // ApplyDownloadAddresses reads gSettings too. Only the Paths page is saved, so edits on the
    // other pages stay in their controls.
    RunSavers(PathsPage);
    if (m_Store != nullptr)
    {
        gSettings.SavePathSettings(*m_Store);
        m_Store->Flush();
    }
    ApplyDownloadAddresses();
    return true;
}

// Hands the library its addresses from gSettings, not from the fields, so the savers have to run
// first. Without a library object there is nothing to do. The firmware addresses are not part of
// this.
void tsSettingsDialog::ApplyDownloadAddresses()
{
    if (gFixtureLibrary == nullptr)
    {
        return;
    }
    kbFixtureLibrary::Endpoints endpoints;
    endpoints.archive = gSettings.FixtureLibraryUrl.utf8_string();
    endpoints.fallback = gSettings.FixtureLibraryFallbackUrl.utf8_string();
    endpoints.version = gSettings.FixtureLibraryVersionUrl.utf8_string();
    // Certificates to trust instead of the system's (a private server, the tests).
    endpoints.caFile = gSettings.FixtureLibraryCaFile.utf8_string();
    gFixtureLibrary->SetEndpoints(endpoints);
}

// The four settings of this page are stored together by one saver; until then gSettings keeps the
// earlier values.
wxWindow* tsSettingsDialog::CreateLogPage(wxBookCtrlBase* book)
{
    wxPanel* page = NewPage(book);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* logging = Group(page, _("Universe Logging"));
    auto* enable = new wxCheckBox(logging->GetStaticBox(), wxID_ANY, _("Enable DMX Logging"));
    enable->SetValue(gSettings.LogEnable);
    logging->Add(enable, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(logging->GetStaticBox(), wxID_ANY, _("Minimum Log Time (s) ")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Whole seconds from 10 to 1000.
    auto* time = new wxSpinCtrl(logging->GetStaticBox(), 6017, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxSP_ARROW_KEYS, 10, 1000, gSettings.LogTime);
    row->Add(time, 0, wxALL, 5);
    logging->Add(row);
    logging->Add(new wxStaticText(logging->GetStaticBox(), wxID_ANY,
                                  _("(For 44 Frames per second)")),
                 0, wxALL, 5);
    wxStaticBoxSizer* panel = Group(page, _("Log Panel"));
    auto* sound = new wxCheckBox(panel->GetStaticBox(), wxID_ANY,
                                 _("Play sound if Network Items or Universes Fail"));
    sound->SetValue(gSettings.UseLogSound);
    auto* feedback = new wxCheckBox(panel->GetStaticBox(), wxID_ANY,
                                    _("Do not show DMX Feedback Messages"));
    feedback->SetValue(gSettings.IgnoreFeedbackMessages);
    panel->Add(sound, 0, wxALL, 5);
    panel->Add(feedback, 0, wxALL, 5);
    sizer->Add(logging, 0, wxEXPAND | wxALL, 5);
    sizer->Add(panel, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    AddSaver([=] {
        gSettings.LogEnable = enable->GetValue();
        gSettings.LogTime = time->GetValue();
        gSettings.UseLogSound = sound->GetValue();
        gSettings.IgnoreFeedbackMessages = feedback->GetValue();
    });
    return page;
}

// Creates the interface choice, or replaces it when the list of interfaces has changed. It runs
// when the page is built and again at every Show. An unchanged list keeps the box, and with it the
// user's choice; before the Network page exists the call does nothing.
void tsSettingsDialog::BuildInterfaceRadio()
{
    if (m_NetworkPage == nullptr)
    {
        return;
    }
    // Read before the old box is destroyed. On the first call there is no box, and the index comes
    // from the stored setting.
    const int selection = m_InterfaceRadio != nullptr ? m_InterfaceRadio->GetSelection()
                                                      : InterfaceSelection();
    const wxArrayString choices = m_Interfaces.Choices();
    if (m_InterfaceRadio != nullptr)
    {
        // The counts are compared first, so that GetString is never asked for an index the box
        // does not have.
        if (m_InterfaceRadio->GetCount() == choices.size())
        {
            bool same = true;
            for (unsigned i = 0; i < choices.size(); ++i)
            {
                same = same && m_InterfaceRadio->GetString(i) == choices[i];
            }
            if (same)
            {
                return;
            }
        }
        // Detach only takes the box out of the sizer; the window itself is deleted by Destroy.
        m_NetworkSizer->Detach(m_InterfaceRadio);
        m_InterfaceRadio->Destroy();
    }
    m_InterfaceRadio = new wxRadioBox(m_NetworkPage, 6027, _("Network Interface Options"),
                                      wxDefaultPosition, wxDefaultSize, choices, 1,
                                      wxRA_SPECIFY_COLS);
    // The new list may be shorter. An old index of 3 does not fit three choices, 0 to 2, and the
    // new box then keeps the selection it was created with.
    if (selection >= 0 && selection < static_cast<int>(choices.size()))
    {
        m_InterfaceRadio->SetSelection(selection);
    }
    // Position 0 puts a replaced box back at the top of the page, above the web server group.
    m_NetworkSizer->Insert(0, m_InterfaceRadio, 0, wxEXPAND | wxALL, 5);
    m_NetworkPage->Layout();
}

// Page and sizer are members because BuildInterfaceRadio works on them again long after this call.
// The interface choice has no saver here: StoreAll reads it through InterfaceSelection and passes
// it to SaveNetworkSettings.
wxWindow* tsSettingsDialog::CreateNetworkPage(wxBookCtrlBase* book)
{
    m_NetworkPage = NewPage(book);
    wxPanel* page = m_NetworkPage;
    m_NetworkSizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* web = Group(page, _("Web Server"));
    auto* webEnable = new wxCheckBox(web->GetStaticBox(), 6016, _("Enable"));
    webEnable->SetValue(gSettings.EnableWebServer);
    web->Add(webEnable, 0, wxALL, 5);
    auto* webRow = new wxBoxSizer(wxHORIZONTAL);
    webRow->Add(new wxStaticText(web->GetStaticBox(), wxID_ANY, _("Web Server Port")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The port fields on this page run from 1 to 64000, so port 0 cannot be chosen.
    auto* webPort = new wxSpinCtrl(web->GetStaticBox(), 6015, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 1, 64000,
                                   gSettings.DefaultWebServerPort);
    webRow->Add(webPort, 0, wxALL, 5);
    web->Add(webRow);
    wxStaticBoxSizer* ma = new wxStaticBoxSizer(wxHORIZONTAL, page, _("MA Viewer"));
    auto* ma2 = new wxCheckBox(ma->GetStaticBox(), 6031, _("MA 2 Enable"));
    auto* ma3 = new wxCheckBox(ma->GetStaticBox(), 6032, _("MA 3 Enable"));
    ma2->SetValue(gSettings.EnableMA2Net);
    ma3->SetValue(gSettings.EnableMA3Net);
    ma->Add(ma2, 0, wxALL, 5);
    ma->Add(ma3, 0, wxALL, 5);
    wxStaticBoxSizer* psn = Group(page, _("PSN Viewer"));
    auto* psnEnable = new wxCheckBox(psn->GetStaticBox(), 6030, _("Enable"));
    psnEnable->SetValue(gSettings.EnablePSN);
    psn->Add(psnEnable, 0, wxALL, 5);
    auto* psnRow = new wxBoxSizer(wxHORIZONTAL);
    psnRow->Add(new wxStaticText(psn->GetStaticBox(), wxID_ANY, _("PSN Multicast Address")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* psnAddress = new wxTextCtrl(psn->GetStaticBox(), 6028, gSettings.PSNIpAddress,
                                      wxDefaultPosition, wxSize(Scaled(100), -1));
    psnRow->Add(psnAddress, 0, wxALL, 5);
    psnRow->Add(new wxStaticText(psn->GetStaticBox(), wxID_ANY, _("PSN Port")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* psnPort = new wxSpinCtrl(psn->GetStaticBox(), 6029, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 1, 64000, gSettings.PSNPort);
    psnRow->Add(psnPort, 0, wxALL, 5);
    psn->Add(psnRow);
    m_NetworkSizer->Add(web, 0, wxEXPAND | wxALL, 5);
    m_NetworkSizer->Add(ma, 0, wxEXPAND | wxALL, 5);
    m_NetworkSizer->Add(psn, 0, wxEXPAND | wxALL, 5);
    m_NetworkSizer->Add(new wxStaticText(page, wxID_ANY,
                                         _("Changes only have effect after restarting Tessra")),
                        0, wxALL, 5);
    page->SetSizer(m_NetworkSizer);
    // Needs m_NetworkSizer to be set. The box is inserted at the front, so it can come last here
    // and still stand first on the page.
    BuildInterfaceRadio();
    AddSaver([=] {
        gSettings.EnableWebServer = webEnable->GetValue();
        gSettings.DefaultWebServerPort = webPort->GetValue();
        gSettings.EnableMA2Net = ma2->GetValue();
        gSettings.EnableMA3Net = ma3->GetValue();
        gSettings.EnablePSN = psnEnable->GetValue();
        gSettings.PSNIpAddress = psnAddress->GetValue();
        gSettings.PSNPort = psnPort->GetValue();
    });
    return page;
}

// The swatch button is both the display and the store of an unsaved colour. Picking a colour or
// pressing Default only changes its bitmap, and the saver turns that bitmap back into the text of
// the setting. As with AddPathRow, value has to live as long as the dialog.
wxBitmapButton* tsSettingsDialog::AddSwatchRow(wxWindow* page, wxBoxSizer* sizer, int swatchId,
                                               const wxString& label, int defaultId,
                                               wxString& value, const wxColour& defaultColour)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* swatch = new wxBitmapButton(page, swatchId, Swatch(tsColourText::ToColour(value)));
    auto* reset = new wxButton(page, defaultId, _("Default"));
    row->Add(swatch, 0, wxALL, 5);
    row->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(reset, 0, wxALL, 5);
    sizer->Add(row);
    swatch->Bind(wxEVT_BUTTON, [this, swatch](wxCommandEvent&) {
        wxColourData data;
        // The colour dialog starts from the swatch and not from the setting, so a colour picked
        // earlier but not yet saved is the starting point.
        data.SetColour(SwatchColour(swatch));
        wxColourDialog dialog(this, &data);
        if (dialog.ShowModal() == wxID_OK)
        {
            swatch->SetBitmap(Swatch(dialog.GetColourData().GetColour()));
        }
    });
    // The default colour is captured by value, since the reference ends with the call.
    reset->Bind(wxEVT_BUTTON, [swatch, defaultColour](wxCommandEvent&) {
        swatch->SetBitmap(Swatch(defaultColour));
    });
    wxString* target = &value;
    // FromColour writes the text form that ToColour reads when the row is built, so the two have
    // to stay a pair.
    AddSaver([swatch, target] { *target = tsColourText::FromColour(SwatchColour(swatch)); });
    return swatch;
}

// The two colour rows bring their own savers; the one at the end only stores the grid spacing.
wxWindow* tsSettingsDialog::CreatePlanViewPage(wxBookCtrlBase* book)
{
    wxPanel* page = NewPage(book);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* grid = Group(page, _("Grid Settings"));
    auto* gridRows = new wxBoxSizer(wxVERTICAL);
    AddSwatchRow(grid->GetStaticBox(), gridRows, 6021, _("Grid Color"), 6022, gSettings.GridColour,
                 wxColour(150, 150, 150));
    auto* spacingRow = new wxBoxSizer(wxHORIZONTAL);
    spacingRow->Add(new wxStaticText(grid->GetStaticBox(), wxID_ANY, _("Default Grid Spacing")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* spacing = new wxSpinCtrl(grid->GetStaticBox(), 6025, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 10, 1000, gSettings.GridSize);
    spacingRow->Add(spacing, 0, wxALL, 5);
    gridRows->Add(spacingRow);
    grid->Add(gridRows);
    wxStaticBoxSizer* plan = Group(page, _("Plan View"));
    auto* planRows = new wxBoxSizer(wxVERTICAL);
    AddSwatchRow(plan->GetStaticBox(), planRows, 6023, _("Background Color"), 6024,
                 gSettings.BackgroundColour440, wxColour(0, 0, 0));
    plan->Add(planRows);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 5);
    sizer->Add(plan, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    // Whole numbers from 10 to 1000, the limits of the spin control.
    AddSaver([=] { gSettings.GridSize = spacing->GetValue(); });
    return page;
}

wxWindow* tsSettingsDialog::CreateFixturePage(wxBookCtrlBase* book)
{
    wxPanel* page = NewPage(book);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* takeOver = Group(page, _("Take Over / Release"));
    auto* fade = new wxCheckBox(takeOver->GetStaticBox(), 6034, _("Always Fade Take Over / Release"));
    fade->SetValue(gSettings.AlwaysFade);
    takeOver->Add(fade, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(takeOver->GetStaticBox(), wxID_ANY, _("Default Fade Time (s) ")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // A fade time of 0 is allowed here; the upper limit is 600 seconds.
    auto* fadeTime = new wxSpinCtrl(takeOver->GetStaticBox(), 6035, wxEmptyString,
                                    wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 600,
                                    gSettings.ControlFadeTime);
    row->Add(fadeTime, 0, wxALL, 5);
    takeOver->Add(row);
    wxStaticBoxSizer* patch = Group(page, _("Patch Options"));
    auto* valid = new wxCheckBox(patch->GetStaticBox(), 6036, _("Only allow valid patch"));
    valid->SetValue(gSettings.OnlyAllowValidPatch);
    patch->Add(valid, 0, wxALL, 5);
    wxStaticBoxSizer* rdm = Group(page, _("RDM"));
    auto* saveMatch = new wxCheckBox(rdm->GetStaticBox(), wxID_ANY, _("Save RDM Matches"));
    auto* qrAddress = new wxCheckBox(rdm->GetStaticBox(), wxID_ANY, _("Enable Tessra QR RDM Addressing"));
    auto* qrNotes = new wxCheckBox(rdm->GetStaticBox(), wxID_ANY, _("Enable Tessra QR RDM Notes"));
    saveMatch->SetValue(gSettings.SaveRDMMatch);
    qrAddress->SetValue(gSettings.UseQRRDMAddress);
    qrNotes->SetValue(gSettings.UseQRRDMNotes);
    m_CompanionStatus = new wxStaticText(rdm->GetStaticBox(), wxID_ANY, wxString());
    // The casts give the list one element type, since check boxes and the status text are of
    // different classes.
    for (wxWindow* w : {static_cast<wxWindow*>(saveMatch), static_cast<wxWindow*>(qrAddress),
                        static_cast<wxWindow*>(qrNotes), static_cast<wxWindow*>(m_CompanionStatus)})
    {
        rdm->Add(w, 0, wxALL, 5);
    }
    // The status text was created empty; this gives it its first words.
    UpdateCompanionStatus();
    sizer->Add(takeOver, 0, wxEXPAND | wxALL, 5);
    sizer->Add(patch, 0, wxEXPAND | wxALL, 5);
    sizer->Add(rdm, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    AddSaver([=] {
        gSettings.AlwaysFade = fade->GetValue();
        gSettings.ControlFadeTime = fadeTime->GetValue();
        gSettings.OnlyAllowValidPatch = valid->GetValue();
        gSettings.SaveRDMMatch = saveMatch->GetValue();
        gSettings.UseQRRDMAddress = qrAddress->GetValue();
        gSettings.UseQRRDMNotes = qrNotes->GetValue();
    });
    return page;
}

// Address 0 stands for no connection. Before the Fixture page exists there is no label, and the
// call does nothing.
void tsSettingsDialog::UpdateCompanionStatus(std::uint32_t companionAddress)
{
    if (m_CompanionStatus == nullptr)
    {
        return;
    }
    if (companionAddress != 0)
    {
        // The most significant byte is printed first: a top byte of 0x0A appears as 10 in front.
        // The first shift needs no mask, because only eight bits are left after it.
        m_CompanionStatus->SetLabel(wxString::Format(
            "Connected Tessra Q!Z Application: %u.%u.%u.%u", companionAddress >> 24,
            (companionAddress >> 16) & 0xFF, (companionAddress >> 8) & 0xFF, companionAddress & 0xFF));
    }
    else
    {
        m_CompanionStatus->SetLabel(_("Tessra Q!Z not connected"));
    }
}

// A choice on the page comes before the stored setting, even when it is not saved yet. The setting
// answers when the page is not built or no button is selected.
int tsSettingsDialog::InterfaceSelection() const
{
    if (m_InterfaceRadio != nullptr && m_InterfaceRadio->GetSelection() >= 0)
    {
        return m_InterfaceRadio->GetSelection();
    }
    return m_Interfaces.SelectionForSetting(gSettings.NetworkInterface);
}

// Works with the choice as it stands on the page, so it can be applied before StoreAll has stored
// it.
bool tsSettingsDialog::ApplyNetworkSettings()
{
    return m_Interfaces.ApplyNetworkSettings(InterfaceSelection());
}

// Besides showing or hiding, this brings the controls up to date and writes the path settings, in
// both directions of show. If the window is hidden before it was ever shown, the control pointers
// are still null and the steps that use them skip themselves.
bool tsSettingsDialog::Show(bool show)
{
    // Raising a hidden window would present (show) it on GTK: only a shown one comes forward.
    if (show)
    {
        // Comes first because the refreshing below works on the controls made here.
        MakePages();
        Raise();
    }
    // The list is read again before the radio box compares itself with it, so interfaces that came
    // or went are noticed.
    m_Interfaces.BuildInterfaceChoice();
    BuildInterfaceRadio();
    UpdateCompanionStatus(m_Companion != nullptr ? m_Companion->GetAppAddress() : 0);
    if (m_Password != nullptr)
    {
        // A password typed but not stored is replaced by the stored one. OnClose therefore has to
        // run StoreAll before it calls Show(false).
        m_Password->SetValue(gSettings.Password);
    }
    StorePathSettings();
    return tsBaseDialog::Show(show);
}

// Works in two directions. The library, custom library and RDM profile fields first take the value
// of their setting; then the savers copy all fields of the page into gSettings. Without the first
// step an old field text would overwrite a path that was changed elsewhere while the window was
// hidden.
void tsSettingsDialog::StorePathSettings()
{
    const std::pair<wxTextCtrl*, const wxString*> fields[] = {
        {m_LibraryField, &gSettings.FixtureLibraryLocation},
        {m_CustomLibraryField, &gSettings.CustomFixtureLibraryLocation},
        {m_RdmProfilesField, &gSettings.RdmFixtureProfilesLocation}};
    for (const auto& [field, value] : fields)
    {
        // ChangeValue: no text event, the field only follows the setting.
        if (field != nullptr && field->GetValue() != *value)
        {
            field->ChangeValue(*value);
        }
    }
    // For the default layout, the notes folder and the download rows the field wins: what stands
    // in them goes into gSettings here.
    RunSavers(PathsPage);
    if (m_Store != nullptr)
    {
        gSettings.SavePathSettings(*m_Store);
        tsSettings::FlushStore(*m_Store);
    }
}

// Saves page by page: first the savers into gSettings, then that page's settings into the store.
// The store is flushed once, after the last page.
void tsSettingsDialog::StoreAll()
{
    const int selection = InterfaceSelection();
    // An empty optional means that the selection matches no setting. The whole Network page is
    // then left out, its web server, viewer and PSN values included, and the stored ones stay.
    const bool networkChosen = m_Interfaces.SettingForSelection(selection).has_value();
    for (int page : {UniversePage, PathsPage, NodePage, LogPage, NetworkPage, PlanViewPage,
                     FixturePage})
    {
        if (page == NetworkPage && !networkChosen)
        {
            continue;
        }
        // Runs without a store too, so the new values still hold in gSettings.
        RunSavers(page);
        if (m_Store == nullptr)
        {
            continue;
        }
        switch (page)
        {
        case UniversePage:
            gSettings.SaveUniverseSettings(*m_Store);
            break;
        case PathsPage:
            gSettings.SavePathSettings(*m_Store);
            break;
        case NodePage:
            // The one save that needs the secret store beside the configuration, matching the Load
            // in the constructor.
            gSettings.SaveNodeSettings(*m_Store, *m_Secrets);
            break;
        case LogPage:
            gSettings.SaveLogSettings(*m_Store);
            break;
        case NetworkPage:
            // The selection goes along because the interface choice has no saver and is not yet in
            // gSettings.
            m_Interfaces.SaveNetworkSettings(selection, gSettings, *m_Store);
            break;
        case PlanViewPage:
            gSettings.SavePlanViewSettings(*m_Store);
            break;
        // Stands for FixturePage, the only page in the list without a case of its own.
        default:
            gSettings.SaveFixtureSettings(*m_Store);
            break;
        }
    }
    if (m_Store != nullptr)
    {
        tsSettings::FlushStore(*m_Store);
    }
    // Comes after the savers, so the library gets the addresses just stored.
    ApplyDownloadAddresses();
}

// There are two ways through: a close that can be vetoed ends with the window hidden, or still
// open after a refused address; one that cannot be vetoed stores what is acceptable and lets the
// window go.
void tsSettingsDialog::OnClose(wxCloseEvent& event)
{
    // A download address that would be refused is told now, not at the first download.
    const wxString refusal = m_Book != nullptr ? CheckDownloadFields() : wxString();
    // Before the pages exist nothing can have been typed, so the refusal is empty then.
    if (!refusal.empty())
    {
        kbShowMessage(refusal, _("Download Address"), wxOK | wxICON_WARNING | wxCENTRE);
        if (event.CanVeto())
        {
            // The window stays open on the page with the refused entry, and nothing has been
            // stored at this point.
            event.Veto();
            m_Book->SetSelection(PathsPage);
            return;
        }
        // Closed for good (the program ends): the download fields keep the values they had.
        for (const AddressField& f : m_AddressFields)
        {
            // The savers in StoreAll read these fields, so putting the old values back keeps the
            // refused entry out of the settings. All download rows go back, not only the refused
            // one; the other pages are still saved as typed.
            f.field->ChangeValue(*f.value);
        }
    }
    // Has to come before Show(false), which refills the password field from gSettings and would
    // lose a new password.
    StoreAll();
    // The dialog lives as long as the main window: closing only hides it.
    if (event.CanVeto())
    {
        event.Veto();
        Show(false);
        return;
    }
    // This close cannot be refused, so the event goes on to the default handling.
    event.Skip();
}
