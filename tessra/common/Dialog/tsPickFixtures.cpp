/*
 * Shows the outside names beside a library tree and records the user's pairing in two parallel
 * arrays, where index i of one belongs to index i of the other. Matching finds the array entry by
 * the selected row's text, marks the name with the prefix, rebuilds the target from the tree node
 * and its ancestors, and refills the list. Typing in the search field starts a timer whose expiry
 * rebuilds the tree from the full library list. Tree labels are parsed back into names, so
 * FillLibraryTree and MatchSelected must agree on the label layout.
 */
#include "Dialog/tsPickFixtures.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "Dialog/kbMessageSink.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"

namespace
{
// Turns the separators of a target into spaces for display: "Acme?Spot?Wide" becomes "Acme Spot
// Wide". Imported names are shown this way too, so a lookup by row text has to blank the stored
// name before comparing.
wxString Blanked(wxString text)
{
    text.Replace("?", " ");
    return text;
}

void Tell(const wxString& text)
{
    kbShowMessage(text, "Message", wxOK | wxCENTRE);
}
} // namespace

const wxString& tsPickFixtures::MatchPrefix()
{
    // The four bytes decode to two characters, the number FillImportedList skips with Mid(2); a
    // prefix of another length needs a change there as well.
    static const wxString prefix = wxString::FromUTF8("\xC3\x82\xC2\xA7");
    return prefix;
}

tsPickFixtures::tsPickFixtures(wxWindow* parent, const wxString& title,
                               const wxArrayString& unknowFixtures_,
                               const wxArrayString& pickedFixtures_, bool explanation)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      unknowFixtures(unknowFixtures_), pickedFixtures(pickedFixtures_),
      m_SearchTimer(this, SearchTimerId)
{
    wxASSERT(unknowFixtures.GetCount() == pickedFixtures.GetCount());
    // Every name needs its target slot, whatever the caller handed in.
    while (pickedFixtures.size() < unknowFixtures.size())
    {
        pickedFixtures.Add(wxString());
    }
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(wxColour(150, 150, 150));
    panel->SetForegroundColour(wxColour(0, 0, 0));
    auto* main = new wxBoxSizer(wxVERTICAL);
    if (explanation)
    {
        main->Add(new wxStaticText(panel, wxID_ANY,
                                   "Some fixtures could not be found in your current library and "
                                   "are not included in this file.\nYou can match them here to "
                                   "an existing fixture in your library."),
                  0, wxALL, 5);
    }
    main->Add(new wxStaticText(panel, wxID_ANY,
                               "Select an imported fixture and the corresponding fixture from the "
                               "fixture library.\nThen click the 'Match' button. Unmatched "
                               "fixtures will not be imported."),
              0, wxALL, 5);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(panel, wxID_ANY, "Imported Fixtures"), 0);
    m_ImportedList = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(250, -1),
                                    wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    m_ImportedList->InsertColumn(0, _("Fixture"), wxLIST_FORMAT_LEFT, 600);
    left->Add(m_ImportedList, 1, wxEXPAND);
    columns->Add(left, 1, wxEXPAND | wxALL, 5);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(panel, wxID_ANY, "Fixture Library"), 0);
    m_SearchField = new wxSearchCtrl(panel, SearchId);
    right->Add(m_SearchField, 0, wxEXPAND);
    m_LibraryTree = new wxTreeCtrl(panel, TreeId, wxDefaultPosition, wxDefaultSize,
                                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    right->Add(m_LibraryTree, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND | wxALL, 5);
    main->Add(columns, 1, wxEXPAND);
    m_StatusLabel = new wxStaticText(panel, wxID_ANY, "No fixture selected");
    main->Add(m_StatusLabel, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(panel, MatchId, "Match"), 0, wxALL, 10);
    buttons->Add(new wxButton(panel, UnmatchId, "Unmatch"), 0, wxALL, 10);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel")), 0, wxALL, 10);
    buttons->Add(new wxButton(panel, wxID_OK, _("Ok")), 0, wxALL, 10);
    main->Add(buttons, 0, wxEXPAND);
    panel->SetSizer(main);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);
    // A scale factor of 1.5 gives 1050 by 750.
    SetSize(static_cast<int>(700 * gScaleFactor), static_cast<int>(500 * gScaleFactor));
    Centre();

    m_ImportedList->Bind(wxEVT_LIST_ITEM_SELECTED, &tsPickFixtures::OnImportedSelected, this);
    m_ImportedList->Bind(wxEVT_LIST_ITEM_DESELECTED, [](wxListEvent&) {});
    m_ImportedList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { MatchSelected(true); });
    // Button events travel up from the panel to the dialog, so they are bound here by id.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MatchSelected(true); }, MatchId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MatchSelected(false); }, UnmatchId);
    m_LibraryTree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { MatchSelected(true); });
    // Each change of the text restarts the one-shot timer, so the tree is rebuilt once typing has
    // paused for 300 ms and not for every letter.
    m_SearchField->Bind(wxEVT_TEXT,
                        [this](wxCommandEvent&) { m_SearchTimer.StartOnce(SearchDelayMs); });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { FilterLibrary(m_SearchField->GetValue()); },
        SearchTimerId);

    FillImportedList();
    // The root must exist before the first FillLibraryTree, which clears and fills its children.
    // It stays for the life of the dialog, and m_RootNode with it.
    m_RootNode = m_LibraryTree->AddRoot("Manufacturers");
    if (gFixtureLibrary != nullptr)
    {
        // This full list is kept unfiltered, since every search starts from it again. Without a
        // library it stays empty and the tree shows only its root.
        m_LibraryList = gFixtureLibrary->GetFixtureList();
    }
    FillLibraryTree(m_LibraryList, false);
    m_LibraryTree->Expand(m_RootNode);
}

wxArrayString tsPickFixtures::PickForShow(const wxArrayString& names)
{
    tsPickFixtures dialog(nullptr, "Could not find some Fixtures", names,
                          wxArrayString(names.size(), wxString()), true);
    dialog.ShowModal();
    // The result is copied out before the local dialog is destroyed. A name left unmatched has an
    // empty text at its index.
    return dialog.pickedFixtures;
}

// With "~~~", "a~~~~~~b" gives "a", "" and "b", while "a~~~" gives only "a".
wxArrayString tsPickFixtures::SplitEntry(const wxString& text, const wxString& separator)
{
    wxArrayString pieces;
    wxString rest = text;
    // An empty separator would be found at 0 forever without shortening the rest, so it skips the
    // loop and the whole text becomes one piece.
    int at = separator.empty() ? wxNOT_FOUND : rest.Find(separator);
    while (at != wxNOT_FOUND)
    {
        pieces.Add(rest.Left(static_cast<size_t>(at)));
        rest = rest.Mid(static_cast<size_t>(at) + separator.length());
        at = rest.Find(separator);
    }
    if (!rest.empty())
    {
        pieces.Add(rest);
    }
    return pieces;
}

// Builds the levels by comparing each entry with the one before it, so entries of one
// manufacturer, and of one fixture, must be adjacent to share a node. "Acme~~~Spot~~~Wide~~~12"
// becomes Acme, Spot, "Wide 12"; the three-piece "Acme~~~Spot~~~12" becomes Acme, "Spot 12" with
// no level below.
void tsPickFixtures::FillLibraryTree(const wxArrayString& entries, bool expandAll)
{
    m_LibraryTree->DeleteChildren(m_RootNode);
    wxString previousManufacturer;
    wxString previousFixture;
    wxTreeItemId manufacturerNode;
    wxTreeItemId fixtureNode;
    for (const wxString& entry : entries)
    {
        const wxArrayString pieces = SplitEntry(entry, "~~~");
        const size_t n = pieces.size();
        // A short entry reads its missing pieces as empty texts.
        const auto piece = [&pieces](size_t i)
        { return i < pieces.size() ? pieces[i] : wxString(); };
        if (!manufacturerNode.IsOk() || piece(0) != previousManufacturer)
        {
            manufacturerNode = m_LibraryTree->AppendItem(m_RootNode, piece(0));
            previousManufacturer = piece(0);
            // Forgetting the fixture makes an equally named one under the next manufacturer get
            // its own node.
            previousFixture.clear();
            fixtureNode = wxTreeItemId();
        }
        if (!fixtureNode.IsOk() || piece(1) != previousFixture)
        {
            fixtureNode = m_LibraryTree->AppendItem(manufacturerNode,
                                                    n < 4 ? piece(1) + " " + piece(2) : piece(1));
            previousFixture = piece(1);
        }
        if (n == 4)
        {
            m_LibraryTree->AppendItem(fixtureNode, piece(2) + " " + piece(3));
        }
    }
    if (expandAll)
    {
        m_LibraryTree->ExpandAll();
    }
}

// Rebuilds the rows from the names, row i for name i, green when matched and red when not. The
// prefix is stripped from the shown text, which is why lookups by row text try it both with and
// without the prefix.
void tsPickFixtures::FillImportedList()
{
    const long selected = SelectedRow();
    m_ImportedList->DeleteAllItems();
    for (size_t i = 0; i < unknowFixtures.size(); ++i)
    {
        const wxString& name = unknowFixtures[i];
        const bool matched = name.StartsWith(MatchPrefix());
        const long row =
            m_ImportedList->InsertItem(static_cast<long>(i), Blanked(matched ? name.Mid(2) : name));
        m_ImportedList->SetItemTextColour(row, matched ? wxColour(0, 255, 0) : wxColour(255, 0, 0));
    }
    if (selected >= 0 && selected < m_ImportedList->GetItemCount())
    {
        // Deleting the rows dropped the selection. The old row is only scrolled back into view, so
        // the next match needs a new selection.
        m_ImportedList->EnsureVisible(selected);
    }
}

// Returns the first index whose blanked name equals the text, or -1. The text must carry the
// prefix to find a matched name.
int tsPickFixtures::FindImportedEntry(const wxString& text) const
{
    for (size_t i = 0; i < unknowFixtures.size(); ++i)
    {
        if (Blanked(unknowFixtures[i]) == text)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

long tsPickFixtures::SelectedRow() const
{
    return m_ImportedList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void tsPickFixtures::OnImportedSelected(wxListEvent& event)
{
    const wxString text = m_ImportedList->GetItemText(event.GetIndex());
    int at = FindImportedEntry(text);
    if (at < 0)
    {
        // The row text has no prefix, so a matched name is found only on this second try.
        at = FindImportedEntry(MatchPrefix() + text);
    }
    if (at < 0)
    {
        return;
    }
    m_StatusLabel->SetLabel("Matched to: " + Blanked(pickedFixtures[static_cast<size_t>(at)]));
}

// Changes the name's prefix and its target together, so that a prefixed name has a target and
// unmatching clears both. The checks for a missing or unsuitable selection come before any change,
// so a refused match leaves both arrays as they were.
void tsPickFixtures::MatchSelected(bool match)
{
    const long row = SelectedRow();
    if (row < 0)
    {
        Tell("No Imported Fixture Selected");
        return;
    }
    const wxString text = m_ImportedList->GetItemText(row);
    if (!match)
    {
        const int at = FindImportedEntry(MatchPrefix() + text);
        if (at < 0)
        {
            // The selected name is not matched, so there is nothing to undo.
            return;
        }
        const auto i = static_cast<size_t>(at);
        unknowFixtures[i] = unknowFixtures[i].Mid(MatchPrefix().length());
        pickedFixtures[i].clear();
        FillImportedList();
        return;
    }
    const wxTreeItemId node = m_LibraryTree->GetSelection();
    if (!node.IsOk())
    {
        Tell("No Library Fixture Selected");
        return;
    }
    // Only a leaf stands for a complete choice. The root is tested by itself because it has no
    // children when the library or the search result is empty.
    if (node == m_RootNode || m_LibraryTree->ItemHasChildren(node))
    {
        Tell("Please make sure to have a fixture selected instead of a root item");
        return;
    }
    int at = FindImportedEntry(text);
    if (at >= 0)
    {
        // A first match adds the prefix. A name that already has it is found in the other branch
        // and only gets a new target, so the prefix is not doubled.
        unknowFixtures[static_cast<size_t>(at)] =
            MatchPrefix() + unknowFixtures[static_cast<size_t>(at)];
    }
    else
    {
        at = FindImportedEntry(MatchPrefix() + text);
    }
    if (at < 0)
    {
        return;
    }
    const wxTreeItemId parent = m_LibraryTree->GetItemParent(node);
    wxString manufacturer;
    wxString fixture;
    wxString mode;
    // A leaf two levels below the root came from a three-piece entry: "Spot 12" under Acme loses
    // its last word and gives "Acme?Spot?" with an empty mode. One level deeper, "Wide 12" under
    // Spot gives "Acme?Spot?Wide". Cutting at the last space keeps names that contain spaces, as
    // in "Wide Beam 12".
    if (m_LibraryTree->GetItemParent(parent) == m_RootNode)
    {
        manufacturer = m_LibraryTree->GetItemText(parent);
        fixture = m_LibraryTree->GetItemText(node).BeforeLast(' ');
    }
    else
    {
        manufacturer = m_LibraryTree->GetItemText(m_LibraryTree->GetItemParent(parent));
        fixture = m_LibraryTree->GetItemText(parent);
        mode = m_LibraryTree->GetItemText(node).BeforeLast(' ');
    }
    pickedFixtures[static_cast<size_t>(at)] = manufacturer + "?" + fixture + "?" + mode;
    FillImportedList();
}

void tsPickFixtures::FilterLibrary(const wxString& text)
{
    m_FilteredList.clear();
    const wxString lower = text.Lower();
    for (const wxString& entry : m_LibraryList)
    {
        // The whole entry is searched, so a hit in any of its pieces keeps it. An empty text is
        // contained in every entry and brings back the full list.
        if (entry.Lower().Contains(lower))
        {
            m_FilteredList.Add(entry);
        }
    }
    // Search results are expanded so that the hits are visible; the full list is not.
    FillLibraryTree(m_FilteredList, !text.empty());
}
