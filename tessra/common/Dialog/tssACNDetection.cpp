/*
 * A modeless dialog takes a range of sACN numbers, and a timer-driven scan then walks it block by
 * block. CreateLayout builds the controls anew and shows them; OK stores a return code, and the
 * next OnTimer call that finds the dialog hidden passes the range to StartDetection through
 * ApplyResult. From then on OnTimer adds up the time, and NextStep leaves the finished block and
 * joins the next one until StopDetection ends the scan. Block joins and leaves go through
 * SetSubscriptions, which records in m_Joined what the scan itself joined.
 */
#include "Dialog/tssACNDetection.h"

#include <algorithm>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"

tssACNDetection::tssACNDetection(wxWindow* parent, Hooks hooks, const tsSingleTypeList* universes)
    : wxDialog(parent, wxID_ANY, _("Detect sACN Universes"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Hooks(std::move(hooks)), m_Universes(universes)
{
    // Runs before the dialog's own handling of wxID_OK, so the range is in order and the return
    // code set while the dialog is still up.
    Bind(wxEVT_BUTTON, &tssACNDetection::OnRangeCheck, this, wxID_OK);
    Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { UpdateDurationText(); });
    // Command events of the child controls travel up to the dialog, so these bindings survive the
    // controls that CreateLayout destroys and rebuilds.
    Bind(wxEVT_TEXT, &tssACNDetection::OnRangeChanged, this);
    Bind(wxEVT_CHECKBOX, &tssACNDetection::OnRangeChanged, this);
    StopDetection();
}

void tssACNDetection::CreateLayout()
{
    if (IsShown())
    {
        // ApplyResult reads the spin controls, so it has to run before DestroyChildren removes
        // them.
        ApplyResult();
    }
    DestroyChildren();
    // An event raised while the new controls are being built must find null here, not a destroyed
    // control; UpdateDurationText tests for that.
    m_FromCtrl = nullptr;
    m_ToCtrl = nullptr;
    m_DurationText = nullptr;
    m_ExistingCheck = nullptr;

    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(GetTextColour());
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(panel, wxID_ANY, _("Please indicate the detection range:")), 0,
                wxALL, 6);
    const auto row = [&](const wxString& label, int id, int value)
    {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(panel, wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  6);
        // 80 pixels of text; the toolkit's buttons come on top of that.
        auto* spin = new wxSpinCtrl(panel, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 1, MaxUniverse, value);
        spin->SetMinSize(spin->GetSizeFromTextSize(FromDIP(80)));
        line->Add(spin, 0);
        column->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
        return spin;
    };
    m_FromCtrl = row(_("From"), FromId, 1);
    m_ToCtrl = row(_("To"), ToId, 30);
    m_ExistingCheck = new wxCheckBox(panel, wxID_ANY, _("Detect existing universes"));
    column->Add(m_ExistingCheck, 0, wxALL, 6);
    m_DurationText = new wxStaticText(panel, wxID_ANY, wxString());
    column->Add(m_DurationText, 0, wxALL, 6);
    column->Add(new wxStaticBitmap(panel, wxID_ANY, wxBitmap(GetAppIconXpm())), 0,
                wxALL | wxALIGN_CENTER_HORIZONTAL, 6);
    panel->SetSizer(column);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(outer);
    CentreOnParent();
    UpdateDurationText();
    // Zero means no answer. OnRangeCheck alone sets wxID_OK, so closing the dialog another way
    // starts no scan.
    SetReturnCode(0);
    Show();
    m_WaitingForClose = true;
}

void tssACNDetection::UpdateDurationText()
{
    if (m_DurationText == nullptr || m_FromCtrl == nullptr || m_ToCtrl == nullptr)
    {
        return;
    }
    int count = std::abs(m_ToCtrl->GetValue() - m_FromCtrl->GetValue() + 1);
    if (count == 0)
    {
        return;
    }
    if (m_ExistingCheck != nullptr && m_ExistingCheck->GetValue() && m_Universes != nullptr)
    {
        count += static_cast<int>(m_Universes->GetCount());
    }
    // Rounds up to whole blocks: 1 to 30 is 30 numbers, (30 + 19) / 20 = 2 blocks, so 8 seconds.
    // The factor 4 is BlockMs in seconds and has to change with it.
    const int seconds = 4 * ((count + BlockSize - 1) / BlockSize);
    m_DurationText->SetLabel(wxString::Format(_("This test will take %d seconds."), seconds));
    Layout();
}

void tssACNDetection::OnRangeChanged(wxCommandEvent& event)
{
    event.Skip();
    UpdateDurationText();
}

void tssACNDetection::OnRangeCheck(wxCommandEvent& event)
{
    if (m_FromCtrl != nullptr && m_ToCtrl != nullptr &&
        m_ToCtrl->GetValue() < m_FromCtrl->GetValue())
    {
        const int to = m_ToCtrl->GetValue();
        m_ToCtrl->SetValue(m_FromCtrl->GetValue());
        m_FromCtrl->SetValue(to);
    }
    // A modeless dialog keeps no return code of its own: the next tick reads this one.
    SetReturnCode(wxID_OK);
    // Lets the dialog's default handler go on and hide the window, which is what OnTimer waits
    // for.
    event.Skip();
}

void tssACNDetection::OnTimer(int elapsedMs)
{
    // Comes before the time is added, so the tick that starts a scan already counts towards its
    // first block.
    if (m_WaitingForClose && !IsShown())
    {
        ApplyResult();
    }
    if (m_Active)
    {
        m_Elapsed += elapsedMs;
        // Time beyond the limit is dropped: with ticks of 300 ms the 14th reaches 4200, steps once
        // and starts again from 0.
        if (m_Elapsed >= BlockMs)
        {
            NextStep();
            m_Elapsed = 0;
        }
    }
}

void tssACNDetection::ApplyResult()
{
    m_WaitingForClose = false;
    if (GetReturnCode() == wxID_OK && m_FromCtrl != nullptr && m_ToCtrl != nullptr)
    {
        StartDetection(m_FromCtrl->GetValue(), m_ToCtrl->GetValue(),
                       m_ExistingCheck != nullptr && m_ExistingCheck->GetValue());
        // Has to follow StartDetection, which first stops a running scan and so may call
        // animate(false).
        if (m_Hooks.animate)
        {
            m_Hooks.animate(true);
        }
    }
    SetReturnCode(0);
    Hide();
}

void tssACNDetection::StartDetection(int from, int to, bool detectExisting)
{
    // A scan still running leaves its block here, while its bounds are still known; the lines
    // below overwrite them.
    StopDetection();
    if (to < from)
    {
        std::swap(from, to);
    }
    m_RangeFrom = std::clamp(from, 1, MaxUniverse);
    m_RangeTo = std::clamp(to, 1, MaxUniverse);
    // Zero is no valid number, so NextStep reads a last number of 0 as "no block joined yet".
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_Active = true;
    m_Elapsed = 0;
    m_Existing.clear();
    if (detectExisting && m_Universes != nullptr)
    {
        for (kbObjectWithProperties* object : m_Universes->GetObjects())
        {
            auto* universe = dynamic_cast<tsUniverse*>(object);
            if (universe != nullptr && universe->GetUniverseType() == 0)
            {
                const int id = static_cast<int>(universe->GetId());
                if (std::find(m_Existing.begin(), m_Existing.end(), id) == m_Existing.end())
                {
                    m_Existing.push_back(id);
                }
            }
        }
    }
    NextStep();
}

void tssACNDetection::NextStep()
{
    // These joins go straight to the hook and not through SetSubscriptions, so they do not enter
    // m_Joined.
    if (!m_Existing.empty())
    {
        // The show's own groups are renewed; they stay after the detection.
        for (const int number : m_Existing)
        {
            if (m_Hooks.join)
            {
                m_Hooks.join(static_cast<std::uint32_t>(number));
            }
        }
        m_Existing.clear();
    }
    if (m_BlockLast == 0)
    {
        m_BlockFirst = m_RangeFrom;
        // For 1 to 30 the first call joins 1-20 and the second 21-30; the third finds the block
        // ending at m_RangeTo and stops.
        m_BlockLast = std::min(m_RangeTo, m_RangeFrom + BlockSize - 1);
        JoinRange(m_BlockFirst, m_BlockLast, false);
    }
    else if (m_BlockLast == m_RangeTo)
    {
        StopDetection();
    }
    else
    {
        JoinRange(m_BlockFirst, m_BlockLast, true);
        m_BlockFirst = m_BlockLast + 1;
        m_BlockLast = std::min(m_BlockLast + BlockSize, m_RangeTo);
        JoinRange(m_BlockFirst, m_BlockLast, false);
    }
}

void tssACNDetection::StopDetection()
{
    if (m_Active)
    {
        // Needs the block bounds, so it must come before they are reset.
        JoinRange(m_BlockFirst, m_BlockLast, true);
        if (m_Hooks.animate)
        {
            m_Hooks.animate(false);
        }
    }
    m_BlockFirst = 0;
    m_BlockLast = 0;
    m_RangeFrom = 0;
    m_RangeTo = 0;
    m_Elapsed = 0;
    m_Active = false;
}

void tssACNDetection::JoinRange(int first, int last, bool leave)
{
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
    {
        numbers.push_back(n);
    }
    SetSubscriptions(std::move(numbers), leave);
}

bool tssACNDetection::IsShowUniverse(int number) const
{
    if (m_Universes == nullptr)
    {
        return false;
    }
    // Searched afresh on each call, so a universe added during the scan counts from its next check
    // on.
    for (kbObjectWithProperties* object : m_Universes->GetObjects())
    {
        auto* universe = dynamic_cast<tsUniverse*>(object);
        if (universe != nullptr && universe->GetUniverseType() == 0 &&
            static_cast<int>(universe->GetId()) == number)
        {
            return true;
        }
    }
    return false;
}

void tssACNDetection::SetSubscriptions(std::vector<int> numbers, bool leave)
{
    for (const int number : numbers)
    {
        if (number < 1 || number > MaxUniverse)
        {
            continue;
        }
        if (leave)
        {
            // Only what the detection joined itself; a universe the show holds now (found
            // during its block, or added meanwhile) keeps its group.
            if (m_Joined.erase(number) == 0 || IsShowUniverse(number))
            {
                continue;
            }
            if (m_Hooks.leave)
            {
                m_Hooks.leave(static_cast<std::uint32_t>(number));
            }
        }
        else
        {
            // A show universe has its group already, received or not.
            if (IsShowUniverse(number) || !m_Joined.insert(number).second)
            {
                continue;
            }
            if (m_Hooks.join)
            {
                m_Hooks.join(static_cast<std::uint32_t>(number));
            }
        }
    }
}
