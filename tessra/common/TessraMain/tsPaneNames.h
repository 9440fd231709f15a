#pragma once

#include <wx/string.h>

class wxPanel;
class wxWindow;

// Names of the main window's docked panes (saved in layouts and perspectives).
inline constexpr const char* kPropertyGridPane = "PropertyGrid";
inline constexpr const char* kLogPane = "Log";
inline constexpr const char* kControlPanelPane = "ControlPanel";
inline constexpr const char* kToolBarPane = "ToolBar";
inline constexpr const char* kResourceTreePane = "Resource Tree";
inline constexpr const char* kChatPanelPane = "ChatPanel";

// A pane whose real window is not in the program yet: a dark panel with its name.
wxPanel* tsMakeStandInPane(wxWindow* parent, const wxString& name, const wxString& text);
