/*
 * Shows the chat between stations as rows of time, sender and message, and sends messages, calls
 * and typing notices. Incoming traffic arrives through the hooks set in AttachHooks: a typing
 * notice adds or removes a "Typing.." row, a message must pass a duplicate check and the sender's
 * token bucket before AddRow shows it, and a call is limited per station. Outgoing traffic starts
 * at the entry field and the buttons and goes through m_Socket. A continuous timer drives Step,
 * which counts down the call alert and the typing hold.
 */
#include "Panes/tsChatPanel.h"
#include "platform/FileWrite.h"
#include "Dialog/kbMessageSink.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/textctrl.h>

#include "Theme/tsButton.h"
#include "Object/kbObject.h"
#include "Theme/tsDrawingResources.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "platform/Clock.h"
#include "platform/HookSlot.h"
#include "platform/ResourceLocator.h"

tsChatPanel* gChatPanel = nullptr;

namespace
{
const platform::HookSlot kChatPanelSlot("gChatPanel", [] { return gChatPanel != nullptr; });
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(tsChatPanel, wxPanel);

namespace
{
const wxColour kOwnColour(255, 0, 0);
const wxColour kReceivedColour(0, 255, 0);
const wxColour kTypingColour(255, 255, 255);
const char* const kTypingText = "Typing..";

// Control characters are refused because a received line feed (0x0A), for one, would split a row
// in ExportText.
bool IsShownCharacter(wxUniChar c)
{
    const auto v = c.GetValue();
    if (v < 0x20 || (v >= 0x7F && v < 0xA0))
    {
        return false;
    }
    // Direction overrides and isolates would reorder the rest of the row.
    if ((v >= 0x202A && v <= 0x202E) || (v >= 0x2066 && v <= 0x2069) || v == 0x200E ||
        v == 0x200F)
    {
        return false;
    }
    return true;
}
} // namespace

// wxIMPLEMENT_DYNAMIC_CLASS needs a constructor without arguments; the child windows are built
// only by the other one.
tsChatPanel::tsChatPanel() = default;

// socket may be null: rows still work and nothing is sent. A clock passed in is kept by pointer
// and must outlive the panel; null selects the steady clock.
tsChatPanel::tsChatPanel(wxWindow* parent, wxWindowID id, tsVeknetSocket* socket,
                         const platform::Clock* clock)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "Chat"),
      m_Socket(socket), m_Clock(clock != nullptr ? clock : &platform::SteadyClock::Instance()),
      m_Timer(this, TimerId)
{
    SetDarkBackground(this);
    SetTextForeground(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_List = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxNO_BORDER, wxDefaultValidator, "listCtrl");
    // Room for the column heading and four messages above the entry field.
    const int line = m_List->GetCharHeight();
    // With a character height of 16 this gives 2 * 16 + 4 * (16 + 8) = 128 pixels.
    m_List->SetMinSize(wxSize(-1, 2 * line + 4 * (line + line / 2)));
    m_List->AppendColumn(_("Time"), wxLIST_FORMAT_LEFT, 65);
    m_List->AppendColumn(_("Sender"), wxLIST_FORMAT_LEFT, 115);
    m_List->AppendColumn(_("Message"), wxLIST_FORMAT_LEFT, 300);
    SetDarkBackground(m_List);
    SetTextForeground(m_List);
    sizer->Add(m_List, 1, wxEXPAND, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_Text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    row->Add(m_Text, 1, 0, 0);
    auto* send = new tsButton(this, SendId, _("Send"));
    send->SetName("button");
    auto* call = new tsButton(this, CallId, _("Call"));
    call->SetName("button");
    row->Add(send, 0, 0, 0);
    row->Add(call, 0, 0, 0);
    sizer->Add(row, 0, wxEXPAND, 0);
    SetSizer(sizer);

    // Files ship beside the program; the current folder is never searched.
    const wxString alert = platform::ResourceDir() + "/chatAlert.wav";
    if (wxFileName::FileExists(alert))
    {
        m_Sound = std::make_unique<wxSound>();
        if (!m_Sound->Create(alert))
        {
            DebugPrint("Sound not loaded..");
            // A null m_Sound means a silent panel; OnMessageReceived tests it before playing.
            m_Sound.reset();
        }
    }

    Bind(wxEVT_BUTTON, &tsChatPanel::OnSend, this, SendId);
    Bind(wxEVT_BUTTON, &tsChatPanel::OnCall, this, CallId);
    m_Text->Bind(wxEVT_TEXT_ENTER, &tsChatPanel::OnSend, this);
    m_Text->Bind(wxEVT_TEXT, &tsChatPanel::OnTextChanged, this);
    Bind(wxEVT_CONTEXT_MENU, &tsChatPanel::OnContextMenu, this);
    m_List->Bind(wxEVT_CONTEXT_MENU, &tsChatPanel::OnContextMenu, this);
    Bind(wxEVT_MENU, &tsChatPanel::OnMenu, this);
    Bind(wxEVT_TIMER, &tsChatPanel::OnTimer, this, TimerId);
    m_Timer.Start(TimerStepMs, wxTIMER_CONTINUOUS);
}

tsChatPanel::~tsChatPanel()
{
    m_Timer.Stop();
    // Cleared only when it still points here, so destroying one panel cannot wipe the pointer to
    // another.
    if (gChatPanel == this)
    {
        gChatPanel = nullptr;
    }
}

// The lambdas hold a raw pointer to this panel, so the hooks must not be called once it is
// destroyed. They change windows and therefore belong on the GUI thread.
void tsChatPanel::AttachHooks(tsVeknetSocket::Hooks& hooks)
{
    hooks.chatMessage = [this](const tsVeknetChatMessage& message, std::uint32_t sender)
    { OnMessageReceived(message, sender); };
    hooks.chatCall = [this](std::uint32_t sender) { OnCallReceived(sender); };
}

// FromUTF8 returns an empty string for invalid input, which selects the byte-wise fallback: "caf"
// followed by the byte 0xE9 becomes "caf?". The limit counts decoded characters, not bytes, and a
// refused character still takes up one place as a blank.
wxString tsChatPanel::SanitizeText(const std::string& utf8, std::size_t maxChars)
{
    wxString decoded = wxString::FromUTF8(utf8.data(), utf8.size());
    if (decoded.empty() && !utf8.empty())
    {
        // Not UTF-8: keep the plain ASCII characters only.
        for (char c : utf8)
        {
            const auto byte = static_cast<unsigned char>(c);
            decoded += byte < 0x80 ? wxUniChar(byte) : wxUniChar('?');
        }
    }
    wxString shown;
    for (wxUniChar c : decoded)
    {
        if (shown.length() >= maxChars)
        {
            break;
        }
        shown += IsShownCharacter(c) ? c : wxUniChar(' ');
    }
    return shown;
}

// A token bucket: each MessageRefillMs that passes adds one token, up to MessageBurst, and a
// message costs one. Fractions are kept: with 0.25 tokens and half of MessageRefillMs gone the
// station has 0.75 and is refused, but a further quarter of that time brings it to 1.0.
bool tsChatPanel::TakeToken(Station& station, std::uint64_t now)
{
    if (now > station.refilledAt)
    {
        station.tokens = std::min<double>(
            MessageBurst,
            station.tokens + static_cast<double>(now - station.refilledAt) / MessageRefillMs);
    }
    station.refilledAt = now;
    if (station.tokens < 1.0)
    {
        return false;
    }
    station.tokens -= 1.0;
    return true;
}

void tsChatPanel::OnMessageReceived(const tsVeknetChatMessage& message, std::uint32_t sender)
{
    if (message.typing != 0)
    {
        OnTypingReceived(message);
        return;
    }
    const std::uint64_t now = m_Clock->NowMs();
    auto [found, fresh] = m_Stations.try_emplace(sender);
    Station& station = found->second;
    if (fresh)
    {
        station.refilledAt = now;
    }
    // A copy over a second broadcast address is shown once. Older counters are not refused:
    // a station that restarted begins counting again.
    std::erase_if(station.recent, [now](const Station::Recent& r)
                  { return now - r.at > static_cast<std::uint64_t>(DuplicateWindowMs); });
    for (const Station::Recent& r : station.recent)
    {
        // Both must match: numbers come round again after 255, and the same text sent twice on
        // purpose carries a new number. Copies return before TakeToken and so cost no token.
        if (r.number == message.number && r.text == message.text)
        {
            return;
        }
    }
    if (!TakeToken(station, now))
    {
        ++m_Dropped;
        return;
    }
    station.recent.push_back({message.number, message.text, now});
    // Below zero means no number is known yet. SendMessage counts on from m_Counter, so after
    // receiving 57 while at 41 the next message sent is 58. A 0 after 255 is the wrap and counts
    // as newer.
    const bool newer =
        m_Counter < 0 || message.number > m_Counter || (message.number == 0 && m_Counter == 255);
    if (newer)
    {
        m_Counter = message.number;
    }

    wxString name = SanitizeText(message.user, MaxUserChars);
    if (name.empty())
    {
        name = FormatIpAddress(sender);
    }
    const wxString text = SanitizeText(message.text, MaxTextChars).Strip(wxString::both);
    // Uses the bare user name, not the address put in for an empty one, because OnTypingReceived
    // lists its rows under the bare name.
    RemoveTypingRow(SanitizeText(message.user, MaxUserChars));
    AddRow(text, name, kReceivedColour);
    if (m_Sound)
    {
        m_Sound->Play(wxSOUND_ASYNC);
    }
    ++m_Alerts;
}

// A value of 1 starts typing and any other value reaching this point ends it. A sender already in
// m_Typing gets no second row when the notice is repeated.
void tsChatPanel::OnTypingReceived(const tsVeknetChatMessage& message)
{
    const wxString sender = SanitizeText(message.user, MaxUserChars);
    if (message.typing == 1)
    {
        if (std::find(m_Typing.begin(), m_Typing.end(), sender) == m_Typing.end())
        {
            while (m_Typing.size() >= MaxTypingSenders)
            {
                RemoveTypingRow(m_Typing.front());
            }
            AddRow(kTypingText, sender, kTypingColour);
            m_Typing.push_back(sender);
        }
        return;
    }
    RemoveTypingRow(sender);
}

void tsChatPanel::OnCallReceived(std::uint32_t sender)
{
    const std::uint64_t now = m_Clock->NowMs();
    Station& station = m_Stations[sender];
    // The called flag keeps a station's first call from being measured against an unset time.
    // Ignored calls leave lastCallAt alone, so steady calling does not prolong the quiet period.
    if (station.called && now - station.lastCallAt < static_cast<std::uint64_t>(CallQuietMs))
    {
        return;
    }
    station.called = true;
    station.lastCallAt = now;
    StartCallAlert();
}

void tsChatPanel::AddRow(const wxString& message, const wxString& sender, const wxColour& colour)
{
    while (m_List->GetItemCount() >= MaxRows)
    {
        // A typing notice that goes with its row leaves the typing list too.
        if (m_List->GetItemText(0, 2) == kTypingText)
        {
            std::erase(m_Typing, m_List->GetItemText(0, 1));
        }
        m_List->DeleteItem(0);
    }
    const long row = m_List->InsertItem(m_List->GetItemCount(), wxDateTime::Now().Format("%X"));
    m_List->SetItem(row, 1, sender);
    m_List->SetItem(row, 2, message);
    m_List->SetItemTextColour(row, colour);
    m_List->EnsureVisible(row);
}

// Stops at the first match, since deleting shifts the later rows. The name leaves m_Typing even
// when its row is already gone, as after ClearRows.
void tsChatPanel::RemoveTypingRow(const wxString& sender)
{
    for (int row = 0; row < m_List->GetItemCount(); ++row)
    {
        if (m_List->GetItemText(row, 1) == sender && m_List->GetItemText(row, 2) == kTypingText)
        {
            m_List->DeleteItem(row);
            break;
        }
    }
    std::erase(m_Typing, sender);
}

void tsChatPanel::SendMessage()
{
    DebugPrint("Send Message!");
    const wxString text = m_Text->GetValue();
    if (text.empty())
    {
        return;
    }
    // ChangeValue: emptying the field is no typing.
    m_Text->ChangeValue(wxString());
    // Stays within 0 to 255, so the cast to a byte below loses nothing: -1 becomes 0, 254 becomes
    // 255, 255 becomes 0.
    m_Counter = m_Counter + 1 > 255 ? 0 : m_Counter + 1;
    if (m_Socket != nullptr)
    {
        m_Socket->SendChatMessage(text.utf8_string(), static_cast<std::uint8_t>(m_Counter));
    }
    AddRow(text, "Me", kOwnColour);
    // Zeroed so that Step does not send a second end notice and the next keystroke announces
    // typing again.
    m_TypingMs = 0;
    SendTyping(false);
}

void tsChatPanel::SendTyping(bool typing)
{
    DebugPrint(wxString::Format("Send Typing: %d", typing ? 1 : 0));
    if (m_Socket != nullptr)
    {
        m_Socket->SendChatTyping(typing);
    }
}

void tsChatPanel::OnSend(wxCommandEvent&)
{
    SendMessage();
}

void tsChatPanel::OnCall(wxCommandEvent&)
{
    if (m_Socket != nullptr)
    {
        m_Socket->SendChatCall();
    }
}

void tsChatPanel::OnTextChanged(wxCommandEvent&)
{
    // Only the first change of a burst sends a notice; each later one just restarts the hold time
    // that Step runs down.
    if (m_TypingMs == 0)
    {
        SendTyping(true);
    }
    m_TypingMs = TypingHoldMs;
}

void tsChatPanel::SetFlashColour(const wxColour& colour)
{
    SetBackgroundColour(colour);
    m_List->SetBackgroundColour(colour);
    Refresh();
    m_List->Refresh();
}

void tsChatPanel::Step(int stepMs)
{
    if (m_CallAlertMs > 0)
    {
        m_CallAlertMs = std::max(0, m_CallAlertMs - stepMs);
    }
    if (m_CallAlertMs > 0)
    {
        // The present background is the flash state: white turns red, anything else turns white,
        // once per step.
        SetFlashColour(GetBackgroundColour() == *wxWHITE ? wxColour(255, 0, 0) : *wxWHITE);
    }
    else
    {
        // The leading colons pick the global function; the window's own GetBackgroundColour would
        // return the flash colour and leave it standing.
        SetFlashColour(::GetBackgroundColour());
    }
    if (m_TypingMs >= 1)
    {
        m_TypingMs -= stepMs;
        // With steps of 100 and 250 left, the hold goes to 150, 50, then -50, which is set to 0
        // and sends the end notice once.
        if (m_TypingMs < 1)
        {
            m_TypingMs = 0;
            SendTyping(false);
        }
    }
}

void tsChatPanel::OnTimer(wxTimerEvent&)
{
    Step(TimerStepMs);
}

int tsChatPanel::RowCount() const
{
    return m_List->GetItemCount();
}

wxString tsChatPanel::RowText(int row, int column) const
{
    return m_List->GetItemText(row, column);
}

wxColour tsChatPanel::RowColour(int row) const
{
    return m_List->GetItemTextColour(row);
}

std::string tsChatPanel::ExportText() const
{
    wxString text;
    for (int row = 0; row < m_List->GetItemCount(); ++row)
    {
        text << m_List->GetItemText(row, 0) << ' ' << m_List->GetItemText(row, 1) << ' '
             << m_List->GetItemText(row, 2) << '\n';
    }
    return text.utf8_string();
}

bool tsChatPanel::ExportTo(const wxString& chosen) const
{
    wxString path = chosen;
    // "notes" becomes "notes.txt" and "notes.log" becomes "notes.log.txt".
    if (!path.EndsWith(".txt"))
    {
        path += ".txt";
    }
    return platform::ReplaceFile(std::string(path.fn_str()), ExportText());
}

void tsChatPanel::Export()
{
    wxFileDialog dialog(this, _("Save chat as"), wxString(), "Tessra v4 chat",
                        "Tessra v4 chat(*.txt)|*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_CANCEL)
    {
        return;
    }
    ExportReported(dialog.GetPath());
}

bool tsChatPanel::ExportReported(const wxString& path) const
{
    if (ExportTo(path))
    {
        return true;
    }
    kbShowMessage(wxString::Format(_("The chat could not be written to %s."), path), _("Message"),
                  wxOK | wxICON_ERROR);
    return false;
}

void tsChatPanel::ClearRows()
{
    m_List->DeleteAllItems();
}

void tsChatPanel::OnContextMenu(wxContextMenuEvent&)
{
    // One right click can bring a second context-menu event (the list's own and the
    // toolkit's), which would open the menu again once the first one and its export dialog
    // closed. Events that arrive while the menu is open, or were queued by then, are the
    // same click.
    if (m_MenuOpen)
    {
        return;
    }
    m_MenuOpen = true;
    wxMenu menu;
    menu.Append(ClearId, _("Clear"));
    menu.Append(ExportId, _("Export"));
    PopupMenu(&menu);
    // Reset through the event queue, behind the events already waiting there; a direct assignment
    // would let a queued second event open the menu again.
    CallAfter([this] { m_MenuOpen = false; });
}

void tsChatPanel::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == ClearId)
    {
        ClearRows();
    }
    else if (event.GetId() == ExportId)
    {
        Export();
    }
    else
    {
        // The menu handler is bound without an id, so events of other menus can arrive here and
        // must be passed on.
        event.Skip();
    }
}
