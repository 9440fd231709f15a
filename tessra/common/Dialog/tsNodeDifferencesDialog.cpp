/*
 * Everything happens once, in the constructor: the rows go into the list first, the column widths
 * are then measured from the stored texts, and the list's minimum size follows from those widths
 * and the row count before the dialog is fitted. The list holds its own copies of the texts, so
 * later changes to the differences do not reach an open dialog.
 */
#include "Dialog/tsNodeDifferencesDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/kbFocusOnShow.h"
#include "Theme/tsDrawingResources.h"

namespace
{
constexpr int MinColumn = 90;
constexpr int MaxColumn = 640;
// A longer list keeps this height and scrolls.
constexpr int MaxRowsShown = 14;
} // namespace

tsNodeDifferencesDialog::tsNodeDifferencesDialog(wxWindow* parent, const wxString& deviceName,
                                                 const std::vector<tsVEKNodeDifference>& rows)
    : tsBaseDialog(parent, wxID_ANY, _("Differences for '") + deviceName + "'",
                   wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP,
                   "dialogBox")
{
    // Children of the panel, laid out by its sizer: on the dialog itself the panel covers them.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_Panel, wxID_ANY,
                                _("These settings differ between this station and the device:")),
               0, wxALL, 8);
    m_List = new wxListCtrl(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    SetDarkBackground(m_List);
    m_List->AppendColumn(_("Property"));
    m_List->AppendColumn(_("Station"));
    m_List->AppendColumn(_("Device"));
    for (const tsVEKNodeDifference& row : rows)
    {
        // Inserting at the current count keeps the order of the input; the returned index
        // addresses the other two cells.
        const long at = m_List->InsertItem(m_List->GetItemCount(), row.property);
        m_List->SetItem(at, 1, row.station);
        m_List->SetItem(at, 2, row.device);
        m_List->SetItemTextColour(at, ::GetTextColour());
    }
    // Each column as wide as its widest text or its header, so nothing is cut.
    const int margin = m_List->GetCharWidth() * 3;
    int width = 0;
    for (int column = 0; column < 3; ++column)
    {
        wxListItem header;
        // GetColumn fills in only the fields named in the mask, so the text must be asked for.
        header.SetMask(wxLIST_MASK_TEXT);
        m_List->GetColumn(column, header);
        int widest = m_List->GetTextExtent(header.GetText()).x;
        for (int row = 0; row < m_List->GetItemCount(); ++row)
        {
            widest = std::max(widest, m_List->GetTextExtent(m_List->GetItemText(row, column)).x);
        }
        // With a margin of 18, a widest text of 50 gives 68 and is raised to 90, 200 gives 218,
        // and 700 gives 718 and is held at 640.
        const int w = std::clamp(widest + margin, MinColumn, MaxColumn);
        m_List->SetColumnWidth(column, w);
        width += w;
    }
    const int line = m_List->GetCharHeight() + 8;
    // No rows still get the height of 3, and 30 rows get that of 14. The extra line below leaves
    // room for the header: 5 rows at a line of 24 make 24 * 6 + 8 = 152.
    const int shown = std::clamp(m_List->GetItemCount(), 3, MaxRowsShown);
    m_List->SetMinSize(wxSize(width + margin, line * (shown + 1) + 8));
    sizer->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* ok = new wxButton(m_Panel, wxID_OK, _("Ok"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    sizer->Add(ok, 0, wxALL | wxALIGN_RIGHT, 8);
    m_Panel->SetSizer(sizer);
    FitDialog();
    Centre(wxBOTH);
    // Enter and Escape close it: the list would take Enter for itself.
    ok->SetDefault();
    kbFocusOnShow(this, ok);
    SetEscapeId(wxID_OK);
}
