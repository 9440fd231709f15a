#pragma once
// What differs between the show and a device of the maker, as the "Show" button of its
// "Inequalities Detected" question lists it: one row per setting waiting to be written, with
// the station's value and the device's. Sized to its rows and columns (no window manager
// may be there to resize it), with one "Ok" that hides it (Enter and Escape too); its owner
// destroys it. GUI thread only.
#include <vector>

#include "Dialog/tsBaseDialog.h"
#include "TessraObjects/Nodes/tsVEKNodeComparison.h"

class wxListCtrl;

class tsNodeDifferencesDialog : public tsBaseDialog
{
public:
    tsNodeDifferencesDialog(wxWindow* parent, const wxString& deviceName,
                            const std::vector<tsVEKNodeDifference>& rows);

    wxListCtrl* GetList() const { return m_List; }

private:
    wxListCtrl* m_List = nullptr;
};
