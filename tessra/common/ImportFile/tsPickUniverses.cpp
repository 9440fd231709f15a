/*
 * Lets the user assign each imported universe name to a universe of the show, by hand or by
 * number, and returns the chosen names. The imported names and their targets are two arrays paired
 * by index, and a matched name is marked in place with the match prefix. The imported list shows
 * names without that prefix and uses colour instead, so a row's text is looked up both with and
 * without it. Auto Match tries the universe ID first and then the numbers read from the available
 * names; if no universe is listed, it first creates some in the pool. After a change the affected
 * list is filled again from its source.
 */
#include "ImportFile/tsPickUniverses.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageSink.h"
#include "ImportFile/tsImportRun.h"
#include "Object/kbColorProperty.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
const wxColour kMatched(0, 255, 0);
const wxColour kUnmatched(255, 0, 0);
const wxColour kGrey(150, 150, 150);

// The lists allow a single selection, so the first selected row is the only one; -1 when there is
// none.
long SelectedRow(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Style 1 makes GetAvailableNumbers read the universe names as letters instead of numbers.
bool Letters()
{
    return gSettings.UniverseEnumerateStyle.Get() == 1;
}
} // namespace

// The list events are bound for any ID, so both lists reach the same handlers. That is why the
// handlers ask the lists for their selection and ignore the event; activating a row in either list
// does the same as the Match button.
wxBEGIN_EVENT_TABLE(tsPickUniverses, wxDialog) EVT_LIST_ITEM_SELECTED(wxID_ANY,
                                                                      tsPickUniverses::OnSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, tsPickUniverses::OnDeselected)
        EVT_LIST_ITEM_ACTIVATED(wxID_ANY, tsPickUniverses::OnActivated)
            EVT_BUTTON(tsPickUniverses::MatchId, tsPickUniverses::OnMatch)
                EVT_BUTTON(tsPickUniverses::AutoMatchId, tsPickUniverses::OnAutoMatch)
                    EVT_BUTTON(tsPickUniverses::AddUniversesId,
                               tsPickUniverses::OnAddUniverses) wxEND_EVENT_TABLE()

                        tsPickUniverses::tsPickUniverses(wxWindow* parent, const wxString& title,
                                                         const wxArrayString& names,
                                                         const wxArrayString& targets, kbPool* pool)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      unknowUniverses(names), pickedUniverses(targets), m_Pool(pool)
{
    wxASSERT_MSG(unknowUniverses.GetCount() == pickedUniverses.GetCount(),
                 "unknowUniverses.GetCount() == pickedUniverses.GetCount()");
    // The assertion reports a mismatch but does not mend it. After this line every imported name
    // has a target, empty if none was given, so the indexing by name position stays in range.
    pickedUniverses.resize(unknowUniverses.size());

    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(kGrey);
    panel->SetForegroundColour(*wxBLACK);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY,
                                "First select an imported universe and the corresponding available "
                                "universe.\nThen click the 'Match' button. Fixtures using unmatched "
                                "universes will be left unpatched."),
               0, wxALL, 5);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(panel, wxID_ANY, "Imported Universes"), 0, wxBOTTOM, 2);
    m_ImportedList = new wxListCtrl(panel, ImportedListId, wxDefaultPosition, wxSize(250, -1),
                                    wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    m_ImportedList->InsertColumn(0, _("Imported Universes"), wxLIST_FORMAT_LEFT, 200);
    left->Add(m_ImportedList, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(panel, wxID_ANY, "Available Universes"), 0, wxBOTTOM, 2);
    m_AvailableList = new wxListCtrl(panel, AvailableListId, wxDefaultPosition, wxDefaultSize,
                                     wxLC_REPORT | wxLC_SINGLE_SEL);
    m_AvailableList->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 200);
    m_AvailableList->InsertColumn(1, _("ID"), wxLIST_FORMAT_LEFT, 50);
    m_AvailableList->InsertColumn(2, _("Type"), wxLIST_FORMAT_LEFT, 70);
    right->Add(m_AvailableList, 1, wxEXPAND);
    lists->Add(left, 1, wxEXPAND | wxALL, 5);
    lists->Add(right, 1, wxEXPAND | wxALL, 5);
    sizer->Add(lists, 1, wxEXPAND);
    m_StatusLabel = new wxStaticText(panel, wxID_ANY, "No universe selected");
    sizer->Add(m_StatusLabel, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(panel, MatchId, "Match"), 0, wxALL, 10);
    buttons->Add(new wxButton(panel, AutoMatchId, "Auto Match"), 0, wxALL, 10);
    auto* add = new wxButton(panel, AddUniversesId, "Add Universes");
    // Greyed out when no service is set that could add universes.
    add->Enable(bool(tsImportServices::Get().addUniverses));
    buttons->Add(add, 0, wxALL, 10);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel")), 0, wxALL, 10);
    buttons->Add(new wxButton(panel, wxID_OK, _("Ok")), 0, wxALL, 10);
    sizer->Add(buttons, 0, wxEXPAND);
    panel->SetSizer(sizer);
    auto* own = new wxBoxSizer(wxVERTICAL);
    own->Add(panel, 1, wxEXPAND);
    SetSizer(own);
    SetSize(wxSize(700, 500));
    Centre();

    FillImportedList();
    FillAvailableList();
}

void tsPickUniverses::AddUniverses()
{
    // The wizard offers the imported numbers the show has no universe of, lowest to highest.
    std::vector<int> missing;
    const int type = gSettings.DefaultUniverseType.Get();
    for (const wxString& name : unknowUniverses)
    {
        const int n = tsImportRun::ImportedUniverseNumber(name);
        const long id = tsImportRun::UniverseIdFor(type, n);
        // The ID is used only once n is known to be a number, and only numbers within the type's
        // range and without a universe in the show are kept.
        if (n != -1 && IsUniverseNumberInRange(type, id) &&
            tsUniverse::Find(static_cast<int>(id), type) == nullptr)
        {
            missing.push_back(n);
        }
    }
    std::sort(missing.begin(), missing.end());
    // The service takes a start and a count, not a list, so gaps are included: missing numbers 3,
    // 5 and 6 ask for 4 universes from 3. With nothing missing it is offered 1 universe from 0.
    const int count = missing.empty() ? 1 : missing.back() - missing.front() + 1;
    const int first = missing.empty() ? 0 : missing.front();
    wxArrayString notes;
    if (const auto& add = tsImportServices::Get().addUniverses)
    {
        notes = add(this, count, first);
    }
    // The imported rows and their targets stay as they were.
    FillAvailableList();
    ShowNotes(notes);
}

// Joins the notes into one message, a line for each, and shows nothing when there are none.
void tsPickUniverses::ShowNotes(const wxArrayString& notes)
{
    if (notes.empty())
    {
        return;
    }
    // What was not made as asked, so that no universe is patched one off without a word.
    wxString text;
    for (const wxString& line : notes)
    {
        text += (text.empty() ? "" : "\n") + line;
    }
    kbShowMessage(text, "Message", wxOK | wxCENTRE);
}

void tsPickUniverses::OnAddUniverses(wxCommandEvent&)
{
    AddUniverses();
}

wxArrayString tsPickUniverses::Pick(kbPool* pool, wxWindow* parent, const wxString& title,
                                    const wxArrayString& keys, const wxArrayString& targets)
{
    tsPickUniverses picker(parent, title, keys, targets, pool);
    picker.ShowModal();
    return picker.pickedUniverses;
}

// Reads the number at the end of the text, looking no further back than start. "Universe 12" gives
// 12 and "Universe -3" gives -3. Text that does not end in a digit, such as "12 A", and numbers
// above INT_MAX give -1.
int tsPickUniverses::ParseUniverseNumber(const wxString& text, size_t start)
{
    if (start >= text.length())
    {
        return -1;
    }
    // The digits at the end, with a sign right before them.
    size_t first = text.length();
    while (first > start && text[first - 1] >= '0' && text[first - 1] <= '9')
    {
        --first;
    }
    if (first == text.length())
    {
        return -1;
    }
    bool negative = false;
    // A sign counts only if it lies at or after start.
    if (first > start && (text[first - 1] == '+' || text[first - 1] == '-'))
    {
        negative = text[first - 1] == '-';
    }
    // Wider than int, so the limit can be tested after each digit: the value is at most INT_MAX
    // before it is multiplied, and the product still fits.
    long long value = 0;
    for (size_t i = first; i < text.length(); ++i)
    {
        value = value * 10 + (text[i].GetValue() - '0');
        if (value > INT_MAX)
        {
            return -1;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

// Takes the last word if it is a single letter, in either case: "Universe C" and "c" both give 3.
// A longer last word such as "AB" gives -1, as does a name ending in a blank.
int tsPickUniverses::ParseUniverseLetter(const wxString& text)
{
    const wxString last = text.Contains(" ") ? text.AfterLast(' ') : text;
    if (last.length() != 1)
    {
        return -1;
    }
    const wxUint32 c = last[0].GetValue();
    if (c >= 'a' && c <= 'z')
    {
        return static_cast<int>(c - 'a') + 1;
    }
    if (c >= 'A' && c <= 'Z')
    {
        return static_cast<int>(c - 'A') + 1;
    }
    return -1;
}

// Rows are inserted in array order, so row i shows name i, without its prefix and in the colour of
// its state. The old selection goes with the deleted rows; the list is only scrolled back to where
// it was.
void tsPickUniverses::FillImportedList()
{
    const long selected = SelectedRow(m_ImportedList);
    m_ImportedList->DeleteAllItems();
    for (size_t i = 0; i < unknowUniverses.size(); ++i)
    {
        const wxString& name = unknowUniverses[i];
        const bool matched = tsImportRun::HasMatchPrefix(name);
        const long row = m_ImportedList->InsertItem(static_cast<long>(i),
                                                    tsImportRun::WithoutMatchPrefix(name));
        m_ImportedList->SetItemTextColour(row, matched ? kMatched : kUnmatched);
    }
    if (selected >= 0 && selected < m_ImportedList->GetItemCount())
    {
        m_ImportedList->EnsureVisible(selected);
    }
}

void tsPickUniverses::FillAvailableList()
{
    const long selected = SelectedRow(m_AvailableList);
    m_AvailableList->DeleteAllItems();
    // Counted apart from the loop, so an object that is not a universe leaves no gap in the rows.
    long row = 0;
    for (kbObjectWithProperties* object : tsUniverse::ShowUniverseList())
    {
        auto* universe = dynamic_cast<tsUniverse*>(object);
        if (universe == nullptr)
        {
            continue;
        }
        const int type = universe->GetUniverseType();
        wxString id;
        // Type 1 IDs are stored from 0. ID 10 is shown as "0A" in hex, or as "11" in decimal,
        // where counting starts at 1. Other types show the ID as it is.
        if (type == 1)
        {
            id = gSettings.ArtNetHex.Get() ? wxString::Format("%02X", universe->GetId())
                                           : wxString::Format("%u", universe->GetId() + 1);
        }
        else
        {
            id = wxString::Format("%u", universe->GetId());
        }
        // The name has to stay in column 0: Match and AutoMatch take the target from there, and
        // GetAvailableNumbers reads its numbers from it.
        m_AvailableList->InsertItem(row, universe->GetName());
        m_AvailableList->SetItem(row, 1, id);
        m_AvailableList->SetItem(row, 2, UniverseTypeName(type));
        m_AvailableList->SetItemTextColour(row, kGrey);
        ++row;
    }
    if (selected >= 0 && selected < m_AvailableList->GetItemCount())
    {
        m_AvailableList->EnsureVisible(selected);
    }
}

// Row texts carry no prefix, so a name already matched is found only by the second search. Both
// searches respect case.
int tsPickUniverses::FindImported(const wxString& rowText) const
{
    int found = unknowUniverses.Index(rowText, true);
    if (found == wxNOT_FOUND)
    {
        found = unknowUniverses.Index(tsImportRun::MatchPrefix() + rowText, true);
    }
    return found;
}

void tsPickUniverses::OnSelected(wxListEvent&)
{
    // A click in the available list arrives here as well; the label then still tells about the
    // imported row, or stays unchanged if none is selected.
    const long row = SelectedRow(m_ImportedList);
    if (row < 0)
    {
        return;
    }
    const int found = FindImported(m_ImportedList->GetItemText(row));
    if (found != wxNOT_FOUND)
    {
        m_StatusLabel->SetLabel("Matched to: " + pickedUniverses[static_cast<size_t>(found)]);
    }
}

void tsPickUniverses::OnDeselected(wxListEvent&) {}

void tsPickUniverses::OnActivated(wxListEvent&)
{
    Match();
}

void tsPickUniverses::OnMatch(wxCommandEvent&)
{
    Match();
}

void tsPickUniverses::OnAutoMatch(wxCommandEvent&)
{
    AutoMatch();
}

// Assigns the selected available universe to the selected imported name. Several imported names
// may get the same target.
void tsPickUniverses::Match()
{
    const long imported = SelectedRow(m_ImportedList);
    if (imported < 0)
    {
        kbShowMessage("No Imported Universe Selected", "Message", wxOK | wxCENTRE);
        return;
    }
    const long available = SelectedRow(m_AvailableList);
    if (available < 0)
    {
        kbShowMessage("No Available Universe Selected", "Message", wxOK | wxCENTRE);
        return;
    }
    const wxString text = m_ImportedList->GetItemText(imported);
    // A name found without the prefix is marked now. One that is already marked is found by the
    // second search and keeps its single prefix, so matching it again only replaces the target.
    int found = unknowUniverses.Index(text, true);
    if (found != wxNOT_FOUND)
    {
        unknowUniverses[static_cast<size_t>(found)] = tsImportRun::MatchPrefix() + text;
    }
    else
    {
        found = unknowUniverses.Index(tsImportRun::MatchPrefix() + text, true);
    }
    if (found == wxNOT_FOUND)
    {
        return;
    }
    pickedUniverses[static_cast<size_t>(found)] = m_AvailableList->GetItemText(available, 0);
    FillImportedList();
}

// One entry for each row, in row order, so that AutoMatch can turn a position in the result back
// into a row.
std::vector<int> tsPickUniverses::GetAvailableNumbers() const
{
    std::vector<int> numbers;
    const bool letters = Letters();
    for (long row = 0; row < m_AvailableList->GetItemCount(); ++row)
    {
        const wxString name = m_AvailableList->GetItemText(row, 0);
        int n = letters ? ParseUniverseLetter(name) : ParseUniverseNumber(name);
        // Names such as "3 sACN" have their number in front, where ParseUniverseNumber does not
        // look.
        if (n == -1 && !letters)
        {
            n = ParseNumberAndType(name);
        }
        // Names without a number are entered as -1 and not left out, or the later entries would
        // point to the wrong rows.
        numbers.push_back(n);
    }
    return numbers;
}

void tsPickUniverses::AutoMatch()
{
    // Has to come before the numbers are read, since they are taken from the rows this call adds.
    if (m_AvailableList->GetItemCount() == 0)
    {
        CreateUniversesForImported();
    }
    const std::vector<int> numbers = GetAvailableNumbers();
    int matched = 0;
    for (size_t i = 0; i < unknowUniverses.size(); ++i)
    {
        const int n = tsImportRun::ImportedUniverseNumber(unknowUniverses[i]);
        // A name without a number keeps whatever target it had, for instance one matched by hand.
        if (n == -1)
        {
            continue;
        }
        // The universe of that ID first: names like "Universe 1" may stand on ID 2.
        wxString target;
        if (const tsUniverse* byId = tsImportRun::FindUniverseById(n))
        {
            target = byId->GetName();
        }
        else
        {
            // The first row with the number wins: for number 4 and rows reading 1, 4, 7 the
            // position is 1, and the target is the name in row 1. Without such a row the name
            // keeps its earlier state.
            const auto at = std::find(numbers.begin(), numbers.end(), n);
            if (at == numbers.end())
            {
                continue;
            }
            target = m_AvailableList->GetItemText(at - numbers.begin(), 0);
        }
        pickedUniverses[i] = target;
        // Running Auto Match again replaces targets but must not add a second prefix.
        if (!tsImportRun::HasMatchPrefix(unknowUniverses[i]))
        {
            unknowUniverses[i] = tsImportRun::MatchPrefix() + unknowUniverses[i];
        }
        ++matched;
    }
    FillImportedList();
    // A click that changes nothing must not look like one that was never made.
    m_StatusLabel->SetLabel(
        wxString::Format("Auto Match: %d of %zu imported universes matched", matched,
                         unknowUniverses.size()));
}

// Reads names made of a number and a type: "12 sACN" gives 12, while "sACN 12" gives -1 because
// "12" is no type. Extra blanks around the name or between its two parts do not matter.
int tsPickUniverses::ParseNumberAndType(const wxString& name)
{
    wxString text = name;
    text.Trim(true).Trim(false);
    const int blank = text.Find(' ');
    if (blank == wxNOT_FOUND)
    {
        return -1;
    }
    wxString type = text.Mid(static_cast<size_t>(blank) + 1);
    type.Trim(false);
    if (type != "sACN" && type != "Art-Net" && type != "Veldcast")
    {
        return -1;
    }
    const wxString digits = text.Left(static_cast<size_t>(blank));
    // The first word must be digits only, because ParseUniverseNumber looks just at the end and
    // would accept "Main12" as 12.
    for (const wxUniChar c : digits)
    {
        if (c < '0' || c > '9')
        {
            return -1;
        }
    }
    return ParseUniverseNumber(digits);
}

// Makes a universe for each number among the imported names and adds them to the pool. Without a
// pool nothing is created, and AutoMatch goes on with an empty list.
void tsPickUniverses::CreateUniversesForImported()
{
    kbPool* pool = m_Pool;
    if (pool == nullptr)
    {
        return;
    }
    std::vector<int> numbers;
    for (const wxString& name : unknowUniverses)
    {
        const int n = tsImportRun::ImportedUniverseNumber(name);
        if (n != -1)
        {
            numbers.push_back(n);
        }
    }
    // std::unique removes only neighbouring duplicates, so the numbers are sorted first: 3, 1, 3
    // becomes 1, 3.
    std::sort(numbers.begin(), numbers.end());
    // One universe per number: two names of one number match the same universe.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    wxArrayString notes;
    std::vector<std::unique_ptr<tsUniverse>> made =
        tsImportRun::MakeImportUniverses(numbers, gSettings.DefaultUniverseType.Get(), notes);
    for (size_t i = 0; i < made.size(); ++i)
    {
        tsUniverse* universe = made[i].get();
        if (auto* colour = dynamic_cast<kbColorProperty*>(universe->FindPropertyByLabel("Universe Color")))
        {
            // The colour follows the position among the new universes, not the universe number.
            colour->SetValue(GetPaletteColour(static_cast<int>(i)));
        }
        // Joins the sACN group once; the type's range applies.
        universe->ApplyType();
        // Ownership passes only when the pool accepts the universe, hence the release after this
        // test. On a refusal the loop ends, and the unique pointers delete this universe and those
        // after it.
        if (!pool->Add(universe, true))
        {
            break;
        }
        made[i].release();
        // Selected once pooled: the panes hear of the selection only through the pool.
        universe->SetSelected(true, true);
    }
    // Also needed after an early end of the loop, so that the universes added until then are
    // listed and AutoMatch can read them.
    FillAvailableList();
    ShowNotes(notes);
}
