/*
 * Edits the softpatch tables of a port in place: for each output channel, which source channels or
 * fixed values feed it and how they are merged. MakeForPort picks one of four layouts, which share
 * CreateFrame, CreateChannelList, AddTemplateRow and FinishLayout and need them in that order.
 * Buttons and menu commands then change the selected rows through the raw table pointers, and
 * UpdateRow brings the list in line with the tables. There is no OK step: table edits count at
 * once, while the flex options are written back when the dialog is closed. The tables and option
 * variables belong to the caller and must outlive the dialog.
 */
#include "Dialog/tsSoftpatchDialog.h"
#include "platform/FileWrite.h"

#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/wfstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsSoftpatchChannelDialog.h"
#include "Dialog/tsSoftpatchSelectDialog.h"
#include "Settings/tsSettings.h"
#include "Devices/tsSoftpatchTables.h"
#include "TessraObjects/Ports/tsSoftpatchTemplate.h"
#include "Theme/tsDrawingResources.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
// Each string is looked up in the translations by itself and the results are joined in this order,
// so a changed string needs its translation changed too.
const char* const Gen3Help[] = {
    "Primary:\t\tThe channel will output the selected Primary channel\n",
    "Secondary:\tThe channel will output the selected Secondary channel\n",
    "Tertiary:\t\tThe channel will output the selected Tertiary channel\n",
    "HTP: \t\tThe channel will output the highest value of the selected Primary,\n\t\t\tSecondary "
    "and Tertiary channel\n",
    "HTP Max:\tThe channel will output the highest of the Primary and Secondary,\n\t\t\twith the "
    "Control channel acting as a Grand Master (Maximum)\n",
    "Control:\t\tThe channel will output the Primary, Secondary or both\n\t\t\tdepending on the "
    "value of the Control channel\n\t\t\t0% = Primary, 50% = both (HTP), 100% = Secondary\n",
    "Fade:\t\tThe channel will crossfade between the Primary and Seconday,\n\t\t\twith the Control "
    "channel acting as a crossfader\n",
    "\nA channel entry can be a DMX Channel or a Fixed Value, indicated by 'F(value)'",
};

// Lets callers loop without a null test. The fallback is static because a reference to it is
// returned.
const kbObjectWithPropertiesPool& ShowUniverseList()
{
    static const kbObjectWithPropertiesPool empty;
    const kbObjectWithPropertiesPool* universes = tsUniverse::ShowUniverses();
    return universes != nullptr ? *universes : empty;
}
} // namespace

// The low nine bits hold a channel counted from 0, or a fixed value when the NoSource flag is set.
// Entry 0 reads "1", 511 reads "512", and NoSource with 128 reads "F(128)". NoSource alone reads
// "-", and so does a fixed value of 0, because both are the same entry.
wxString tsSoftpatchDialog::EntryText(int entry)
{
    const int low = entry & 0x1FF;
    if ((entry & tsSoftpatchTables::NoSource) != 0)
    {
        return low == 0 ? wxString("-") : wxString::Format("F(%d)", low);
    }
    return wxString::Format("%d", low + 1);
}

// The same code means different things by generation. Code 2 is Tertiary in generation 3 and HTP
// elsewhere; code 3 is HTP in generation 3, Flex in generation 2, and LTP in generation 1 and Dual
// Custom. An unknown code gives an empty text, on which UpdateRow leaves the cell as it is.
// MergeCodeForCommand is the way back and must be changed together with this.
wxString tsSoftpatchDialog::MergeTypeText(int code, int generation, bool dualCustom)
{
    static const char* const gen3[] = {"Primary", "Secondary", "Tertiary", "HTP",
                                       "HTP Max", "Control",   "Fade"};
    static const char* const normal[] = {"Primary", "Secondary", "HTP"};
    if (generation == 3 && !dualCustom)
    {
        return code >= 0 && code <= 6 ? wxGetTranslation(gen3[code]) : wxString();
    }
    if (code == 3)
    {
        return dualCustom || generation == 1 ? _("LTP") : _("Flex");
    }
    return code >= 0 && code <= 2 ? wxGetTranslation(normal[code]) : wxString();
}

// Second half of a two-step construction: the object exists already, and its window is made here.
// The null test comes first so that a missing table leaves no window behind. The table pointers
// must be set here, before CreateChannelList, because that fills its rows from them.
bool tsSoftpatchDialog::CreateFrame(wxWindow* parent, const wxString& title, int generation,
                                    bool dualCustom, tsSoftpatchTables* tables)
{
    if (tables == nullptr ||
        !wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialogBox"))
    {
        return false;
    }
    // The same content panel and main sizer that the base constructor makes.
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_Panel->SetBackgroundColour(::GetTextColour());
    m_Panel->SetForegroundColour(::GetBackgroundColour());
    m_MainSizer = new wxBoxSizer(wxVERTICAL);
    m_MainSizer->Add(m_Panel, 1, wxEXPAND, 0);
    m_Generation = generation;
    m_DualCustom = dualCustom;
    m_Tables = tables;
    m_Modes = tables->modes.data();
    if (!dualCustom)
    {
        m_Primary = tables->primary.data();
        m_Secondary = tables->secondary.data();
        // Null marks a layout without a third source. UpdateRow stops its column loop at it and
        // SourceTable passes it on to callers that then do nothing.
        m_Tertiary = generation == 3 ? tables->tertiary.data() : nullptr;
    }
    // Names from AddUniverseFixtures have to be added after this point, or they would be wiped.
    for (auto& names : m_Names)
    {
        names.fill(wxString());
    }
    Bind(wxEVT_CHECKBOX, &tsSoftpatchDialog::OnViewParameters, this, IdViewParameters);
    Bind(wxEVT_CLOSE_WINDOW, &tsSoftpatchDialog::OnClose, this);
    // One handler serves the whole id range from IdSelect to IdStoreTemplate, so a new button
    // needs an id inside that range to be heard.
    Bind(wxEVT_BUTTON, &tsSoftpatchDialog::OnButton, this, IdSelect, IdStoreTemplate);
    Bind(wxEVT_MENU, &tsSoftpatchDialog::OnMenu, this);
    return true;
}

// Needs the tables, and for Dual Custom the two offsets, to be set, since UpdateRow reads them for
// each new row. The check box for parameter names is made later, which is why UpdateRow tests it
// for null. The order of the columns is fixed by UpdateRow: source s goes to column s + 1, and the
// merge type comes last, in column 4 with a tertiary column and 3 without.
void tsSoftpatchDialog::CreateChannelList(wxBoxSizer* sizer, wxWindow* panel)
{
    m_List = new wxListCtrl(panel, IdList, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    SetDarkBackground(m_List);
    int column = 0;
    auto add = [&](const char* heading, int width)
    { m_List->InsertColumn(column++, wxGetTranslation(heading), wxLIST_FORMAT_CENTRE, width); };
    add("Output Channel", 120);
    add("Primary Channel", 120);
    add("Secondary Channel", 120);
    if (IsGeneration3())
    {
        add("Tertiary / Control", 120);
    }
    add("Merge Type", 110);
    for (int i = 0; i < Channels; ++i)
    {
        // The row has to be inserted before UpdateRow can set the texts of its other columns.
        m_List->InsertItem(i, wxString::Format("%d", i + 1));
        m_List->SetItemTextColour(i, ::GetTextColour());
        UpdateRow(i);
    }
    sizer->Add(m_List, 1, wxEXPAND | wxALL, 5);
}

// Takes untranslated labels and translates them here. The row is not yet in any sizer; the caller
// has to add it, which also hands over its ownership.
wxBoxSizer*
tsSoftpatchDialog::AddButtonRow(const std::initializer_list<std::pair<int, const char*>>& buttons)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, label] : buttons)
    {
        row->Add(new wxButton(m_Panel, id, wxGetTranslation(label)), 1, wxALL, 5);
    }
    return row;
}

// Reads the sizer back from the panel and treats it as a box sizer, so the layout must have given
// the panel one before this call. Dual Custom passes false and gets only the check box.
void tsSoftpatchDialog::AddTemplateRow(bool withTemplates)
{
    wxBoxSizer* row =
        withTemplates
            ? AddButtonRow({{IdLoadTemplate, "Load Template"}, {IdStoreTemplate, "Store Template"}})
            : new wxBoxSizer(wxHORIZONTAL);
    m_ViewParameters = new wxCheckBox(m_Panel, IdViewParameters, _("View Parameters"));
    row->Add(m_ViewParameters, 1, wxALL, 5);
    static_cast<wxBoxSizer*>(m_Panel->GetSizer())->Add(row, 0, wxEXPAND, 0);
}

// Must come last, since it measures what the panel holds. The columns add up to 590 pixels with
// the tertiary one and 470 without, and the two fixed widths, 610 and 500, are chosen by the same
// test.
void tsSoftpatchDialog::FinishLayout()
{
    m_Panel->Fit();
    m_Panel->GetSizer()->SetSizeHints(m_Panel);
    FitDialog();
    SetSize(IsGeneration3() ? 610 : 500, 630);
    Centre(wxBOTH);
}

tsSoftpatchDialog* tsSoftpatchDialog::CreateLayoutGeneration1(wxWindow* parent,
                                                              const wxString& title,
                                                              tsSoftpatchTables* tables)
{
    if (!CreateFrame(parent, title, 1, false, tables))
    {
        return nullptr;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(sizer);
    CreateChannelList(sizer, m_Panel);
    sizer->Add(AddButtonRow({{IdSelect, "Select"},
                             {IdPrimary, "Primary"},
                             {IdSecondary, "Secondary"},
                             {IdMergeType, "Merge Type"}}),
               0, wxEXPAND, 0);
    AddTemplateRow(true);
    FinishLayout();
    return this;
}

// The four option pointers are tested before CreateFrame, so a missing one creates no window. They
// are kept for the life of the dialog: OnClose writes the controls back through them, and
// LoadTemplateFile writes them when a template carries flex options.
tsSoftpatchDialog* tsSoftpatchDialog::CreateLayoutGeneration2(wxWindow* parent,
                                                              const wxString& title,
                                                              tsSoftpatchTables* tables,
                                                              int* flexMode, int* flexNumber,
                                                              int* flexType, int* flexChannel)
{
    if (flexMode == nullptr || flexNumber == nullptr || flexType == nullptr ||
        flexChannel == nullptr || !CreateFrame(parent, title, 2, false, tables))
    {
        return nullptr;
    }
    m_FlexMode = flexMode;
    m_FlexNumber = flexNumber;
    m_FlexType = flexType;
    m_FlexChannel = flexChannel;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(sizer);
    CreateChannelList(sizer, m_Panel);
    sizer->Add(AddButtonRow({{IdSelect, "Select"},
                             {IdPrimary, "Primary"},
                             {IdSecondary, "Secondary"},
                             {IdMergeType, "Merge Type"}}),
               0, wxEXPAND, 0);
    AddTemplateRow(true);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, m_Panel, _("Flex Options"));
    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    for (const char* label : {"Flex Mode", "Flex Universe", "Flex Channel"})
    {
        labels->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, wxGetTranslation(label)), 1,
                    wxLEFT, 5);
    }
    box->Add(labels, 0, wxEXPAND, 0);
    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString modes;
    for (const char* mode : {"LTP", "Maximum", "DMX Control", "DMX Fade"})
    {
        modes.Add(wxGetTranslation(mode));
    }
    m_FlexModeChoice =
        new wxChoice(box->GetStaticBox(), IdFlexMode, wxDefaultPosition, wxDefaultSize, modes);
    // A stored mode outside the four choices selects nothing instead of passing a bad index to the
    // control.
    if (*flexMode >= 0 && *flexMode < 4)
    {
        m_FlexModeChoice->SetSelection(*flexMode);
    }
    wxArrayString universes;
    universes.Add("None");
    for (kbObjectWithProperties* object : ShowUniverseList())
    {
        if (const auto* u = dynamic_cast<const tsUniverse*>(object))
        {
            universes.Add(u->GetName());
        }
    }
    wxString text = "None";
    // A universe is named by number and type together; -1 in either means that none is set.
    if (*flexNumber != -1 && *flexType != -1)
    {
        const tsUniverse* u = tsUniverse::FindOrCreate(*flexNumber, *flexType);
        text = u != nullptr ? u->GetName() : wxString();
    }
    m_FlexUniverseBox = new wxComboBox(box->GetStaticBox(), IdFlexUniverse, text, wxDefaultPosition,
                                       wxDefaultSize, universes);
    m_FlexChannelSpin =
        new wxSpinCtrl(box->GetStaticBox(), IdFlexChannel, wxEmptyString, wxDefaultPosition,
                       wxDefaultSize, wxSP_ARROW_KEYS, 1, 512, 1);
    m_FlexChannelSpin->SetValue(*flexChannel);
    for (wxWindow* control :
         {static_cast<wxWindow*>(m_FlexModeChoice), static_cast<wxWindow*>(m_FlexUniverseBox),
          static_cast<wxWindow*>(m_FlexChannelSpin)})
    {
        controls->Add(control, 1, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    }
    box->Add(controls, 0, wxEXPAND, 0);
    sizer->Add(box, 0, wxEXPAND | wxALL, 5);
    Bind(wxEVT_UPDATE_UI, &tsSoftpatchDialog::OnUpdateFlexControls, this);
    // The program sends update-UI events only to the windows that ask for them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    FinishLayout();
    return this;
}

tsSoftpatchDialog* tsSoftpatchDialog::CreateLayoutGeneration3(wxWindow* parent,
                                                              const wxString& title,
                                                              tsSoftpatchTables* tables)
{
    if (!CreateFrame(parent, title, 3, false, tables))
    {
        return nullptr;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(sizer);
    CreateChannelList(sizer, m_Panel);
    sizer->Add(AddButtonRow({{IdSelect, "Select"},
                             {IdPrimary, "Primary"},
                             {IdSecondary, "Secondary"},
                             {IdTertiary, "Tertiary"},
                             {IdMergeType, "Merge Type"}}),
               0, wxEXPAND, 0);
    AddTemplateRow(true);
    wxString help;
    for (const char* line : Gen3Help)
    {
        help += wxGetTranslation(line);
    }
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, m_Panel, _("Merge Type Description"));
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, help), 1, wxALL, 2);
    sizer->Add(box, 0, wxEXPAND | wxALL, 5);
    FinishLayout();
    return this;
}

tsSoftpatchDialog* tsSoftpatchDialog::CreateDualCustomLayout(wxWindow* parent,
                                                             const wxString& title,
                                                             int* primaryOffset,
                                                             int* secondaryOffset,
                                                             tsSoftpatchTables* tables)
{
    if (primaryOffset == nullptr || secondaryOffset == nullptr ||
        !CreateFrame(parent, title, 1, true, tables))
    {
        return nullptr;
    }
    // Both offsets must be in place before CreateChannelList, because UpdateRow follows these
    // pointers for the very first row.
    m_PrimaryOffset = primaryOffset;
    m_SecondaryOffset = secondaryOffset;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Panel->SetSizer(sizer);
    CreateChannelList(sizer, m_Panel);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(m_Panel, IdSelect, _("Select")), 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // With 512 channels, a shift of 511 either way is the largest that still leaves one output
    // with a source. The two controls reuse the ids of the Primary and Secondary buttons, which
    // this layout does not have.
    auto spin = [&](int id, int value)
    {
        auto* control =
            new wxSpinCtrl(m_Panel, id, wxString::Format("%d", value), wxDefaultPosition,
                           wxDefaultSize, wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, -511, 511, value);
        row->Add(control, 1, wxALL, 5);
        return control;
    };
    m_PrimaryOffsetSpin = spin(IdPrimary, *primaryOffset);
    m_SecondaryOffsetSpin = spin(IdSecondary, *secondaryOffset);
    row->Add(new wxButton(m_Panel, IdMergeType, _("Merge Type")), 1,
             wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(row, 0, wxEXPAND, 0);
    AddTemplateRow(false);
    // Bound only after the controls are filled, so events sent while they are built do not reach
    // the handler. The text event is needed as well as the spin event to follow a number while it
    // is typed.
    Bind(wxEVT_SPINCTRL, &tsSoftpatchDialog::OnOffsetChanged, this);
    Bind(wxEVT_TEXT, &tsSoftpatchDialog::OnOffsetChanged, this);
    FinishLayout();
    return this;
}

void tsSoftpatchDialog::SetCell(int row, int column, const wxString& text)
{
    m_List->SetItem(row, column, text);
}

wxString tsSoftpatchDialog::GetCellText(int row, int column) const
{
    return m_List != nullptr ? m_List->GetItemText(row, column) : wxString();
}

// Rewrites one row from the tables, and does nothing while the list or the tables are missing or
// the index is out of range. In generation 3 it also writes to the tables: a row set to Primary
// loses its secondary and tertiary entries, and setting it back to HTP does not bring them back.
// Code that changes an entry or a mode must therefore call this afterwards, and should not treat
// it as a mere redraw.
void tsSoftpatchDialog::UpdateRow(int index)
{
    if (m_List == nullptr || index < 0 || index >= Channels || m_Modes == nullptr)
    {
        return;
    }
    const auto i = static_cast<size_t>(index);
    const int mode = m_Modes[i];
    const wxString merge = MergeTypeText(mode, IsGeneration3() ? 3 : m_Generation, m_DualCustom);
    if (!merge.empty())
    {
        SetCell(index, MergeColumn(), merge);
    }
    if (IsGeneration3())
    {
        // A source the merge type does not use is cleared as soon as the row is shown.
        if (mode == 0)
        {
            m_Secondary[i] = m_Tertiary[i] = tsSoftpatchTables::NoSource;
        }
        else if (mode == 1)
        {
            m_Primary[i] = m_Tertiary[i] = tsSoftpatchTables::NoSource;
        }
        else if (mode == 2)
        {
            m_Primary[i] = m_Secondary[i] = tsSoftpatchTables::NoSource;
        }
    }
    SetCell(index, 0, wxString::Format("%d", index + 1));
    // Dual Custom has no source entries of its own to show; both sources are computed from the
    // offsets, so the row ends here before the source tables are read.
    if (m_DualCustom)
    {
        auto shifted = [&](int offset)
        {
            // With offset 3, the row at index 10 (output 11) shows 8, and the rows at index 0 to 2
            // show "-" because their source would lie before the first channel. A negative offset
            // leaves the gap at the end instead.
            const int from = index - offset;
            return from >= 0 && from < Channels ? wxString::Format("%d", from + 1) : wxString("-");
        };
        SetCell(index, 1, shifted(*m_PrimaryOffset));
        SetCell(index, 2, shifted(*m_SecondaryOffset));
        return;
    }
    const bool names = m_ViewParameters != nullptr && m_ViewParameters->GetValue();
    int* tables[] = {m_Primary, m_Secondary, m_Tertiary};
    for (size_t s = 0; s < 3 && tables[s] != nullptr; ++s)
    {
        const int entry = tables[s][i];
        wxString text = EntryText(entry);
        // A fixed value has no channel, so its low bits must not be used to look up a name.
        if (names && (entry & tsSoftpatchTables::NoSource) == 0)
        {
            const wxString& name = m_Names[s][static_cast<size_t>(entry & 0x1FF)];
            if (!name.empty())
            {
                text += " (" + name + ")";
            }
        }
        SetCell(index, static_cast<int>(s) + 1, text);
    }
}

void tsSoftpatchDialog::UpdateAllRows()
{
    for (int i = 0; i < Channels; ++i)
    {
        UpdateRow(i);
    }
}

// Collects, for one source, which fixture parameter sits on each channel of the universe. Only
// parts patched to exactly this universe number and type count, and fixtures without a library
// entry are passed over. Names are appended and not replaced, so calling this twice for the same
// source lists them twice. A null universe is accepted and adds nothing.
void tsSoftpatchDialog::AddUniverseFixtures(const tsUniverse* universe, int source)
{
    if (universe == nullptr || source < 0 || source > 2)
    {
        return;
    }
    const int number = universe->GetUniverseNumber();
    const int type = universe->GetUniverseType();
    for (kbObjectWithProperties* object : universe->GetFixtures())
    {
        const auto* fixture = dynamic_cast<const tsFixture*>(object);
        if (fixture == nullptr || fixture->GetLibraryFixture() == nullptr)
        {
            continue;
        }
        const tsMultiPatchProperty& patch = fixture->GetPatch();
        for (int p = 0; p < patch.GetPartCount(); ++p)
        {
            const tsPatchProperty* part = patch.GetPart(p);
            if (part == nullptr || part->m_Mode != tsPatchProperty::PatchToUniverse ||
                part->m_Universe != number || part->m_UniverseType != type || part->m_Address < 1)
            {
                continue;
            }
            const wxArrayString parameters =
                fixture->GetLibraryFixture()->GetPartParameterNames(part->m_Index);
            // Addresses count from 1, channels here from 0. A part of size 5 at address 510 starts
            // at 509 and gets names for 509, 510 and 511; the rest would run past the universe and
            // is cut. The loop also ends when the library gives fewer names than the part has
            // channels.
            const int start = part->m_Address - 1;
            for (int k = 0; k < part->m_Size && k < static_cast<int>(parameters.size()) &&
                            start + k < Channels;
                 ++k)
            {
                AddParameterName(
                    source, start + k,
                    wxString::Format(
                        "#%d ", static_cast<int>(
                                    const_cast<tsFixture*>(fixture)->GetIdProperty().GetValue())) +
                        parameters[static_cast<size_t>(k)]);
            }
        }
    }
    UpdateAllRows();
}

// Parameters that share a channel are joined, as in "#1 Dimmer/#4 Red". The blank after the number
// matters: ParameterWords and SelectByParameter cut the text there.
void tsSoftpatchDialog::AddParameterName(int source, int channel, const wxString& name)
{
    if (source < 0 || source > 2 || channel < 0 || channel >= Channels)
    {
        return;
    }
    wxString& text = m_Names[static_cast<size_t>(source)][static_cast<size_t>(channel)];
    if (!text.empty())
    {
        text += "/";
    }
    text += name;
}

void tsSoftpatchDialog::ClearSelection()
{
    for (int i = 0; m_List != nullptr && i < Channels; ++i)
    {
        // The last argument limits the change to the selected bit, so the focused row keeps its
        // focus.
        m_List->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    }
}

void tsSoftpatchDialog::InvertSelection()
{
    for (int i = 0; m_List != nullptr && i < Channels; ++i)
    {
        const bool selected = m_List->GetItemState(i, wxLIST_STATE_SELECTED) != 0;
        m_List->SetItemState(i, selected ? 0 : wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

// Replaces the selection with groups of count rows, each followed by gap rows left out. Channels
// count from 1 here. Count 2, gap 1, groups 3 and first 5 select channels 5, 6, 8, 9, 11 and 12;
// with last 11 the final one is dropped. Rows outside the list are skipped, so a pattern may run
// past the end.
void tsSoftpatchDialog::SelectPattern(int count, int gap, int groups, int first, int last)
{
    ClearSelection();
    for (int g = 0; m_List != nullptr && g < groups; ++g)
    {
        for (int k = 0; k < count; ++k)
        {
            const long row =
                static_cast<long>(first) - 1 + static_cast<long>(g) * (count + gap) + k;
            if (row >= 0 && row < Channels && row < last)
            {
                m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            }
        }
    }
}

wxArrayString tsSoftpatchDialog::SplitFields(const wxString& separator, const wxString& text)
{
    return tsSoftpatchTemplate::SplitFields(separator, text);
}

void tsSoftpatchDialog::OnViewParameters(wxCommandEvent&)
{
    if (m_List == nullptr || m_ViewParameters == nullptr)
    {
        return;
    }
    const int align = m_ViewParameters->GetValue() ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_CENTRE;
    for (int column = 1; column <= (IsGeneration3() ? 3 : 2); ++column)
    {
        wxListItem item;
        // Only the alignment is marked as valid, so the headings and widths of the columns stay.
        // The channel and merge type columns are left centred because they never show names.
        item.SetMask(wxLIST_MASK_FORMAT);
        item.SetAlign(static_cast<wxListColumnFormat>(align));
        m_List->SetColumn(column, item);
    }
    UpdateAllRows();
}

void tsSoftpatchDialog::OnOffsetChanged(wxCommandEvent& event)
{
    if (!m_DualCustom)
    {
        return;
    }
    wxSpinCtrl* spin = event.GetId() == IdPrimary     ? m_PrimaryOffsetSpin
                       : event.GetId() == IdSecondary ? m_SecondaryOffsetSpin
                                                      : nullptr;
    // For an id that is neither of the two this picks the secondary offset, but the null test
    // below returns before it is used. Such events do arrive, since the binding is not limited to
    // certain ids.
    int* offset = event.GetId() == IdPrimary ? m_PrimaryOffset : m_SecondaryOffset;
    if (spin == nullptr)
    {
        return;
    }
    // The control clamps to its range, so the typed text decides: outside it the stored
    // offset stays.
    long value = 0;
    // Text that is not a number, such as a lone minus sign during typing, falls back to the value
    // the control holds.
    if (!spin->GetTextValue().Strip(wxString::both).ToLong(&value))
    {
        value = spin->GetValue();
    }
    if (value >= -511 && value <= 511)
    {
        *offset = static_cast<int>(value);
        UpdateAllRows();
    }
}

void tsSoftpatchDialog::OnUpdateFlexControls(wxUpdateUIEvent& event)
{
    event.Skip();
    if (m_DualCustom || m_Generation != 2 || m_FlexModeChoice == nullptr)
    {
        return;
    }
    // Modes 2 and 3, DMX Control and DMX Fade, are the ones that need a universe and a channel.
    // Comparing with the present state first avoids switching the controls on each update event.
    const bool wanted = m_FlexModeChoice->GetSelection() >= 2;
    if (wanted != m_FlexUniverseBox->IsEnabled())
    {
        m_FlexUniverseBox->Enable(wanted);
        m_FlexChannelSpin->Enable(wanted);
    }
}

void tsSoftpatchDialog::OnClose(wxCloseEvent& event)
{
    // The flex controls are read only here, so until the dialog is closed the port's flex options
    // keep their former values, unless a template is loaded. Number and type are always written as
    // a pair: if the text is empty, cannot be parsed or names no universe, both become -1 so that
    // no half-set universe is left.
    if (!m_DualCustom && m_Generation == 2 && m_FlexUniverseBox != nullptr)
    {
        int type = -1;
        int number = -1;
        const wxString text = m_FlexUniverseBox->GetValue().Strip(wxString::both);
        if (!text.empty() && ParseUniverseText(text, type, number, nullptr) && number != -1 &&
            type != -1 && tsUniverse::FindOrCreate(number, type) != nullptr)
        {
            *m_FlexNumber = number;
            *m_FlexType = type;
        }
        else
        {
            *m_FlexNumber = -1;
            *m_FlexType = -1;
        }
        *m_FlexMode = m_FlexModeChoice->GetSelection();
        *m_FlexChannel = m_FlexChannelSpin->GetValue();
    }
    // A modeless dialog only hides; the port destroys it.
    if (event.CanVeto())
    {
        event.Veto();
        Hide();
    }
    else
    {
        event.Skip();
    }
}

// Returns null for an unknown layout or when a pointer the layout needs is missing. Index 0, 1 and
// 2 of the storage's number and type stand for the primary, secondary and tertiary universe.
wxDialog* tsSoftpatchDialog::MakeForPort(wxWindow* parent,
                                         const tsBasePortProperty::EditorStorage& storage)
{
    auto* editor = new tsSoftpatchDialog();
    tsSoftpatchDialog* built = nullptr;
    switch (storage.layout)
    {
    case 1:
        built = editor->CreateLayoutGeneration1(parent, _("Softpatch"), storage.tables);
        break;
    case 2:
        built = editor->CreateLayoutGeneration2(parent, _("Softpatch"), storage.tables,
                                                storage.flexMode, storage.flexNumber,
                                                storage.flexType, storage.flexChannel);
        break;
    case 3:
        built = editor->CreateLayoutGeneration3(parent, _("Softpatch"), storage.tables);
        break;
    case 6:
        built =
            editor->CreateDualCustomLayout(parent, _("Dual Custom Settings"), storage.primaryOffset,
                                           storage.secondaryOffset, storage.tables);
        break;
    default:
        break;
    }
    if (built == nullptr)
    {
        // A dialog whose window was never created is deleted directly.
        delete editor;
        return nullptr;
    }
    // Names are added after the layout is built because CreateFrame empties them. A universe that
    // Find does not return is simply skipped by AddUniverseFixtures.
    if (storage.layout == 3)
    {
        editor->AddUniverseFixtures(tsUniverse::Find(storage.number[2], storage.type[2]), 2);
    }
    editor->AddUniverseFixtures(tsUniverse::Find(storage.number[0], storage.type[0]), 0);
    editor->AddUniverseFixtures(tsUniverse::Find(storage.number[1], storage.type[1]), 1);
    return editor;
}

void tsSoftpatchDialog::SelectAll()
{
    for (int i = 0; m_List != nullptr && i < Channels; ++i)
    {
        m_List->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

// Rows come in ascending order, which FillSelectedRows relies on to count up or down the list. The
// result is a copy, so rows can be redrawn while it is walked.
std::vector<int> tsSoftpatchDialog::GetSelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; m_List != nullptr && i < Channels; ++i)
    {
        if (m_List->GetItemState(i, wxLIST_STATE_SELECTED) != 0)
        {
            rows.push_back(i);
        }
    }
    return rows;
}

// Can return null, for instance for the tertiary source outside generation 3, so callers have to
// test the result.
int* tsSoftpatchDialog::SourceTable(int source) const
{
    switch (source)
    {
    case 0:
        return m_Primary;
    case 1:
        return m_Secondary;
    case 2:
        return m_Tertiary;
    default:
        return nullptr;
    }
}

// Lists the first word of each channel's names once, in channel order. Since the names begin with
// the fixture number, "#1 Dimmer/#4 Red" gives "#1". BuildSelectMenu and OnMenu each call this and
// match entries by position, so the order must depend on nothing but the stored names.
wxArrayString tsSoftpatchDialog::ParameterWords(int source) const
{
    wxArrayString words;
    if (source < 0 || source > 2)
    {
        return words;
    }
    for (const wxString& text : m_Names[static_cast<size_t>(source)])
    {
        const wxString word = text.BeforeFirst(' ');
        if (!word.empty() && words.Index(word, true) == wxNOT_FOUND)
        {
            words.Add(word);
        }
    }
    return words;
}

// Adds to the present selection and does not clear it, so several words can be picked one after
// the other. A channel shared by fixtures is found only by the first of them, because only the
// text before the first blank is compared.
void tsSoftpatchDialog::SelectByParameter(const wxString& word, int table)
{
    const int* entries = SourceTable(table);
    if (entries == nullptr || m_List == nullptr || word.empty())
    {
        return;
    }
    const auto& names = m_Names[static_cast<size_t>(table)];
    for (int i = 0; i < Channels; ++i)
    {
        const int entry = entries[static_cast<size_t>(i)];
        // Keeps out unused sources and fixed values, whose entries are not channel numbers and
        // must not be used as an index.
        if (entry >= 0 && entry < tsSoftpatchTables::NoSource &&
            names[static_cast<size_t>(entry)].BeforeFirst(' ') == word)
        {
            m_List->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
}

// HTP is the one command whose code depends on the generation, because generation 3 uses 2 for
// Tertiary. LTP and Flex are two names for code 3. A command that is no merge type gives -1, which
// OnMenu ignores.
int tsSoftpatchDialog::MergeCodeForCommand(int id) const
{
    switch (id)
    {
    case IdMergePrimary:
        return 0;
    case IdMergeSecondary:
        return 1;
    case IdMergeHtp:
        return IsGeneration3() ? 3 : 2;
    case IdMergeLtp:
    case IdMergeFlex:
        return 3;
    case IdMergeTertiary:
        return 2;
    case IdMergeHtpMax:
        return 4;
    case IdMergeControl:
        return 5;
    case IdMergeFade:
        return 6;
    default:
        return -1;
    }
}

void tsSoftpatchDialog::SetMergeType(int code)
{
    if (m_Modes == nullptr)
    {
        return;
    }
    for (int row : GetSelectedRows())
    {
        m_Modes[static_cast<size_t>(row)] = code;
        // Not only for display: in generation 3 this call also clears the sources that the new
        // merge type does not use.
        UpdateRow(row);
    }
}

// Value 10 with increment, repeat 2 and loop 3 gives the selected rows 10, 10, 11, 11, 12, 12 and
// then 10 again. Repeat is how many rows share a channel, and loop is how many different channels
// are used before starting over; 0 never starts over. Rows between selected ones are not counted.
void tsSoftpatchDialog::FillSelectedRows(int source, bool fixed, int value, int autoIncrement,
                                         int loop, int repeat)
{
    int* table = SourceTable(source);
    if (table == nullptr)
    {
        return;
    }
    int offset = 0;
    int steps = 0;
    int run = 1;
    for (int row : GetSelectedRows())
    {
        int& entry = table[static_cast<size_t>(row)];
        if (fixed)
        {
            // A fixed value is the same for each selected row; the offset is not applied to it.
            entry = (value & 0x1FF) | tsSoftpatchTables::NoSource;
        }
        else
        {
            const int c = value - 1 + offset;
            // Stepping past either end leaves the row without a source instead of wrapping around:
            // after channel 512 comes "-".
            entry = c >= 0 && c < Channels ? c : tsSoftpatchTables::NoSource;
        }
        // With 1, Same, neither the offset nor the step count moves, so each row gets the start
        // channel and loop has no effect.
        if (autoIncrement == 0 || autoIncrement == 2)
        {
            if (run >= repeat)
            {
                offset += autoIncrement == 2 ? 1 : -1;
                ++steps;
                run = 1;
            }
            else
            {
                ++run;
            }
        }
        if (loop > 0 && steps >= loop)
        {
            offset = 0;
            steps = 0;
        }
        UpdateRow(row);
    }
}

wxMenu* tsSoftpatchDialog::BuildSelectMenu() const
{
    auto* menu = new wxMenu();
    menu->Append(IdSelectAll, _("All"));
    menu->Append(IdSelectClear, _("Clear"));
    menu->Append(IdSelectInvert, _("Invert"));
    menu->Append(IdSelectAdvanced, _("Advanced"));
    auto* byParameter = new wxMenu();
    const std::pair<const char*, int> sources[] = {
        {"Primary", IdParameterPrimary},
        {"Secondary", IdParameterSecondary},
        {"Tertiary", IdParameterTertiary},
    };
    for (int s = 0; s < (IsGeneration3() ? 3 : 2); ++s)
    {
        auto* words = new wxMenu();
        const wxArrayString list = ParameterWords(s);
        for (size_t k = 0; k < list.size(); ++k)
        {
            // The id is the source's base plus the position of the word, which OnMenu takes apart
            // again. The caller owns the returned menu, and the submenus belong to it.
            words->Append(sources[s].second + static_cast<int>(k), list[k]);
        }
        byParameter->AppendSubMenu(words, wxGetTranslation(sources[s].first));
    }
    menu->AppendSubMenu(byParameter, _("Select by Parameter"));
    return menu;
}

wxMenu* tsSoftpatchDialog::BuildMergeTypeMenu() const
{
    auto* menu = new wxMenu();
    auto add = [&](int id, const char* label) { menu->Append(id, wxGetTranslation(label)); };
    add(IdMergePrimary, "Primary");
    add(IdMergeSecondary, "Secondary");
    if (IsGeneration3())
    {
        add(IdMergeTertiary, "Tertiary");
        add(IdMergeHtp, "HTP");
        add(IdMergeHtpMax, "HTP Max");
        add(IdMergeControl, "Control");
        add(IdMergeFade, "Fade");
    }
    else
    {
        add(IdMergeHtp, "HTP");
        // Both entries set code 3; the wording has to match what MergeTypeText shows in the list
        // for this generation.
        if (m_DualCustom || m_Generation == 1)
        {
            add(IdMergeLtp, "LTP");
        }
        else
        {
            add(IdMergeFlex, "Flex");
        }
    }
    return menu;
}

wxRect tsSoftpatchDialog::ButtonScreenRect(int id) const
{
    const wxWindow* button = FindWindow(id);
    if (button == nullptr)
    {
        return {};
    }
    return {button->GetScreenPosition(), button->GetSize()};
}

// Leaves at once when the layout has no such source, so no dialog opens whose answer could not be
// stored. The rows are read here only for the starting channel: with rows 4 and 5 selected the
// dialog starts at 5, the number shown in the list. Cancel changes nothing.
void tsSoftpatchDialog::RunChannelDialog(int source, int buttonId)
{
    if (SourceTable(source) == nullptr)
    {
        return;
    }
    const std::vector<int> rows = GetSelectedRows();
    auto* dialog = new tsSoftpatchChannelDialog(this, rows.empty() ? 0 : rows.front() + 1,
                                                wxString());
    dialog->Move(tsSoftpatchChannelDialog::PlaceOver(ButtonScreenRect(buttonId), dialog->GetSize()));
    if (dialog->ShowModal() == wxID_OK)
    {
        FillSelectedRows(source, dialog->IsFixedValue(), dialog->GetChannel(),
                         dialog->GetAutoIncrement(), dialog->GetLoop(), dialog->GetRepeat());
    }
    Raise();
    // Only after the values have been read, since the getters ask the dialog's controls.
    dialog->Destroy();
}

void tsSoftpatchDialog::RunSelectDialog()
{
    auto* dialog = new tsSoftpatchSelectDialog(this, _("Select"));
    dialog->Move(
        tsSoftpatchChannelDialog::PlaceOver(ButtonScreenRect(IdSelect), dialog->GetSize()));
    if (dialog->ShowModal() == wxID_OK)
    {
        SelectPattern(dialog->GetChannels(), dialog->GetSkip(), dialog->GetRepeat(),
                      dialog->GetBegin(), dialog->GetEnd());
    }
    Raise();
    dialog->Destroy();
}

void tsSoftpatchDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case IdSelect:
    {
        // Dual Custom's Primary and Secondary ids are its offset spin controls.
        std::unique_ptr<wxMenu> menu(BuildSelectMenu());
        // PopupMenu returns once the menu is closed and does not take ownership, so the menu is
        // deleted at the end of this block. The chosen command is handled in OnMenu.
        PopupMenu(menu.get());
        break;
    }
    case IdPrimary:
    case IdSecondary:
    case IdTertiary:
        if (!m_DualCustom)
        {
            // The difference of the ids is the source number 0, 1 or 2, so the three ids must stay
            // consecutive and in this order.
            RunChannelDialog(event.GetId() - IdPrimary, event.GetId());
        }
        break;
    case IdMergeType:
    {
        std::unique_ptr<wxMenu> menu(BuildMergeTypeMenu());
        PopupMenu(menu.get());
        break;
    }
    case IdLoadTemplate:
        LoadTemplate();
        break;
    case IdStoreTemplate:
        StoreTemplate();
        break;
    default:
        event.Skip();
        break;
    }
}

// Sorts commands by id range: below IdSelectAll they are passed on, from IdParameterPrimary upward
// they are words of the parameter submenus, and what lies between is a selection command or a
// merge type.
void tsSoftpatchDialog::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < IdSelectAll)
    {
        event.Skip();
        return;
    }
    if (id >= IdParameterPrimary)
    {
        // The highest base is tested first, so the three bases must stay in ascending order. An id
        // two above IdParameterSecondary gives table 1 and the third word of its list.
        const int table = id >= IdParameterTertiary    ? 2
                          : id >= IdParameterSecondary ? 1
                                                       : 0;
        const int base = table == 2 ? IdParameterTertiary
                         : table == 1 ? IdParameterSecondary
                                      : IdParameterPrimary;
        const wxArrayString words = ParameterWords(table);
        const auto k = static_cast<size_t>(id - base);
        if (k < words.size())
        {
            SelectByParameter(words[k], table);
        }
        return;
    }
    switch (id)
    {
    case IdSelectAll:
        SelectAll();
        return;
    case IdSelectClear:
        ClearSelection();
        return;
    case IdSelectInvert:
        InvertSelection();
        return;
    case IdSelectAdvanced:
        RunSelectDialog();
        return;
    default:
        break;
    }
    const int code = MergeCodeForCommand(id);
    if (code != -1)
    {
        SetMergeType(code);
    }
}

void tsSoftpatchDialog::ReadCsvLine(const wxString& line)
{
    if (m_DualCustom || m_Tables == nullptr)
    {
        return;
    }
    const int row =
        tsSoftpatchTemplate::ReadCsvLine(line, *m_Tables, IsGeneration3() ? 3 : m_Generation);
    // A negative result means that the line set no row, so there is nothing to redraw.
    if (row >= 0)
    {
        UpdateRow(row);
    }
}

void tsSoftpatchDialog::ReadFlexUniverse(const wxString& text)
{
    if (m_FlexNumber == nullptr || m_FlexType == nullptr)
    {
        return;
    }
    tsSoftpatchTemplate::ReadFlexUniverse(text, gSettings.DefaultUniverseType, *m_FlexType,
                                          *m_FlexNumber);
}

// Copies the stored flex options into the controls, the opposite direction of OnClose. An empty
// universe box stands for none, and OnClose reads it back as -1.
void tsSoftpatchDialog::ShowFlexOptions()
{
    if (m_FlexModeChoice == nullptr || m_FlexMode == nullptr)
    {
        return;
    }
    if (*m_FlexMode >= 0 && *m_FlexMode < 4)
    {
        m_FlexModeChoice->SetSelection(*m_FlexMode);
    }
    const tsUniverse* universe = *m_FlexNumber == -1 || *m_FlexType == -1
                                     ? nullptr
                                     : tsUniverse::FindOrCreate(*m_FlexNumber, *m_FlexType);
    m_FlexUniverseBox->SetValue(universe != nullptr ? universe->GetName() : wxString());
    m_FlexChannelSpin->SetValue(*m_FlexChannel);
}

// The ending of the path decides the format: ".stp" is read as XML, anything else as csv text.
// Both readers write straight into the port's tables and report rows through the callback, which
// redraws them, so a successful load needs no further step to take effect.
bool tsSoftpatchDialog::LoadTemplateFile(const wxString& path)
{
    if (m_Tables == nullptr)
    {
        return false;
    }
    const auto show = [this](int row) { UpdateRow(row); };
    const int generation = IsGeneration3() ? 3 : m_Generation;
    if (path.EndsWith(".stp"))
    {
        wxLogNull quiet;
        wxFileInputStream in(path);
        if (!in.IsOk())
        {
            return false;
        }
        tsSoftpatchTemplate::FlexOptions flex;
        if (m_FlexMode != nullptr)
        {
            // Filled with the present mode first, because the whole value is written back after
            // the read.
            flex.mode = *m_FlexMode;
        }
        bool flexRead = false;
        wxString universeText;
        if (!tsSoftpatchTemplate::ReadXml(in, *m_Tables, generation, m_DualCustom, flex,
                                          flexRead, universeText, show))
        {
            return false;
        }
        // The mode pointer stands for all four flex pointers, which CreateLayoutGeneration2 sets
        // together. In other layouts the flex part of a template is left out.
        if (flexRead && m_FlexMode != nullptr)
        {
            *m_FlexMode = flex.mode;
            *m_FlexChannel = flex.channel;
            ReadFlexUniverse(universeText);
            // Without this the controls would still show the old options, and OnClose would write
            // those over the loaded ones.
            ShowFlexOptions();
        }
        return true;
    }
    wxString text;
    {
        // Silences the toolkit's own error report, since a failure is already shown in the message
        // below.
        wxLogNull quiet;
        wxFile file;
        if (!wxFileName::FileExists(path) || !file.Open(path) || !file.ReadAll(&text, wxConvAuto()))
        {
            kbShowMessage(_("Error opening file"), _("Message"), wxOK);
            return false;
        }
    }
    if (!m_DualCustom)
    {
        tsSoftpatchTemplate::ReadCsvText(text, *m_Tables, generation, show);
    }
    return true;
}

// Writes csv only, and only for generation 3. Each failure is shown to the user here, so a caller
// can ignore the result.
bool tsSoftpatchDialog::StoreTemplateFile(const wxString& path)
{
    // Asked before the file is touched, so an older editor never empties a good file.
    if (!IsGeneration3() || m_Tables == nullptr)
    {
        kbShowMessage(_("Template generation for older firmware is not supported"), _("Message"),
                      wxOK);
        return false;
    }
    // An owned copy: utf8_str() points into its string, which here would be a temporary gone
    // before the write, leaving the file to freed memory.
    const std::string bytes = tsSoftpatchTemplate::WriteCsv(*m_Tables).utf8_string();
    const bool written = platform::ReplaceFile(std::string(path.fn_str()), bytes);
    if (!written)
    {
        kbShowMessage(_("Error creating csv file"), _("Message"), wxOK);
    }
    return written;
}

void tsSoftpatchDialog::LoadTemplate()
{
    wxFileDialog dialog(this, _("Load template"), wxString(), wxString(),
                        "Tessra v4 csv softpatch template(*.csv)|*.csv|Tessra v4 softpatch "
                        "template(*.stp)|*.stp",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
    {
        return;
    }
    // The filter chosen in the dialog is not passed on; LoadTemplateFile goes by the file name
    // alone.
    LoadTemplateFile(dialog.GetPath());
}

void tsSoftpatchDialog::StoreTemplate()
{
    wxFileDialog dialog(this, _("Save template"), wxString(), "template.csv",
                        "Tessra v4 csv softpatch template(*.csv)|*.csv",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
    {
        return;
    }
    StoreTemplateFile(dialog.GetPath());
}
