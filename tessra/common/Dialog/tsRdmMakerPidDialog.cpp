/*
 * Shows and edits one manufacturer-specific RDM parameter of one device. With a library
 * description the constructor lays out named fields; without one it lays out numbered rows derived
 * from the record's data type and size. Controls are found again by window id, a block base plus
 * the row or field index, which ties layout, sending and display together. SendGet and OnSet
 * encode the control values into bytes for the device's engine. Answers enter through
 * ShowResponseData, which fills the controls and keeps the bytes as the starting point for the
 * next SET of a single row.
 */
#include "Dialog/tsRdmMakerPidDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Object/kbObject.h"
#include "Protocol/tsRdmMessage.h"
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "Theme/tsDrawingResources.h"

namespace
{
constexpr int PidSeparatorId = 5105;
/// Rows and fields per identifier block.
constexpr int PidBlockSize = 100;

// The position in this table is the data type code: the choice's selection is passed on as the
// type when a row is encoded, so the order must follow tsRdmDataType.
const char* const PidTypeNames[] = {"Not Defined",   "Bit Field",      "Ascii",
                                    "Unsigned Byte", "Signed Byte",    "Unsigned Word",
                                    "Signed Word",   "Unsigned DWord", "Signed DWord"};

// Bytes per value. Bit fields, text and undefined types count as 1, so the result can be used as a
// divisor.
std::size_t PidWidthOf(int dataType)
{
    switch (dataType)
    {
    case tsRdmDataType::UnsignedWord:
    case tsRdmDataType::SignedWord:
        return 2;
    case tsRdmDataType::UnsignedDWord:
    case tsRdmDataType::SignedDWord:
        return 4;
    default:
        return 1;
    }
}

/// Big-endian value of width bytes at offset; false past the data.
bool PidReadValue(std::span<const std::uint8_t> data, std::size_t offset, std::size_t width,
                  std::uint32_t& value)
{
    // Checked before value is touched, so a failed read leaves the caller's variable as it was.
    // Offset 2 with width 2 fails on 3 bytes, since 4 > 3.
    if (offset + width > data.size())
    {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < width; ++i)
    {
        // The bytes 0x01 0x2C become 1 * 256 + 44 = 300.
        value = (value << 8) | data[offset + i];
    }
    return true;
}

wxStaticText* PidText(wxWindow* parent, const wxString& label, int points, wxWindowID id = wxID_ANY)
{
    auto* text = new wxStaticText(parent, id, label);
    text->SetFont(GetAppFont(points));
    text->SetForegroundColour(*wxBLACK);
    return text;
}

wxChoice* PidTypeChoice(wxWindow* parent, int id, int selection)
{
    wxArrayString names;
    for (const char* name : PidTypeNames)
    {
        names.Add(name);
    }
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, names);
    choice->SetSelection(selection);
    return choice;
}
} // namespace

// Order matters here: the data type is settled first, the row count follows from it, and the
// layout methods read both. Without a record the dialog stays empty, and the other methods that
// need the record return early.
tsManSpecificPIDDialog::tsManSpecificPIDDialog(wxWindow* parent, wxWindowID id,
                                               tsRdmManuafacturerSpecificPid* record,
                                               tsRdmDevice* device)
    : tsBaseDialog(parent, id, "Manufacturer Specific PID", wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialogBox"),
      m_Record(record), m_Library(record != nullptr ? record->libraryDescription : nullptr),
      m_Device(device)
{
    if (m_Record == nullptr)
    {
        FitDialog();
        return;
    }
    // As long as the parameter itself and all zero until an answer arrives; a row's SET starts
    // from these bytes.
    m_LastData.assign(m_Record->pdlSize, 0);
    if (m_Library != nullptr)
    {
        // The title comes from the library name with underscores shown as spaces, else from the
        // record's description, else from the PID in hexadecimal.
        wxString title = m_Library->name;
        title.Replace("_", " ");
        SetTitle(title);
    }
    else if (!m_Record->description.empty())
    {
        SetTitle(m_Record->description);
    }
    else
    {
        SetTitle(wxString::Format("Manufacturer Specific PID: %X", m_Record->pid));
    }
    // The record is shared by the type's devices: an undefined code is read as text here only.
    m_DataType =
        m_Record->dataType > tsRdmDataType::SignedDWord ? tsRdmDataType::Ascii : m_Record->dataType;
    if (m_Library != nullptr)
    {
        // The longest of the four field lists, so that the loop in ShowResponseData reaches every
        // response field within the id block.
        m_RowCount = static_cast<int>(
            std::max({m_Library->getRequest.size(), m_Library->getResponse.size(),
                      m_Library->setRequest.size(), m_Library->setResponse.size()}));
    }
    else
    {
        switch (m_DataType)
        {
        case tsRdmDataType::BitField:
        case tsRdmDataType::Ascii:
            m_RowCount = 1;
            break;
        case tsRdmDataType::NotDefined:
            // No rows at all: only the range line appears.
            m_RowCount = 0;
            break;
        default:
            // One row per value that fits: 8 bytes of unsigned words give 8 / 2 = 4 rows.
            m_RowCount = static_cast<int>(m_Record->pdlSize / PidWidthOf(m_DataType));
            break;
        }
    }
    // Ids are base plus row, and the event table covers offsets 0 to 99; a row beyond that would
    // have dead buttons.
    m_RowCount = std::min(m_RowCount, PidBlockSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_Library != nullptr)
    {
        BuildLibraryLayout(sizer);
    }
    else
    {
        BuildRowLayout(sizer);
    }
    m_Panel->SetSizer(sizer);
    sizer->Fit(m_Panel);
    sizer->SetSizeHints(m_Panel);
    FitDialog();
    // Fixes the width but keeps the height that FitDialog worked out.
    SetSize(Width, GetSize().GetHeight());
    CentreOnParent();
}

// Layout without a library description: each row has a line for Get, for Set or for both, made of
// a text box, a type choice and a button.
void tsManSpecificPIDDialog::BuildRowLayout(wxSizer* sizer)
{
    sizer->Add(PidText(m_Panel,
                       wxString::Format("Range: %d to %d, Default: %d", m_Record->minimum,
                                        m_Record->maximum, m_Record->defaultValue),
                       14),
               0, wxALL, 4);
    // Command class 1 allows only Get, 2 only Set and 3 both; any other value produces no lines.
    const bool get = m_Record->commandClass == 1 || m_Record->commandClass == 3;
    const bool set = m_Record->commandClass == 2 || m_Record->commandClass == 3;
    for (int r = 0; r < m_RowCount; ++r)
    {
        sizer->Add(new wxStaticLine(m_Panel, PidSeparatorId), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
        if (m_RowCount > 1)
        {
            sizer->Add(PidText(m_Panel, wxString::Format("Data Field %d", r + 1), 11), 0, wxALL, 4);
        }
        // All three ids carry the same offset r, which is how a click on button base + r leads
        // back to the text and type of its row.
        const auto addLine = [&](int textId, int typeId, int buttonId, const char* label)
        {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(new wxTextCtrl(m_Panel, textId + r, wxString()), 1, wxALIGN_CENTER_VERTICAL);
            row->Add(PidTypeChoice(m_Panel, typeId + r, m_DataType), 0,
                     wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
            row->Add(new wxButton(m_Panel, buttonId + r, label), 0, wxALIGN_CENTER_VERTICAL);
            sizer->Add(row, 0, wxEXPAND | wxALL, 5);
        };
        if (get)
        {
            addLine(GetTextId, GetTypeId, GetButtonId, "Get");
        }
        if (set)
        {
            addLine(SetTextId, SetTypeId, SetButtonId, "Set");
        }
    }
}

// Layout with a library description: response fields are read-only labels, and the request fields
// share one Get and one Set button.
void tsManSpecificPIDDialog::BuildLibraryLayout(wxSizer* sizer)
{
    const auto& response = m_Library->getResponse;
    for (std::size_t i = 0; i < response.size() && i < PidBlockSize; ++i)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(PidText(m_Panel, response[i].name + ": ", 11), 0, wxALL, 4);
        // Shows a dash until ShowResponseData finds the label by this id and replaces it.
        row->Add(PidText(m_Panel, "-", 11, ResponseFieldId + static_cast<int>(i)), 1, wxALL, 4);
        sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    }
    if (!response.empty())
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxButton(m_Panel, GetButtonId, "Get"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        // Goes out only when the GET needs no value: the request control comes next.
        SendGet(0);
        if (!m_Library->getRequest.empty())
        {
            // Only the first GET request field gets a control, matching SendGet, which encodes
            // only that one.
            AddRequestControl(sizer, row, m_Library->getRequest.front(), GetRequestId, false);
        }
        sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    }
    sizer->Add(new wxStaticLine(m_Panel, PidSeparatorId), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    const auto& request = m_Library->setRequest;
    for (std::size_t j = 0; j < request.size() && j < PidBlockSize; ++j)
    {
        AddRequestControl(sizer, nullptr, request[j], SetRequestId + static_cast<int>(j), true);
    }
    if (!request.empty())
    {
        // A single button sends all the fields above it; OnSet then goes through them by index and
        // does not look at the button's id.
        sizer->Add(new wxButton(m_Panel, SetButtonId, "Set"), 0, wxALL, 5);
    }
}

// Picks the control from the field: none for an undefined type, a radio box for a bit, a drop-down
// when values have labels, else a text box. RequestValueText later recognises the control by its
// class. A null row means the field gets a line of its own in main.
void tsManSpecificPIDDialog::AddRequestControl(wxSizer* main, wxSizer* row,
                                               const tsRdmLibManSpecificParameterField& field,
                                               int id, bool setField)
{
    if (field.type == tsRdmDataType::NotDefined)
    {
        return;
    }
    if (field.type == tsRdmDataType::BitField)
    {
        wxArrayString choices;
        for (const wxString& name : field.labelNames)
        {
            choices.Add(name);
        }
        // The order matters, because the selected index is itself the value sent: 0 for Disable, 1
        // for Enable.
        if (choices.empty())
        {
            choices.Add("Disable");
            choices.Add("Enable");
        }
        // With as many columns as choices, all the buttons stand side by side.
        auto* box = new wxRadioBox(m_Panel, id, field.name, wxDefaultPosition, wxDefaultSize,
                                   choices, static_cast<int>(choices.size()), wxRA_SPECIFY_COLS);
        (setField || row == nullptr ? main : row)->Add(box, 0, wxALL, 4);
        return;
    }
    wxSizer* line = row;
    if (line == nullptr)
    {
        line = new wxBoxSizer(wxHORIZONTAL);
        main->Add(line, 0, wxEXPAND | wxALL, 4);
    }
    line->Add(PidText(m_Panel, field.name + ": ", 11), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    if (!field.labelNames.empty())
    {
        wxArrayString choices;
        for (const wxString& name : field.labelNames)
        {
            choices.Add(name);
        }
        auto* combo = new wxComboBox(m_Panel, id, choices.front(), wxDefaultPosition, wxDefaultSize,
                                     choices, wxCB_DROPDOWN);
        line->Add(combo, 1, wxALIGN_CENTER_VERTICAL);
    }
    else
    {
        wxString initial;
        if (field.type != tsRdmDataType::Ascii)
        {
            // Starts at the minimum, or at 0 when that is below 1, and then drops to the maximum
            // if one is set and lies lower. Minimum 10 and maximum 50 give 10; minimum -20 and
            // maximum -5 give -5.
            const int m = field.rangeMinimum < 1 ? 0 : field.rangeMinimum;
            const int n =
                field.rangeMaximum != -1 && field.rangeMaximum < m ? field.rangeMaximum : m;
            initial = wxString::Format("%d", n);
        }
        line->Add(new wxTextCtrl(m_Panel, id, initial), 1, wxALIGN_CENTER_VERTICAL);
    }
    wxString range;
    // -1 marks a missing limit and is not shown. Limits 0 and 255 read "Min 0, Max 255", and a
    // maximum alone has no leading comma.
    if (field.rangeMinimum != -1)
    {
        range = wxString::Format("Min %d", field.rangeMinimum);
    }
    if (field.rangeMaximum != -1)
    {
        range += (range.empty() ? "" : ", ") + wxString::Format("Max %d", field.rangeMaximum);
    }
    if (!range.empty())
    {
        line->Add(PidText(m_Panel, range, 11), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    }
}

// Turns whatever control AddRequestControl made into the text that the encoder takes; an id
// without a control gives an empty text.
wxString tsManSpecificPIDDialog::RequestValueText(const tsRdmLibManSpecificParameterField& field,
                                                  int id) const
{
    wxWindow* control = FindWindow(id);
    if (auto* box = dynamic_cast<wxRadioBox*>(control))
    {
        return wxString::Format("%d", box->GetSelection());
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
    {
        // The label's value is returned, not its position: with values 0, 5 and 10 the third entry
        // gives "10". When no list entry is selected, the first value is used.
        const int selection = combo->GetSelection();
        const std::size_t at =
            selection >= 0 && static_cast<std::size_t>(selection) < field.labelValues.size()
                ? static_cast<std::size_t>(selection)
                : 0;
        return field.labelValues.empty() ? wxString()
                                         : wxString::Format("%d", field.labelValues[at]);
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
    {
        return text->GetValue();
    }
    return wxString();
}

// The one way out to the device. Without a device or a record it does nothing, so the dialog can
// be opened without a device.
void tsManSpecificPIDDialog::Send(bool set, const std::uint8_t* data, std::size_t length)
{
    if (m_Device == nullptr || m_Record == nullptr)
    {
        return;
    }
    if (set)
    {
        m_Device->Engine().SendSetCommand(m_Record->pid, data, length);
    }
    else
    {
        m_Device->Engine().SendGetCommand(m_Record->pid, data, length);
    }
}

// Sends nothing when the value cannot be encoded or its controls are missing. The row counts only
// in the layout without a library description.
void tsManSpecificPIDDialog::SendGet(int row)
{
    if (m_Record == nullptr)
    {
        return;
    }
    std::vector<std::uint8_t> buffer(m_Record->pdlSize, 0);
    std::int32_t length = 0;
    if (m_Library != nullptr)
    {
        const auto& request = m_Library->getRequest;
        // A parameter that takes no GET argument is asked for with an empty data block.
        if (request.empty() || request.front().type == tsRdmDataType::NotDefined)
        {
            Send(false, nullptr, 0);
            return;
        }
        if (FindWindow(GetRequestId) == nullptr)
        {
            return;
        }
        const wxString text = RequestValueText(request.front(), GetRequestId);
        DebugPrint("Get value: " + text + "\n");
        if (EncodeRdmFieldValue(*m_Record, text, 0, buffer.data(), length, request.front().type))
        {
            Send(false, buffer.data(), static_cast<std::size_t>(length));
        }
        return;
    }
    auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(GetTextId + row));
    auto* type = dynamic_cast<wxChoice*>(FindWindow(GetTypeId + row));
    if (text == nullptr || type == nullptr)
    {
        return;
    }
    // Uses the type chosen in the row, which the user may have changed from the record's type.
    if (EncodeRdmFieldValue(*m_Record, text->GetValue(), row, buffer.data(), length,
                            type->GetSelection()))
    {
        Send(false, buffer.data(), static_cast<std::size_t>(length));
    }
}

void tsManSpecificPIDDialog::OnGet(wxCommandEvent& event)
{
    // The button's offset in its id block is the row: GetButtonId + 3 asks for row 3. The library
    // layout has a single Get button, hence 0.
    SendGet(m_Library != nullptr ? 0 : event.GetId() - GetButtonId);
}

// With a library description all fields go out in one SET, followed by a GET to show what the
// device now holds. Otherwise only the clicked row is encoded, over the bytes last read.
void tsManSpecificPIDDialog::OnSet(wxCommandEvent& event)
{
    if (m_Record == nullptr)
    {
        return;
    }
    if (m_Library != nullptr)
    {
        std::vector<std::uint8_t> buffer(m_Record->pdlSize, 0);
        std::int32_t length = 0;
        const auto& request = m_Library->setRequest;
        for (std::size_t j = 0; j < request.size(); ++j)
        {
            const tsRdmLibManSpecificParameterField& field = request[j];
            // A field of undefined type makes this a SET without data, and no further field is
            // looked at.
            if (field.type == tsRdmDataType::NotDefined)
            {
                Send(true, nullptr, 0);
                SendGet(0);
                return;
            }
            const int id = SetRequestId + static_cast<int>(j);
            if (FindWindow(id) == nullptr)
            {
                return;
            }
            const wxString text = RequestValueText(field, id);
            DebugPrint("Set value: " + text + "\n");
            // Every field is written into the same buffer under its own index, and nothing is sent
            // until all of them are encoded, so one bad entry stops the whole SET.
            if (!EncodeRdmFieldValue(*m_Record, text, static_cast<std::int32_t>(j), buffer.data(),
                                     length, field.type))
            {
                return;
            }
        }
        Send(true, buffer.data(), static_cast<std::size_t>(length));
        SendGet(0);
        return;
    }
    const int row = event.GetId() - SetButtonId;
    auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(SetTextId + row));
    auto* type = dynamic_cast<wxChoice*>(FindWindow(SetTypeId + row));
    if (text == nullptr || type == nullptr)
    {
        return;
    }
    // The whole parameter: the values last read, this row's value in place.
    std::vector<std::uint8_t> buffer = m_LastData;
    std::int32_t length = 0;
    if (!EncodeRdmFieldValue(*m_Record, text->GetValue(), row, buffer.data(), length,
                             type->GetSelection()))
    {
        return;
    }
    // Text goes out at its encoded length, while numbers go out as the complete parameter. With
    // four words in 8 bytes, changing row 1 still sends all 8, the other three words as last read.
    const std::size_t sent = type->GetSelection() == tsRdmDataType::Ascii ||
                                     type->GetSelection() == tsRdmDataType::NotDefined
                                 ? static_cast<std::size_t>(length)
                                 : buffer.size();
    Send(true, buffer.data(), sent);
}

// Takes the whole RDM message, header included; one too short to reach the data area is ignored.
void tsManSpecificPIDDialog::ShowResponseData(std::span<const std::uint8_t> message)
{
    if (m_Record == nullptr || message.size() < tsRdm::OffsetData)
    {
        return;
    }
    const std::size_t declared = message[tsRdm::OffsetDataLength];
    const std::size_t present = message.size() - tsRdm::OffsetData;
    // The message's own length byte is not relied on beyond what arrived: 10 declared with 6
    // present gives 6 bytes.
    const std::span<const std::uint8_t> data =
        message.subspan(tsRdm::OffsetData, std::min(declared, present));
    // A short answer replaces only the front of the stored bytes, and a long one is cut to the
    // parameter's size.
    std::copy_n(data.begin(), std::min(data.size(), m_LastData.size()), m_LastData.begin());
    for (int r = 0; r < m_RowCount; ++r)
    {
        // The layout decides which lookup succeeds: text boxes exist only in the row layout,
        // response labels only in the library one. A row that offers only Set has neither and is
        // skipped.
        if (wxWindow* box = FindWindow(GetTextId + r))
        {
            ShowFieldValue(data, r, box, false);
        }
        else if (wxWindow* label = FindWindow(ResponseFieldId + r))
        {
            ShowFieldValue(data, r, label, true);
        }
    }
}

// Tries the library's value labels first, then its bit fields, and falls back to plain formatting
// by data type. A value that lies past the end of the data leaves the control as it was.
void tsManSpecificPIDDialog::ShowFieldValue(std::span<const std::uint8_t> data, int index,
                                            wxWindow* control, bool isStatic)
{
    const auto i = static_cast<std::size_t>(index);
    if (m_Library != nullptr)
    {
        if (i >= m_Library->getResponse.size())
        {
            return;
        }
        const tsRdmLibManSpecificParameterField& field = m_Library->getResponse[i];
        if (!field.labelNames.empty())
        {
            const std::size_t width = PidWidthOf(field.type);
            std::uint32_t raw = 0;
            if (PidReadValue(data, width * i, width, raw))
            {
                for (std::size_t l = 0; l < field.labelNames.size(); ++l)
                {
                    DebugPrint(wxString::Format("Item %d, ", static_cast<int>(l)) +
                               wxString::Format("%d, ", field.labelValues[l]) +
                               field.labelNames[l] + "\n");
                }
                // Restores the sign that the unsigned read lost: a signed byte 0xFB arrives as 251
                // and becomes -5.
                const std::int32_t value =
                    field.type == tsRdmDataType::SignedByte   ? static_cast<std::int8_t>(raw)
                    : field.type == tsRdmDataType::SignedWord ? static_cast<std::int16_t>(raw)
                                                              : static_cast<std::int32_t>(raw);
                for (std::size_t l = 0; l < field.labelValues.size(); ++l)
                {
                    // Both readings are accepted, so for that byte a label listed under -5
                    // matches, and so does one listed under 251. Without a match, the code below
                    // shows the value unlabelled.
                    if (field.labelValues[l] == value ||
                        static_cast<std::uint32_t>(field.labelValues[l]) == raw)
                    {
                        SetControlText(field.labelNames[l], control, isStatic);
                        return;
                    }
                }
            }
        }
        if (field.type == tsRdmDataType::BitField)
        {
            // One byte per field; anything other than 0 or 1 changes nothing on screen.
            if (i < data.size() && data[i] <= 1)
            {
                SetControlText(data[i] == 1 ? "Enabled" : "Disabled", control, isStatic);
            }
            return;
        }
    }
    // Without a library description this is the constructor's adjusted type, in which undefined
    // codes already count as text.
    const int dataType = m_Library != nullptr ? m_Record->dataType : m_DataType;
    const std::size_t width = PidWidthOf(dataType);
    std::uint32_t raw = 0;
    switch (dataType)
    {
    case tsRdmDataType::BitField:
        if (i < data.size() && data[i] <= 1)
        {
            const bool on = data[i] == 1;
            // The row layout shows digits because its box is an input as well; the library layout
            // shows words on a label.
            SetControlText(m_Library != nullptr ? (on ? "Enabled" : "Disabled") : (on ? "1" : "0"),
                           control, isStatic);
        }
        return;
    case tsRdmDataType::Ascii:
    {
        // Text takes up the whole parameter, so the index plays no part here.
        const wxString text =
            PrintableText(data.data(), std::min<std::size_t>(data.size(), m_Record->pdlSize));
        DebugPrint(text + "\n");
        SetControlText(text, control, isStatic);
        return;
    }
    case tsRdmDataType::UnsignedByte:
    case tsRdmDataType::UnsignedWord:
    case tsRdmDataType::UnsignedDWord:
        // Row 3 of a four-byte type is read from offset 4 * 3 = 12.
        if (PidReadValue(data, width * i, width, raw))
        {
            SetControlText(wxString::Format("%u", raw), control, isStatic);
        }
        return;
    case tsRdmDataType::SignedByte:
        if (PidReadValue(data, i, 1, raw))
        {
            // The narrow cast must come first: 0xFF becomes -1, whereas a direct cast to int would
            // show 255.
            SetControlText(wxString::Format("%d", static_cast<int>(static_cast<std::int8_t>(raw))),
                           control, isStatic);
        }
        return;
    case tsRdmDataType::SignedWord:
        if (PidReadValue(data, 2 * i, 2, raw))
        {
            // Same two steps for 16 bits: 0xFFFE is shown as -2.
            SetControlText(wxString::Format("%d", static_cast<int>(static_cast<std::int16_t>(raw))),
                           control, isStatic);
        }
        return;
    case tsRdmDataType::SignedDWord:
        if (PidReadValue(data, 4 * i, 4, raw))
        {
            SetControlText(wxString::Format("%d", static_cast<std::int32_t>(raw)), control,
                           isStatic);
        }
        return;
    default:
        // Answers arrive while the user works: no box from here, one trace per dialog.
        SetControlText("?", control, isStatic);
        if (!m_UndefinedTold)
        {
            m_UndefinedTold = true;
            DebugPrint(wxString::Format("PID %04X: the Data Type is not defined, values "
                                        "cannot be shown.\n",
                                        m_Record->pid));
        }
        return;
    }
}

// A control whose class does not fit isStatic is left untouched.
void tsManSpecificPIDDialog::SetControlText(const wxString& text, wxWindow* control, bool isStatic)
{
    if (isStatic)
    {
        if (auto* label = dynamic_cast<wxStaticText*>(control))
        {
            label->SetLabel(text);
        }
    }
    else if (auto* box = dynamic_cast<wxTextCtrl*>(control))
    {
        // ChangeValue raises no text event, unlike SetValue, so an arriving answer does not look
        // like typing.
        box->ChangeValue(text);
    }
}

// Stops at the first zero byte or at length, and drops bytes outside 32 to 126 without a
// placeholder: 'A', 7, 'B', 0, 'C' gives "AB".
wxString tsManSpecificPIDDialog::PrintableText(const std::uint8_t* data, std::size_t length)
{
    wxString text;
    for (std::size_t i = 0; i < length && data[i] != 0; ++i)
    {
        if (data[i] >= 32 && data[i] <= 126)
        {
            text += static_cast<char>(data[i]);
        }
    }
    return text;
}

// clang-format off
wxBEGIN_EVENT_TABLE(tsManSpecificPIDDialog, tsBaseDialog)
    EVT_COMMAND_RANGE(tsManSpecificPIDDialog::GetButtonId, tsManSpecificPIDDialog::GetButtonId + 99,
                      wxEVT_BUTTON, tsManSpecificPIDDialog::OnGet)
    EVT_COMMAND_RANGE(tsManSpecificPIDDialog::SetButtonId, tsManSpecificPIDDialog::SetButtonId + 99,
                      wxEVT_BUTTON, tsManSpecificPIDDialog::OnSet)
wxEND_EVENT_TABLE()
// clang-format on
