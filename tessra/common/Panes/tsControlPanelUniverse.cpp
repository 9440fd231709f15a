/*
 * Collects keypad input in slots, each a channel number with the operator that follows it, and
 * carries the finished command out on a table with one level per channel. Buttons, keys and
 * command text share the same Add methods, which edit only the slots, the mode and the command
 * line. FinishCommand completes the slots, has ApplyCommand change the table and send it to the
 * universe, then empties the slots but keeps the table. Prev/Next and Release change the table
 * without going through a command. Table levels are scaled to 255 with -1 for not set, while a
 * typed level is a percentage.
 */
#include "Panes/tsControlPanelUniverse.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Object/kbProperty.h"
#include "Panes/tsCPButton.h"
#include "Settings/tsSettings.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/Universes/tsUniverse.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelUniverse, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(tsControlPanelUniverse, wxPanel)
    EVT_BUTTON(wxID_ANY, tsControlPanelUniverse::OnButton)
    EVT_MENU(wxID_ANY, tsControlPanelUniverse::OnButton)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    // White marks a command still being typed; red marks one that has been carried out, and the
    // highlight text.
    const wxColour kCommandWhite(255, 255, 255);
    const wxColour kCommandRed(255, 0, 0);

    // An optional sign followed by decimal digits only.
    bool IsKeypadNumber(const wxString& part)
    {
        std::size_t start = part.StartsWith("+") || part.StartsWith("-") ? 1 : 0;
        // An empty part or a lone sign has no digits left after the start position and is refused.
        if (part.length() <= start)
        {
            return false;
        }
        for (std::size_t i = start; i < part.length(); ++i)
        {
            if (part[i] < '0' || part[i] > '9')
            {
                return false;
            }
        }
        return true;
    }
} // namespace

tsControlPanelUniverse::tsControlPanelUniverse()
{
    // The arrays start out zero-filled, and zero would read as a Plus operator or a channel set to
    // level 0; -1 is the mark for empty.
    ResetCommand();
}

tsControlPanelUniverse::tsControlPanelUniverse(wxWindow* parent, tsUniverse* universe)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    SetBackgroundColour(GetControlBackgroundColour());
    BuildControls();
    // Comes after BuildControls because the title label must exist to take the universe's name.
    SetUniverse(universe);
    ResetCommand();
}

void tsControlPanelUniverse::BuildControls()
{
    const int border = static_cast<int>(5 * gScaleFactor);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_Title = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    m_Title->SetForegroundColour(::GetTextColour());
    m_Title->SetFont(GetAppFont(-1));
    sizer->Add(m_Title, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    m_CommandLine = new wxTextCtrl(this, CommandLineId, wxEmptyString, wxDefaultPosition,
                                   wxSize(-1, static_cast<int>(26 * gScaleFactor)),
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_NO_VSCROLL,
                                   wxDefaultValidator, "text");
    m_CommandLine->SetBackgroundColour(*wxBLACK);
    m_CommandLine->SetFont(GetAppFontForPixels(18));
    // OnKeyDown never calls Skip, so the text control does not process the key presses itself; the
    // line changes only through SetCommandLine.
    m_CommandLine->Bind(wxEVT_KEY_DOWN, &tsControlPanelUniverse::OnKeyDown, this);
    sizer->Add(m_CommandLine, 0, wxEXPAND | wxALL, 7);

    auto row = [&](std::initializer_list<std::pair<int, const char*>> keys)
    {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (const auto& [id, label] : keys)
        {
            line->Add(new tsCPButton(this, id, label), 1, wxEXPAND | wxALL, border);
        }
        return line;
    };
    // A digit button's id is FirstDigitId plus its digit, which OnButton subtracts again; the
    // other ids begin after the ten digits.
    wxBoxSizer* ones = row({{6001, "1"}, {6002, "2"}, {6003, "3"}, {ThruId, "Thru"}});
    wxBoxSizer* fours = row({{6004, "4"}, {6005, "5"}, {6006, "6"}, {AtId, "At"}});
    wxBoxSizer* sevens = row({{6007, "7"}, {6008, "8"}, {6009, "9"}, {FullId, "Full"}});
    wxBoxSizer* zeros = row({{6000, "0"}, {MinusId, "-"}, {PlusId, "+"}, {BackspaceId, "<--"}});
    // A non-zero setting puts the 7-8-9 row on top and 1 at the lower left, as on a numeric
    // keypad; zero puts 1 at the top, as on a telephone.
    const bool lowerLeft = gSettings.UniverseControlWindow.Get() != 0;
    for (wxBoxSizer* line : {lowerLeft ? sevens : ones, fours, lowerLeft ? ones : sevens, zeros})
    {
        sizer->Add(line, 1, wxEXPAND, 0);
    }
    sizer->Add(
        row({{ReleaseId, "Release"}, {PrevId, "Prev"}, {NextId, "Next"}, {EnterId, "Enter"}}), 1,
        wxEXPAND, 0);
    SetSizer(sizer);
    Layout();
}

void tsControlPanelUniverse::SetUniverse(tsUniverse* universe)
{
    m_Universe = universe;
    // Null clears the pointer but leaves the last title standing. A panel made by name has no
    // title label to fill.
    if (universe != nullptr && m_Title != nullptr)
    {
        m_Title->SetLabel(universe->GetValueText("GenericName"));
        Layout();
    }
}

void tsControlPanelUniverse::ForgetObject(const wxObject* object)
{
    if (object != nullptr && object == static_cast<const wxObject*>(m_Universe))
    {
        // From here on WriteAllOverrides returns early, while commands still change the panel's
        // own table.
        m_Universe = nullptr;
    }
}

wxString tsControlPanelUniverse::GetTitle() const
{
    return m_Title != nullptr ? m_Title->GetLabel() : wxString();
}

int tsControlPanelUniverse::GetChannelSlot(int slot) const
{
    return slot >= 0 && slot < SlotCount ? m_Channels[static_cast<std::size_t>(slot)] : -1;
}

int tsControlPanelUniverse::GetTableLevel(int channel) const
{
    // Channels count from 1 and the table from 0, so channel 512 is entry 511.
    return channel >= 1 && channel <= ChannelCount ? m_Table[static_cast<std::size_t>(channel - 1)]
                                                   : -1;
}

wxString tsControlPanelUniverse::GetCommandText() const
{
    return m_CommandLine != nullptr ? m_CommandLine->GetValue() : wxString();
}

// Clears the kept levels as well as the command, unlike FinishCommand. Neither the universe nor
// the command line is touched; ReleaseAll does that afterwards.
void tsControlPanelUniverse::ResetCommand()
{
    m_Channels.fill(-1);
    m_Operators.fill(-1);
    m_Table.fill(-1);
    m_Mode = Idle;
    m_SlotIndex = 0;
    m_Level = -1;
}

int tsControlPanelUniverse::DefaultHighlightLevel() const
{
    return gSettings.DefaultHighlightLevel.Get();
}

// Shifts the number one decimal place and adds the value, keeping the old number when the result
// leaves the range. With a maximum of 512, 51 then 2 gives 512, but 51 then 3 stays 51; a leading
// 0 is refused where the minimum is 1. The sum is made in long long, so a large value from command
// text cannot overflow it.
int tsControlPanelUniverse::AppendDigit(int current, long long value, int maximum, int minimum)
{
    const long long candidate = current == -1 ? value : current * 10LL + value;
    return candidate >= minimum && candidate <= maximum ? static_cast<int>(candidate) : current;
}

// A number goes to AddDigit as one value, not digit by digit. "1 > 24 @ 50" fills slot 0 with 1
// and Thru, slot 1 with 24 and At, and leaves slot 2 current with level 50. Parts that match no
// case are skipped, and the command is still entered.
void tsControlPanelUniverse::RunKeypadCommand(const wxString& text)
{
    for (wxString part : SplitString(text, " "))
    {
        part.Trim(true).Trim(false);
        if (part == "+")
        {
            AddOperator(Plus);
        }
        else if (part == "-")
        {
            AddOperator(Minus);
        }
        else if (IsKeypadNumber(part))
        {
            long long value = 0;
            // Beyond the range of an int the part does not convert and is skipped.
            if (part.ToLongLong(&value) && value >= INT32_MIN && value <= INT32_MAX)
            {
                AddDigit(static_cast<int>(value));
            }
        }
        else if (part == "@")
        {
            AddAt();
        }
        else if (part == ">")
        {
            AddThru();
        }
    }
    EnterCommand();
}

void tsControlPanelUniverse::AddDigit(int value)
{
    // The first digit of a fresh command starts channel entry. In Highlight mode neither branch
    // below applies, so digits change nothing until Enter, Release or an operator leaves that
    // mode.
    if (m_Mode == Idle)
    {
        m_Mode = Channel;
    }
    int& channel = m_Channels[static_cast<std::size_t>(m_SlotIndex)];
    if (m_Mode == Channel)
    {
        channel = AppendDigit(channel, value, ChannelCount, 1);
    }
    else if (m_Mode == Level)
    {
        m_Level = AppendDigit(m_Level, value, 100, 0);
    }
    UpdateCommandText();
}

bool tsControlPanelUniverse::NextSlot()
{
    // The last slot takes no operator: one would need a channel in a slot that is not there.
    if (m_SlotIndex + 1 >= SlotCount)
    {
        return false;
    }
    ++m_SlotIndex;
    return true;
}

void tsControlPanelUniverse::AddOperator(KeypadOperator op)
{
    // The operator belongs to the slot being left, so its index is kept before NextSlot moves on.
    // A missing channel is accepted: "- 5" stores Minus in an empty slot 0 and releases channel 5.
    const int slot = m_SlotIndex;
    if (!NextSlot())
    {
        return;
    }
    m_Operators[static_cast<std::size_t>(slot)] = op;
    m_Mode = Channel;
    UpdateCommandText();
}

void tsControlPanelUniverse::AddThru()
{
    const int slot = m_SlotIndex;
    // A range needs a first channel, so Thru is ignored on an empty slot. The test stands before
    // NextSlot because NextSlot already moves the index.
    if (m_Channels[static_cast<std::size_t>(slot)] == -1 || !NextSlot())
    {
        return;
    }
    m_Operators[static_cast<std::size_t>(slot)] = Thru;
    m_Mode = Channel;
    UpdateCommandText();
}

void tsControlPanelUniverse::AddAt()
{
    // No channel is required: a bare "@ 50" is a command of its own, which ApplyCommand uses to
    // change the levels already held.
    const int slot = m_SlotIndex;
    if (!NextSlot())
    {
        return;
    }
    m_Operators[static_cast<std::size_t>(slot)] = At;
    m_Mode = Level;
    UpdateCommandText();
}

void tsControlPanelUniverse::Backspace()
{
    if (m_Mode == Channel)
    {
        auto index = static_cast<std::size_t>(m_SlotIndex);
        // An empty slot has nothing to delete, so the step goes back to the previous slot and
        // removes its operator first. For "12 +" the presses remove the plus, then the 2, then the
        // 1.
        if (m_Channels[index] == -1 && m_Operators[index] == -1 && m_SlotIndex > 0)
        {
            --m_SlotIndex;
            --index;
        }
        if (m_Operators[index] != -1)
        {
            m_Operators[index] = -1;
        }
        else
        {
            int& channel = m_Channels[index];
            channel = channel < 10 ? -1 : channel / 10;
        }
    }
    else if (m_Mode == Level)
    {
        // A level loses its last digit, 50 to 5, and becomes "none" at 0. Channel mode then lets
        // the next press step back and take the At away.
        m_Level = m_Level < 0 ? 0 : m_Level / 10;
        if (m_Level == 0)
        {
            m_Level = -1;
            m_Mode = Channel;
        }
    }
    UpdateCommandText();
}

void tsControlPanelUniverse::FinishCommand(int level)
{
    // Must precede UpdateCommandText, which in Highlight mode would print the highlight text
    // instead of the command.
    m_Mode = Idle;
    const int last = m_SlotIndex > 0 ? m_Operators[static_cast<std::size_t>(m_SlotIndex - 1)] : -1;
    // A command without a closing At gets one with the given level, so "5" becomes "5 @" at that
    // level. One that begins with a release needs no level and stays as typed. An empty command
    // becomes a bare At, so Full on its own raises the channels already held to 100 percent.
    if ((m_SlotIndex == 0 || last != At) && m_Operators[0] != Minus)
    {
        // A full command keeps its At in the last slot.
        m_Operators[static_cast<std::size_t>(m_SlotIndex)] = At;
        NextSlot();
        m_Level = level;
    }
    UpdateCommandText();
    ApplyCommand();
    // Repaints the same text in red. The slots are emptied afterwards without a redraw, so the
    // command stays readable until the next input.
    SetCommandLine(GetCommandText(), kCommandRed);
    m_Channels.fill(-1);
    m_Operators.fill(-1);
    m_SlotIndex = 0;
    m_Level = -1;
}

void tsControlPanelUniverse::EnterCommand()
{
    FinishCommand(DefaultHighlightLevel());
}

void tsControlPanelUniverse::EnterFull()
{
    FinishCommand(100);
}

// Works through the operators from left to right, so a later part overrules an earlier one. "1
// Thru 10 - 5 @ 50" first sets channels 1 to 10, then releases 5.
void tsControlPanelUniverse::ApplyCommand()
{
    // "At" closed without a level sets nothing, as the universe takes nothing from it: the
    // table must not hold a channel as set that the universe never got. Releases still apply.
    const bool hasLevel = m_Level >= 0;
    // Integer division rounds down: 50 percent becomes 127 and 100 percent becomes 255.
    const int level = hasLevel ? m_Level * 255 / 100 : -1;
    // The cases below look one slot ahead and one back, so both lookups answer -1 outside the
    // array instead of reading past it.
    auto channel = [this](int slot)
    { return slot < SlotCount ? m_Channels[static_cast<std::size_t>(slot)] : -1; };
    auto op = [this](int slot)
    { return slot >= 0 && slot < SlotCount ? m_Operators[static_cast<std::size_t>(slot)] : -1; };
    auto put = [this](int ch, int value)
    {
        // Drops the -1 of an empty slot, so callers need not test for it.
        if (ch >= 1 && ch <= ChannelCount)
        {
            m_Table[static_cast<std::size_t>(ch - 1)] = value;
        }
    };
    auto set = [&put, hasLevel, level](int ch)
    {
        if (hasLevel)
        {
            put(ch, level);
        }
    };
    for (int i = 0; i <= m_SlotIndex && i < SlotCount; ++i)
    {
        switch (op(i))
        {
        case Plus:
            if (op(i + 1) != Thru)
            {
                set(channel(i));
                set(channel(i + 1));
            }
            break;
        case Minus:
            // Before a Thru the release is left to the Thru case, which looks back for the Minus:
            // "- 3 Thru 5" releases 3, 4 and 5 there.
            if (op(i + 1) != Thru)
            {
                put(channel(i + 1), -1);
            }
            break;
        case Thru:
            if (channel(i) != -1 && channel(i + 1) != -1)
            {
                const bool release = i > 0 && op(i - 1) == Minus;
                // The range includes both ends; one whose end lies below its start covers nothing.
                for (int ch = channel(i); ch <= channel(i + 1); ++ch)
                {
                    if (release)
                    {
                        put(ch, -1);
                    }
                    else
                    {
                        set(ch);
                    }
                }
            }
            break;
        case At:
            // A single channel has no Plus or Thru to set it, so an At in the first slot does it
            // here. In later slots those cases have already used the level.
            if (i == 0)
            {
                if (channel(0) != -1)
                {
                    set(channel(0));
                }
                else if (hasLevel)
                {
                    // A bare At moves only channels that are already set; the others stay
                    // released.
                    for (int& entry : m_Table)
                    {
                        entry = entry != -1 ? level : -1;
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    WriteAllOverrides();
}

void tsControlPanelUniverse::WriteAllOverrides()
{
    if (m_Universe == nullptr)
    {
        return;
    }
    for (int ch = 0; ch < ChannelCount; ++ch)
    {
        // The universe counts channels from 0. Entries that are not set go out as -1, which is how
        // a release reaches it.
        m_Universe->SetChannelOverride(ch, m_Table[static_cast<std::size_t>(ch)]);
    }
}

void tsControlPanelUniverse::StepHighlight(bool forward)
{
    m_Mode = Highlight;
    int start = -1;
    int level = DefaultHighlightLevel() * 255 / 100;
    // The lowest set channel is the starting point and lends its level. After "5 @ 50", Next sets
    // channel 6 to 127 and clears the rest. With nothing set, Next starts at 1 and Prev at 512, on
    // the default level.
    for (int ch = 1; ch <= ChannelCount; ++ch)
    {
        if (m_Table[static_cast<std::size_t>(ch - 1)] != -1)
        {
            start = ch;
            level = m_Table[static_cast<std::size_t>(ch - 1)];
            break;
        }
    }
    int next = 0;
    if (start == -1)
    {
        next = forward ? 1 : ChannelCount;
    }
    else
    {
        next = forward ? start + 1 : start - 1;
        // Wraps at both ends: 513 becomes 1 and 0 becomes 512.
        next = next > ChannelCount ? 1 : next < 1 ? ChannelCount : next;
    }
    m_Channels[0] = next;
    m_Level = level;
    UpdateCommandText();
    for (int ch = 1; ch <= ChannelCount; ++ch)
    {
        m_Table[static_cast<std::size_t>(ch - 1)] = ch == next ? level : -1;
    }
    WriteAllOverrides();
}

void tsControlPanelUniverse::ReleaseAll()
{
    // Clearing the table first makes the write below send -1 for all channels.
    ResetCommand();
    if (m_Universe != nullptr)
    {
        WriteAllOverrides();
        UpdateCommandText();
    }
}

void tsControlPanelUniverse::SetCommandLine(const wxString& text, const wxColour& colour)
{
    // Kept before the control test, so GetCommandColour also answers on a panel without controls.
    m_CommandColour = colour;
    if (m_CommandLine == nullptr)
    {
        return;
    }
    m_CommandLine->Clear();
    m_CommandLine->SetDefaultStyle(wxTextAttr(colour, *wxBLACK));
    m_CommandLine->AppendText(text);
    m_CommandLine->SetStyle(0, m_CommandLine->GetLastPosition(), wxTextAttr(colour, *wxBLACK));
}

void tsControlPanelUniverse::UpdateCommandText()
{
    if (m_Mode == Highlight)
    {
        // The level is 8-bit here and turned back into percent. Both conversions round down, so a
        // channel set at 50 percent, held as 127, shows as 49.
        SetCommandLine(
            wxString::Format("Highlight Channel %d @ %d", m_Channels[0], m_Level * 100 / 255),
            kCommandRed);
        return;
    }
    wxString text;
    auto level = [this, &text]
    {
        if (m_Level == 100)
        {
            text << "Full ";
        }
        else if (m_Level != -1)
        {
            text << wxString::Format("%d ", m_Level);
        }
    };
    for (int i = 0; i <= m_SlotIndex && i < SlotCount; ++i)
    {
        const auto slot = static_cast<std::size_t>(i);
        // The slot after an At holds no channel; the level is printed in its place, with 100
        // written as "Full".
        if (i > 0 && m_Operators[slot - 1] == At)
        {
            level();
        }
        else if (m_Channels[slot] != -1)
        {
            text << wxString::Format("%d ", m_Channels[slot]);
        }
        switch (m_Operators[slot])
        {
        case Plus:
            text << "+ ";
            break;
        case Minus:
            text << "- ";
            break;
        case Thru:
            text << "Thru ";
            break;
        case At:
            text << "@ ";
            break;
        default:
            break;
        }
    }
    // A full command's At sits in the last slot, with no slot after it for the level.
    if (m_Operators[SlotCount - 1] == At)
    {
        level();
    }
    SetCommandLine(text, kCommandWhite);
}

void tsControlPanelUniverse::OnButton(wxCommandEvent& event)
{
    if (m_CommandLine != nullptr)
    {
        // A click moves the focus to the button; giving it back keeps the key commands working.
        m_CommandLine->SetFocus();
    }
    const int id = event.GetId();
    if (id >= FirstDigitId && id <= FirstDigitId + 9)
    {
        AddDigit(id - FirstDigitId);
        return;
    }
    switch (id)
    {
    case ThruId:
        AddThru();
        break;
    case AtId:
        AddAt();
        break;
    case FullId:
        EnterFull();
        break;
    case MinusId:
        AddOperator(Minus);
        break;
    case PlusId:
        AddOperator(Plus);
        break;
    case BackspaceId:
        Backspace();
        break;
    case ReleaseId:
        ReleaseAll();
        break;
    case PrevId:
        StepHighlight(false);
        break;
    case NextId:
        StepHighlight(true);
        break;
    case EnterId:
        EnterCommand();
        break;
    default:
        break;
    }
}

void tsControlPanelUniverse::OnKeyDown(wxKeyEvent& event)
{
    // A key-down event reports the key, not the character. "@", ">" and "+" are therefore matched
    // as Shift with 2, period and equals, their places on a US keyboard, and letters arrive as
    // capitals.
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    const bool none = modifiers == wxMOD_NONE;
    const bool shift = modifiers == wxMOD_SHIFT;
    if (none && key >= '0' && key <= '9')
    {
        AddDigit(key - '0');
    }
    else if (none && key == WXK_BACK)
    {
        Backspace();
    }
    else if (shift && key == '2')
    {
        AddAt();
    }
    else if (shift && key == '.')
    {
        AddThru();
    }
    else if (none && key == '-')
    {
        AddOperator(Minus);
    }
    else if (shift && key == '=')
    {
        AddOperator(Plus);
    }
    else if (none && key == 'R')
    {
        ReleaseAll();
    }
    else if (none && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
    {
        EnterCommand();
    }
    else if (none && key == 'F')
    {
        EnterFull();
    }
    else if (none && key == WXK_LEFT)
    {
        StepHighlight(false);
    }
    else if (none && key == WXK_RIGHT)
    {
        StepHighlight(true);
    }
}
