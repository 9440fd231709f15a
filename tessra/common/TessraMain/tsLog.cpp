#include "TessraMain/tsLog.h"

#include <cstdio>

#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/thread.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsLog, wxPanel);

tsLog::tsLog() = default;

tsLog::tsLog(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    Build();
}

tsLog::~tsLog() = default;

void tsLog::Build()
{
    SetDarkBackground(this);
    SetTextForeground(this);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxNO_BORDER, wxDefaultValidator, "listCtrl");
    m_list->SetBackgroundColour(::GetBackgroundColour());
    m_list->SetForegroundColour(::GetTextColour());
    m_list->AppendColumn(_("Message"), wxLIST_FORMAT_LEFT, 200);
    m_list->AppendColumn(_("Sender"), wxLIST_FORMAT_LEFT, 180);
    m_list->AppendColumn(_("Type"), wxLIST_FORMAT_LEFT, 180);
    m_list->AppendColumn(_("Time"), wxLIST_FORMAT_LEFT, 180);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND, 0);
    SetSizer(sizer);

    // The alert is optional: without the file, alerts stay silent and nothing is said.
    if (wxFileName::FileExists("./logAlert.wav"))
    {
        m_sound = std::make_unique<wxSound>();
        if (!m_sound->Create("./logAlert.wav"))
        {
            std::printf("Sound not loaded..\n");
            m_sound.reset();
        }
    }

    Bind(wxEVT_CONTEXT_MENU, &tsLog::OnContextMenu, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, &tsLog::OnContextMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Clear(); }, ClearLogId);
    Bind(wxEVT_MENU, &tsLog::OnExport, this, ExportLogId);
}

tsLogSender tsLog::DescribeSender(const kbObjectWithProperties& sender)
{
    const auto valueOf = [&sender](const wxString& name) -> std::optional<wxString> {
        if (const kbProperty* property = sender.FindProperty(name))
        {
            return property->GetValueText(0);
        }
        return std::nullopt;
    };
    return {valueOf("GenericName"), valueOf("GenericDescription"), valueOf("Item Type")};
}

void tsLog::AddMessage(wxString text, const kbObjectWithProperties* sender, bool alert)
{
    if (sender == nullptr)
    {
        AddLines(text, nullptr, alert);
        return;
    }
    const tsLogSender described = DescribeSender(*sender);
    AddLines(text, &described, alert);
}

void tsLog::AddResolvedMessage(const wxString& text, const tsLogSender& sender, bool alert)
{
    AddLines(text, &sender, alert);
}

void tsLog::AddLines(const wxString& text, const tsLogSender* sender, bool alert)
{
    if (text.empty())
    {
        return;
    }
    // Everything is resolved now: the sender may be gone by the time the rows are shown.
    const wxString senderName = sender != nullptr ? tsLogText::SenderName(*sender) : wxString();
    const wxString senderType = sender != nullptr ? tsLogText::SenderType(*sender) : wxString();
    std::vector<tsLogRow> rows;
    for (const wxString& line : tsLogText::SplitLines(text))
    {
        rows.push_back({line, senderName, senderType, tsLogText::FormatTime(wxDateTime::Now())});
    }
    if (wxIsMainThread())
    {
        AddRows(rows, alert);
    }
    else
    {
        CallAfter([this, rows, alert]() { AddRows(rows, alert); });
    }
}

void tsLog::AddRows(const std::vector<tsLogRow>& rows, bool alert)
{
    for (const tsLogRow& row : rows)
    {
        const long index = m_list->InsertItem(0, row.message);
        m_list->SetItem(index, 1, row.sender);
        m_list->SetItem(index, 2, row.type);
        m_list->SetItem(index, 3, row.time);
        m_list->SetItemTextColour(index, ::GetTextColour());
    }
    if (alert && m_soundEnabled && m_soundEnabled())
    {
        if (m_sound)
        {
            m_sound->Play(wxSOUND_ASYNC);
        }
        ++m_alertsSounded;
    }
}

void tsLog::Clear()
{
    m_list->DeleteAllItems();
}

int tsLog::RowCount() const
{
    return m_list->GetItemCount();
}

tsLogRow tsLog::Row(int index) const
{
    return {m_list->GetItemText(index, 0), m_list->GetItemText(index, 1),
            m_list->GetItemText(index, 2), m_list->GetItemText(index, 3)};
}

bool tsLog::ExportTo(const wxString& path) const
{
    wxFile file;
    if (!file.Create(path, true))
    {
        return false;
    }
    bool ok = true;
    for (int i = 0; i < RowCount(); ++i)
    {
        ok = file.Write(tsLogText::ExportLine(Row(i)), wxConvUTF8) && ok;
    }
    return file.Close() && ok;
}

void tsLog::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(ClearLogId, _("Clear Log"), wxString());
    menu.Append(ExportLogId, _("Export Log"), wxString());
    PopupMenu(&menu);
}

void tsLog::OnExport(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Save log as"), wxString(), wxString(),
                        "Tessra v4 log(*.txt)|*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
    {
        return;
    }
    ExportTo(tsLogText::ExportPath(dialog.GetPath()));
}
