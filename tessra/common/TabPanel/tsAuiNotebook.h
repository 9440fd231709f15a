#pragma once
// The application's tabbed notebook: the toolkit's AUI notebook with tabs on top, no border,
// none of the splitting, moving or button styles, a 35-pixel strip (times gScaleFactor) and
// tsAuiTabArt. Base of the tab panel. User-interface thread only.
#include <wx/aui/auibook.h>

class tsAuiNotebook : public wxAuiNotebook
{
public:
    /// Style value 0x200001: tabs at the top and no border.
    static constexpr long NotebookStyle = 0x200001;

    /// For run-time creation; call Create afterwards.
    tsAuiNotebook() = default;
    tsAuiNotebook(wxWindow* parent, wxWindowID id);

    bool Create(wxWindow* parent, wxWindowID id);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsAuiNotebook);
};
