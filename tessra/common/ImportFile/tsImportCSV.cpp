/*
 * Lets the user teach an import which columns of a CSV patch file hold which field, and hands out
 * each row's texts and numbers accordingly. The constructor reads the adjustment file, then the
 * patch file, then applies the skip counts, before any control of the dialog exists. The controls
 * are made when the dialog is first shown or a control is asked for, and take over what was
 * loaded. The row getters at the end read the table and the learnt columns, so they work with or
 * without the controls.
 */
#include "ImportFile/tsImportCSV.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Canvas/kbBaseCanvas.h"
#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "ImportFile/tsImportProgressWindow.h"
#include "ImportFile/tsImportRun.h"
#include "Object/kbPool.h"
#include "Object/kbProperty.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// The texts for one field: the status while nothing is learnt, whose part before the colon also
// starts the learnt status, and the second line put under a learnt column's letter.
struct FieldText
{
    const char* unknown;
    const char* suffix;
};
// Indexed by tsCsvField, so the order has to follow that enumeration.
const FieldText kFields[kCsvFieldCount] = {
    {"ID Column: Unknown", "\nFixture ID"},
    {"Manufacturer Column: Unknown", "\nManufacturer"},
    {"Type Column: Unknown", "\nType"},
    {"Mode Column: Unknown", "\nMode"},
    {"Universe Column: Unknown", "\nUniverse"},
    {"Address Column: Unknown", "\nAddress"},
    {"Name Column: Unknown", "\nName"},
    {"Location Column: Unknown", "\nLocation"},
    {"Info Column: Unknown", "\nInfo"},
    {"X Position Column: Unknown", "\nX Position"},
    {"Y Position Column: Unknown", "\nY Position"},
};
// Separator choice items and their codes.
const int kSeparatorCodes[4] = {',', '\t', ':', ';'};

tsImportCSV::PathAsker& SavePathAsker()
{
    static tsImportCSV::PathAsker asker;
    return asker;
}

// An asker set through SetSavePathAsker answers in place of the file dialog. An empty result means
// that no file was chosen.
wxString AskSavePath(wxWindow* parent)
{
    if (SavePathAsker())
    {
        return SavePathAsker()(parent);
    }
    wxFileDialog dialog(parent, "Save Adjustment File", wxString(), "adjust.adj",
                        "Tessra v4 adjustment file(*.adj)|*.adj", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

const wxColour kShaded(100, 100, 100);
const wxColour kPlain(255, 255, 255);

// A dot wins over a dash wherever they stand: "2.17" and "2-17" give "2", but "A-1.5" gives "A-1".
// Text with neither comes back whole.
wxString CutBeforeFirstDotOrDash(const wxString& text)
{
    int at = text.Find('.');
    if (at == wxNOT_FOUND)
    {
        at = text.Find('-');
    }
    return at == wxNOT_FOUND ? text : text.Left(static_cast<size_t>(at));
}
} // namespace

// The Learn buttons share one handler through a range of ids, both ends included, so the ids from
// FirstLearnId on must stay consecutive.
wxBEGIN_EVENT_TABLE(tsImportCSV, tsBaseDialog)
    EVT_CHOICE(tsImportCSV::SeparatorId, tsImportCSV::OnSeparator)
    EVT_BUTTON(tsImportCSV::ResetId, tsImportCSV::OnReset)
    EVT_COMMAND_RANGE(tsImportCSV::FirstLearnId, tsImportCSV::FirstLearnId + kCsvFieldCount - 1,
                      wxEVT_BUTTON, tsImportCSV::OnLearn)
    EVT_SPINCTRL(tsImportCSV::SkipFirstId, tsImportCSV::OnSkipChanged)
    EVT_SPINCTRL(tsImportCSV::SkipLastId, tsImportCSV::OnSkipChanged)
    EVT_TEXT_ENTER(tsImportCSV::SkipFirstId, tsImportCSV::OnSkipEnter)
    EVT_TEXT_ENTER(tsImportCSV::SkipLastId, tsImportCSV::OnSkipEnter)
wxEND_EVENT_TABLE()

void tsImportCSV::SetSavePathAsker(PathAsker asker)
{
    SavePathAsker() = std::move(asker);
}

wxString tsImportCSV::AskAdjustmentSavePath(wxWindow* parent)
{
    return AskSavePath(parent);
}

// Returns the path written, or an empty string when no file was chosen or the write failed. A name
// chosen here stays in path even after a failed write, so the next save goes to it without asking.
wxString tsImportCSV::SaveAdjustment(wxWindow* parent, wxString& path,
                                     const tsAdjustment& adjustment, tsImportKind kind)
{
    if (path.empty())
    {
        path = AskSavePath(parent);
        if (path.empty())
        {
            return wxString();
        }
    }
    if (!tsAdjustmentFile::Write(adjustment, kind, path))
    {
        kbShowMessage("Could not write the adjustment file " + path + ".", "Message",
                      wxOK | wxCENTRE);
        return wxString();
    }
    return path;
}

wxString tsImportCSV::UnknownStatus(tsCsvField field)
{
    return kFields[static_cast<int>(field)].unknown;
}

tsImportCSV::tsImportCSV(wxWindow* parent, const wxString& patchPath,
                         const wxString& adjustmentPath)
    : m_Parent(parent), m_PatchPath(patchPath), m_AdjustmentPath(adjustmentPath)
{
    // The order matters: the adjustment file names the separator the patch file is split with, and
    // ApplySkipRows checks its counts against the rows that were read. LoadCsvFile also zeroes the
    // shaded counts, so it has to run before them.
    LoadAdjustmentFile(m_AdjustmentPath);
    // The choice shows the separator in use, "," too when no file named one.
    m_SeparatorItem = SeparatorItemOf(m_Adjust.separator);
    LoadCsvFile(m_PatchPath);
    ApplySkipRows(m_Adjust.skipFirst, m_Adjust.skipLast);
}

// Gives wxNOT_FOUND for a code the list does not offer. Such a separator can still split the file;
// the choice just has no item for it.
int tsImportCSV::SeparatorItemOf(int separator)
{
    for (int i = 0; i < 4; ++i)
    {
        if (kSeparatorCodes[i] == separator)
        {
            return i;
        }
    }
    return wxNOT_FOUND;
}

tsImportCSV::~tsImportCSV() = default;

// Builds the window once. An existing grid marks the work as done, so the getters for controls can
// call this first at no cost.
void tsImportCSV::MakeControls()
{
    if (m_Grid != nullptr)
    {
        return;
    }
    Create(m_Parent.get(), wxID_ANY, "Import CSV file", wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* separatorRow = new wxBoxSizer(wxHORIZONTAL);
    separatorRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Separator:"), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Same order as kSeparatorCodes: the selected position is the index into it.
    const wxString items[] = {",", "Tab", ":", ";"};
    m_SeparatorChoice = new wxChoice(m_Panel, SeparatorId, wxDefaultPosition, wxDefaultSize, 4, items);
    if (m_SeparatorItem != wxNOT_FOUND)
    {
        m_SeparatorChoice->SetSelection(m_SeparatorItem);
    }
    separatorRow->Add(m_SeparatorChoice, 0, wxALL, 5);
    sizer->Add(separatorRow, 0, wxEXPAND);

    m_Grid = new wxGrid(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    m_Grid->CreateGrid(0, 0);
    m_Grid->SetMinSize(wxSize(400, 300));
    m_Grid->SetRowLabelSize(50);
    sizer->Add(m_Grid, 1, wxEXPAND | wxALL, 5);

    for (int f = 0; f < kCsvFieldCount; ++f)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // The id carries the field's number; OnLearn gets it back by subtracting FirstLearnId.
        row->Add(new wxButton(m_Panel, FirstLearnId + f, "Learn"), 0, wxALL, 2);
        m_Status[static_cast<size_t>(f)] =
            new wxStaticText(m_Panel, wxID_ANY, GetStatus(static_cast<tsCsvField>(f)));
        row->Add(m_Status[static_cast<size_t>(f)], 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        sizer->Add(row, 0, wxEXPAND);
    }

    auto* skipRow = new wxBoxSizer(wxHORIZONTAL);
    auto spin = [this](int id, int value)
    {
        auto* control = new wxSpinCtrl(m_Panel, id, "0", wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, SkipLimit, 0);
        control->SetValue(value);
        return control;
    };
    skipRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Skip the first"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_SkipFirst = spin(SkipFirstId, m_SkipFirstShown);
    skipRow->Add(m_SkipFirst, 0, wxALL, 5);
    skipRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Rows"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    skipRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Skip the last"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_SkipLast = spin(SkipLastId, m_SkipLastShown);
    skipRow->Add(m_SkipLast, 0, wxALL, 5);
    skipRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Rows"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(skipRow, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(m_Panel, ResetId, "Reset"), 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(m_Panel, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(m_Panel, wxID_OK, "Ok"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    m_Panel->SetSizer(sizer);

    FitDialog();
    SetSize(wxSize(600, GetSize().GetHeight()));
    Centre(wxBOTH);

    // The labels follow the filling because they are set for the columns the grid has by then.
    FillGrid();
    UpdateColumnLabels();
    ShowOpenQuotes();
}

void tsImportCSV::ShowOpenQuotes()
{
    // Once the grid shows the file: the lines named can be looked at.
    if (m_Grid == nullptr || m_OpenQuotesShown || m_Table.GetOpenQuoteCount() == 0)
    {
        return;
    }
    // A new load does not clear this, so a change of separator does not repeat the warning.
    m_OpenQuotesShown = true;
    kbShowMessage(wxFileName(m_PatchPath).GetFullName() + ": " + m_Table.OpenQuoteMessage(),
                  "Warning", wxOK | wxCENTRE | wxICON_WARNING);
}

// Hiding does not build the controls: when none exist it returns false without reaching the base
// class.
bool tsImportCSV::Show(bool show)
{
    if (show)
    {
        MakeControls();
    }
    return m_Grid != nullptr && tsBaseDialog::Show(show);
}

int tsImportCSV::ShowModal()
{
    MakeControls();
    return tsBaseDialog::ShowModal();
}

wxGrid* tsImportCSV::GetGrid()
{
    MakeControls();
    return m_Grid;
}

wxChoice* tsImportCSV::GetSeparatorChoice()
{
    MakeControls();
    return m_SeparatorChoice;
}

wxSpinCtrl* tsImportCSV::GetSkipControl(bool last)
{
    MakeControls();
    return last ? m_SkipLast : m_SkipFirst;
}

// The dialog can own a question only once MakeControls has created its window; until then the
// parent stands in.
wxWindow* tsImportCSV::QuestionParent()
{
    return m_Grid != nullptr ? this : m_Parent.get();
}

// The file's separator and skip counts replace the present ones, while its columns and aliases are
// added to the lists already held. The patch file is not split again here; the constructor loads
// it afterwards.
void tsImportCSV::LoadAdjustmentFile(const wxString& path)
{
    tsAdjustment read;
    wxString readPath = path;
    if (!tsAdjustmentFile::ReadForImport(readPath, tsImportKind::Csv, read))
    {
        // The emptied copy of the path is the sign that the file was refused; the next save then
        // asks for a name. A file that is merely new keeps its path.
        if (!path.empty() && readPath.empty())
        {
            m_AdjustmentPath.clear();
        }
        return;
    }
    if (read.separatorRead)
    {
        m_Adjust.separator = read.separator;
        m_SeparatorItem = SeparatorItemOf(read.separator);
        for (int i = 0; i < 4; ++i)
        {
            if (kSeparatorCodes[i] == read.separator)
            {
                if (m_SeparatorChoice != nullptr)
                {
                    m_SeparatorChoice->SetSelection(i);
                }
            }
        }
    }
    // The file's skip counts are applied after the patch file is loaded.
    m_Adjust.skipFirst = std::max(0, read.skipFirst);
    m_Adjust.skipLast = std::max(0, read.skipLast);
    // The controls stop at SkipLimit, so a larger count is shown cut while m_Adjust keeps it
    // whole.
    m_SkipFirstShown = std::min(m_Adjust.skipFirst, SkipLimit);
    m_SkipLastShown = std::min(m_Adjust.skipLast, SkipLimit);
    if (m_SkipFirst != nullptr)
    {
        m_SkipFirst->SetValue(m_SkipFirstShown);
        m_SkipLast->SetValue(m_SkipLastShown);
    }
    if (m_Grid != nullptr)
    {
        ShadeRows(0, m_Table.GetRowCount(), false);
    }
    m_ShadedFirst = 0;
    m_ShadedLast = 0;
    for (int f = 0; f < kCsvFieldCount; ++f)
    {
        auto& list = m_Adjust.columns[static_cast<size_t>(f)];
        const auto& more = read.columns[static_cast<size_t>(f)];
        list.insert(list.end(), more.begin(), more.end());
        UpdateStatusText(static_cast<tsCsvField>(f));
    }
    m_Adjust.fixtureAliases.insert(m_Adjust.fixtureAliases.end(), read.fixtureAliases.begin(),
                                   read.fixtureAliases.end());
    m_Adjust.universeAliases.insert(m_Adjust.universeAliases.end(), read.universeAliases.begin(),
                                    read.universeAliases.end());
}

// The path goes in by reference, so a name picked here serves the next save too. The counts are
// changed in a copy, which leaves those in use for the import as they are.
wxString tsImportCSV::SaveAdjustmentFile()
{
    ReadSkipControls();
    tsAdjustment out = m_Adjust;
    // What the controls show, also a count they refused to apply.
    out.skipFirst = m_SkipFirstShown;
    out.skipLast = m_SkipLastShown;
    return SaveAdjustment(QuestionParent(), m_AdjustmentPath, out, tsImportKind::Csv);
}

// Without controls the shown counts stay as the adjustment file or a reset left them. One test
// covers both controls because MakeControls makes them together.
void tsImportCSV::ReadSkipControls()
{
    if (m_SkipFirst != nullptr)
    {
        m_SkipFirstShown = m_SkipFirst->GetValue();
        m_SkipLastShown = m_SkipLast->GetValue();
    }
}

// Reads the patch file with the present separator and refills the grid if there is one. Learnt
// columns and skip counts are left alone, so a caller that changes the separator has to reset
// them.
void tsImportCSV::LoadCsvFile(const wxString& path)
{
    // Off the window's thread: a large file takes a moment to decode and split.
    tsImportProgressWindow progress(QuestionParent(), _("Reading"), path);
    bool loaded = false;
    const int separator = m_Adjust.separator;
    // The result and the table are used right after this call, so it must not return before the
    // work is done.
    progress.RunOffThread([&] { loaded = m_Table.Load(path, separator); }, path);
    if (!loaded && !path.empty() && !m_Table.Problem().empty() && !m_RefusalShown)
    {
        // Once per dialog: a change of separator reads the same file again.
        m_RefusalShown = true;
        kbShowMessage(wxString::Format("%s cannot be imported. %s", path, m_Table.Problem()),
                      "Message", wxOK | wxCENTRE);
    }
    // These belong to the rows just replaced. They are zeroed before FillGrid, which shades by
    // them.
    m_ShadedFirst = 0;
    m_ShadedLast = 0;
    if (m_Grid != nullptr)
    {
        FillGrid();
        ShowOpenQuotes();
    }
}

// Needs the controls to exist. Old columns and rows are removed and as many added as the table
// has, in one batch so that the grid does not repaint for each cell. Empty cells are skipped, as
// new grid cells are empty already.
void tsImportCSV::FillGrid()
{
    m_Grid->BeginBatch();
    m_Grid->ClearGrid();
    if (m_Grid->GetNumberCols() > 0)
    {
        m_Grid->DeleteCols(0, m_Grid->GetNumberCols());
    }
    if (m_Grid->GetNumberRows() > 0)
    {
        m_Grid->DeleteRows(0, m_Grid->GetNumberRows());
    }
    m_Grid->AppendCols(m_Table.GetColumnCount());
    m_Grid->AppendRows(m_Table.GetRowCount());
    for (int r = 0; r < m_Table.GetRowCount(); ++r)
    {
        for (int c = 0; c < m_Table.GetColumnCount(); ++c)
        {
            const wxString& cell = m_Table.GetCell(r, c);
            if (!cell.empty())
            {
                m_Grid->SetCellValue(r, c, cell);
            }
        }
    }
    m_Grid->EnableEditing(false);
    m_Grid->EndBatch();
    ShadeRows(0, m_ShadedFirst, true);
    ShadeRows(m_Table.GetRowCount() - m_ShadedLast, m_Table.GetRowCount(), true);
}

// Covers the rows from "from" up to but not including "to", which must not pass the row count; a
// negative start is cut to 0. Each row gets its own attribute because SetRowAttr takes over the
// reference it is given.
void tsImportCSV::ShadeRows(int from, int to, bool shaded)
{
    for (int r = std::max(0, from); r < to; ++r)
    {
        auto* attr = new wxGridCellAttr;
        attr->SetBackgroundColour(shaded ? kShaded : kPlain);
        m_Grid->SetRowAttr(r, attr);
    }
}

// Keeps the words before the colon and lists the learnt columns after them: columns 0 and 2 give
// "ID Column: A, C".
wxString tsImportCSV::GetStatus(tsCsvField field) const
{
    const wxString unknown = kFields[static_cast<int>(field)].unknown;
    const std::vector<int>& columns = Columns(field);
    if (columns.empty())
    {
        return unknown;
    }
    wxString text = unknown.BeforeFirst(':') + ": ";
    for (size_t i = 0; i < columns.size(); ++i)
    {
        text += (i == 0 ? "" : ", ") + tsCsvTable::ColumnName(columns[i]);
    }
    return text;
}

wxStaticText* tsImportCSV::GetStatusText(tsCsvField field)
{
    MakeControls();
    return m_Status[static_cast<size_t>(field)];
}

// Does nothing before the controls exist; MakeControls creates the label with the status of that
// moment.
void tsImportCSV::UpdateStatusText(tsCsvField field)
{
    if (wxStaticText* status = m_Status[static_cast<size_t>(field)])
    {
        status->SetLabel(GetStatus(field));
    }
}

// The labels go back to bare letters first, so a column that is no longer learnt loses its second
// line. Where two fields share a column, the later one in tsCsvField order shows: index 4 learnt
// for universe and address reads "E" over "Address".
void tsImportCSV::UpdateColumnLabels()
{
    if (m_Grid == nullptr)
    {
        return;
    }
    const int count = m_Grid->GetNumberCols();
    for (int c = 0; c < count; ++c)
    {
        m_Grid->SetColLabelValue(c, tsCsvTable::ColumnName(c));
    }
    for (int f = 0; f < kCsvFieldCount; ++f)
    {
        for (int c : m_Adjust.columns[static_cast<size_t>(f)])
        {
            // An adjustment file may name columns that this patch file does not have. They stay
            // learnt but get no label.
            if (c >= 0 && c < count)
            {
                m_Grid->SetColLabelValue(c, tsCsvTable::ColumnName(c) + kFields[f].suffix);
            }
        }
    }
    // Two lines where a field is learnt.
    m_Grid->SetColLabelSize(m_Grid->GetDefaultRowSize() * 2);
}

// Replaces the field's columns. Their order is kept, and Joined puts the cells together in that
// order.
void tsImportCSV::Learn(tsCsvField field, const std::vector<int>& columns)
{
    m_Adjust.columns[static_cast<size_t>(field)] = columns;
    UpdateStatusText(field);
    UpdateColumnLabels();
}

// Forgets the columns and the skip counts; the separator and the aliases stay. The controls are
// set to 0 too, or the next ReadSkipControls would bring the old counts back.
void tsImportCSV::ResetColumns()
{
    for (int f = 0; f < kCsvFieldCount; ++f)
    {
        m_Adjust.columns[static_cast<size_t>(f)].clear();
        UpdateStatusText(static_cast<tsCsvField>(f));
    }
    UpdateColumnLabels();
    m_SkipFirstShown = 0;
    m_SkipLastShown = 0;
    if (m_SkipFirst != nullptr)
    {
        m_SkipFirst->SetValue(0);
        m_SkipLast->SetValue(0);
    }
    ApplySkipRows(0, 0);
}

// A negative count or one larger than the table refuses both, and the previous counts stay in
// force. Each is tested by itself: with 10 rows, 8 and 8 are accepted and the two shaded ranges
// overlap.
void tsImportCSV::ApplySkipRows(int first, int last)
{
    const int rows = m_Table.GetRowCount();
    if (rows < first || rows < last || first < 0 || last < 0)
    {
        return;
    }
    // Old shading is cleared while its counts are still held; after the assignments below nothing
    // would tell which rows to turn plain.
    if (m_Grid != nullptr)
    {
        ShadeRows(0, std::min(m_ShadedFirst, rows), false);
        ShadeRows(rows - m_ShadedLast, rows, false);
    }
    m_Adjust.skipFirst = first;
    m_Adjust.skipLast = last;
    m_ShadedFirst = first;
    m_ShadedLast = last;
    if (m_Grid != nullptr)
    {
        ShadeRows(0, first, true);
        ShadeRows(rows - last, rows, true);
        m_Grid->ForceRefresh();
    }
}

// Takes the position in the choice list. The separator is set before LoadCsvFile, which reads it
// from m_Adjust. The learnt columns are dropped afterwards, because a column number found with one
// separator can mean other cells with another.
void tsImportCSV::SetSeparatorChoice(int item)
{
    if (item < 0 || item >= 4)
    {
        return;
    }
    m_SeparatorItem = item;
    if (m_SeparatorChoice != nullptr)
    {
        m_SeparatorChoice->SetSelection(item);
    }
    m_Adjust.separator = kSeparatorCodes[item];
    LoadCsvFile(m_PatchPath);
    ResetColumns();
}

void tsImportCSV::OnSeparator(wxCommandEvent& event)
{
    SetSeparatorChoice(event.GetSelection());
}

void tsImportCSV::OnLearn(wxCommandEvent& event)
{
    const int f = event.GetId() - FirstLearnId;
    if (f < 0 || f >= kCsvFieldCount)
    {
        return;
    }
    wxArrayInt selected = m_Grid->GetSelectedCols();
    std::vector<int> columns(selected.begin(), selected.end());
    // Sorted so that several columns are joined from left to right, whatever order they were
    // selected in.
    std::sort(columns.begin(), columns.end());
    // Without a fully selected column the field is unlearnt and says so.
    if (columns.empty())
    {
        m_Adjust.columns[static_cast<size_t>(f)].clear();
        UpdateStatusText(static_cast<tsCsvField>(f));
        UpdateColumnLabels();
        return;
    }
    Learn(static_cast<tsCsvField>(f), columns);
}

void tsImportCSV::OnReset(wxCommandEvent&)
{
    ResetColumns();
}

void tsImportCSV::OnSkipChanged(wxSpinEvent&)
{
    ReadSkipControls();
    ApplySkipRows(m_SkipFirstShown, m_SkipLastShown);
}

// Enter in one count moves the focus to the other and applies both.
void tsImportCSV::OnSkipEnter(wxCommandEvent& event)
{
    (event.GetId() == SkipFirstId ? m_SkipLast : m_SkipFirst)->SetFocus();
    ReadSkipControls();
    ApplySkipRows(m_SkipFirstShown, m_SkipLastShown);
}

// Row values -------------------------------------------------------------------------------

wxString tsImportCSV::Joined(tsCsvField field, int row, bool trimmedText) const
{
    const std::vector<int>& columns = Columns(field);
    if (columns.size() == 1)
    {
        // Most fields are one column: the cell itself, copied once.
        if (trimmedText && columns.front() >= m_Table.GetColumnCount())
        {
            return wxString();
        }
        wxString text = m_Table.GetCell(row, columns.front());
        if (trimmedText)
        {
            text.Trim(true).Trim(false);
        }
        return text;
    }
    // Once there is text, a blank goes before each further cell, even an empty one: "Left", "" and
    // "Truss" end up with two blanks between the words, while an empty first cell adds none.
    wxString text;
    for (int c : columns)
    {
        // For trimmed fields one learnt column beyond the table empties the whole text; untrimmed
        // fields take it as an empty cell.
        if (trimmedText && c >= m_Table.GetColumnCount())
        {
            return wxString();
        }
        if (!text.empty())
        {
            text += ' ';
        }
        text += m_Table.GetCell(row, c);
    }
    if (trimmedText)
    {
        text.Trim(true).Trim(false);
    }
    return text;
}

// Returns the table's own cell when one column is learnt and nothing has to be trimmed, which
// saves a copy. Otherwise the text is built in hold, so hold must live as long as the returned
// reference is used. A reference to a cell ends with the next load of the table.
const wxString& tsImportCSV::FieldText(tsCsvField field, int row, wxString& hold,
                                       bool trimmed) const
{
    const std::vector<int>& columns = Columns(field);
    if (columns.size() == 1 && (!trimmed || columns.front() < m_Table.GetColumnCount()))
    {
        const wxString& cell = m_Table.GetCell(row, columns.front());
        if (!trimmed || !HasTrimmedEnds(cell))
        {
            return cell;
        }
    }
    hold = Joined(field, row, trimmed);
    return hold;
}

// Manufacturer, type and mode keep their outer blanks; name, location and info are trimmed.
wxString tsImportCSV::GetManufacturerText(int row) const
{
    return Joined(tsCsvField::Manufacturer, row, false);
}
wxString tsImportCSV::GetTypeText(int row) const
{
    return Joined(tsCsvField::Type, row, false);
}
wxString tsImportCSV::GetModeText(int row) const
{
    return Joined(tsCsvField::Mode, row, false);
}
wxString tsImportCSV::GetNameText(int row) const
{
    return Joined(tsCsvField::Name, row, true);
}
wxString tsImportCSV::GetLocationText(int row) const
{
    return Joined(tsCsvField::Location, row, true);
}
wxString tsImportCSV::GetInfoText(int row) const
{
    return Joined(tsCsvField::Info, row, true);
}

// Compares just the first column of each field. A shared one means that a single cell gives both
// values, either as two parts like "2.17" or as one running channel number.
bool tsImportCSV::IsCombinedUniverseColumn() const
{
    const auto& u = Columns(tsCsvField::Universe);
    const auto& a = Columns(tsCsvField::Address);
    return !u.empty() && !a.empty() && u.front() == a.front();
}

// Splits a running channel number into universes of 512 addresses: 512 gives universe 1, address
// 512, and 513 gives 512 / 512 + 1 = 2 and 512 % 512 + 1 = 1. False means that the cell is not to
// be read this way and leaves both outputs untouched. True with 0 and 0 means that it is, but
// holds no channel from 1 up.
bool tsImportCSV::AbsoluteChannel(int row, long& universe, long& address) const
{
    if (!IsCombinedUniverseColumn())
    {
        return false;
    }
    const wxString& cell = m_Table.GetCell(row, Columns(tsCsvField::Universe).front());
    if (cell.find(L'.') != wxString::npos || cell.find(L'-') != wxString::npos)
    {
        return false;
    }
    const long channel = tsImportRun::LeadingNumber(cell);
    if (channel < 1)
    {
        universe = 0;
        address = 0;
        return true;
    }
    universe = (channel - 1) / 512 + 1;
    address = (channel - 1) % 512 + 1;
    return true;
}

// "2.017" gives "017", "A-24" gives "24" and "Dim 5" gives "5"; a cell without a digit after the
// cut gives an empty text. In a shared column a running channel number is converted first, so
// "513" gives "1".
wxString tsImportCSV::GetAddressText(int row) const
{
    long universe = 0;
    long address = 0;
    if (AbsoluteChannel(row, universe, address))
    {
        return address > 0 ? wxString::Format(L"%ld", address) : wxString();
    }
    for (int c : Columns(tsCsvField::Address))
    {
        if (c >= m_Table.GetColumnCount())
        {
            return wxString();
        }
    }
    // What follows the last "." (or else the last "-"), from its first digit on: cut out of
    // the cell itself for one column, and copied once.
    wxString joined;
    const wxString& cell = FieldText(tsCsvField::Address, row, joined);
    size_t begin = cell.rfind('.');
    if (begin == wxString::npos)
    {
        begin = cell.rfind('-');
    }
    begin = begin == wxString::npos ? 0 : begin + 1;
    while (begin < cell.length() && (cell[begin] < '0' || cell[begin] > '9'))
    {
        ++begin;
    }
    wxString text = cell.Mid(begin);
    text.Trim(true).Trim(false);
    return text;
}

// Empty unless universe and address are both learnt. A shared column gives the universe part, "2"
// for "513" as well as for "2.17". With separate columns the cells are joined uncut, so "2.17"
// stays whole.
wxString tsImportCSV::GetUniverseKey(int row) const
{
    if (Columns(tsCsvField::Universe).empty() || Columns(tsCsvField::Address).empty())
    {
        return wxString();
    }
    if (IsCombinedUniverseColumn())
    {
        long universe = 0;
        long address = 0;
        if (AbsoluteChannel(row, universe, address))
        {
            return universe > 0 ? wxString::Format(L"%ld", universe) : wxString();
        }
        return CutBeforeFirstDotOrDash(m_Table.GetCell(row, Columns(tsCsvField::Universe).front()));
    }
    return Joined(tsCsvField::Universe, row, false);
}

// Without retry the joined text comes back whole; with it "3.1" is shortened to "3". A running
// channel number gives the same universe either way.
wxString tsImportCSV::GetUniverseText(int row, bool retry) const
{
    long universe = 0;
    long address = 0;
    if (AbsoluteChannel(row, universe, address))
    {
        return universe > 0 ? wxString::Format(L"%ld", universe) : wxString();
    }
    if (!retry)
    {
        return Joined(tsCsvField::Universe, row, false);
    }
    wxString text;
    for (int c : Columns(tsCsvField::Universe))
    {
        if (!text.empty())
        {
            text += ' ';
        }
        // Cut after each column and not once at the end: "A.1" and "B" give "A B", where one cut
        // of "A.1 B" would leave "A".
        text = CutBeforeFirstDotOrDash(text + m_Table.GetCell(row, c));
    }
    return text;
}

const wxString& tsImportCSV::GetIdText(int row) const
{
    // Without a column the table's empty cell: the text outlives the call.
    const auto& columns = Columns(tsCsvField::Id);
    // Column -1 lies outside the table, so GetCell answers with its shared empty cell. Further
    // learnt columns are not used.
    return m_Table.GetCell(row, columns.empty() ? -1 : columns.front());
}

// Reads the first learnt column only. A field without a column and a text that ReadCDouble refuses
// both give 0.0, which a caller cannot tell from a real zero.
double tsImportCSV::GetCellNumber(tsCsvField field, int row) const
{
    const auto& columns = Columns(field);
    if (columns.empty())
    {
        return 0.0;
    }
    const wxString& cell = m_Table.GetCell(row, columns.front());
    // A cell that ends in a digit is read as it is, without a stripped copy.
    const bool endsInDigit = !cell.empty() && cell.Last() >= '0' && cell.Last() <= '9';
    // Kept in a variable of its own because text refers to it until the number is read.
    const wxString stripped = endsInDigit ? wxString() : tsImportRun::StripTrailingNonDigits(cell);
    const wxString& text = endsInDigit ? cell : stripped;
    double value = 0.0;
    // The C locale: a plan exported with a decimal point reads the same everywhere.
    return ReadCDouble(text, value) ? value : 0.0;
}

// The row after the last one to import: 50 rows with 3 skipped at the end give 47, so row 46 is
// the last.
int tsImportCSV::GetEndImportRow() const
{
    return m_Table.GetRowCount() - m_Adjust.skipLast;
}
