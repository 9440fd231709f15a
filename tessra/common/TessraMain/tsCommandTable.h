#pragma once
// The main window's commands, each defined once: id, label (accelerator after a tab), help
// text, handler and enable rule. The menu bar is built from this table and every item is
// bound and kept enabled from it. User-interface thread only.
#include <vector>

#include <wx/event.h>

class tsMainFrame;
class wxFileHistory;
class wxMenuBar;

struct tsCommand
{
    enum class Kind
    {
        Item,
        Separator,
        SubmenuBegin,
        SubmenuEnd,
        RecentFiles, ///< the "Open Recent" submenu, filled by the file history
    };
    using Handler = void (tsMainFrame::*)(wxCommandEvent&);
    using Rule = bool (tsMainFrame::*)() const;

    Kind kind = Kind::Item;
    int id = wxID_ANY;
    wxString label;
    wxString help;
    /// Null while the command's code is not in the program: the item then stays disabled.
    Handler handler = nullptr;
    /// Null: enabled whenever there is a handler.
    Rule enabled = nullptr;
};

struct tsMenuDefinition
{
    wxString title;
    std::vector<tsCommand> entries;
};

class tsCommandTable
{
public:
    static constexpr int FirstRecentFileId = 6030;
    static constexpr int RecentFileCount = 10;

    /// The eight menus in bar order.
    static const std::vector<tsMenuDefinition>& Menus();
    /// The item command with that id, or null.
    static const tsCommand* Find(int id);
    /// The item command whose label names Alt plus that letter (any case) as its shortcut,
    /// or null.
    static const tsCommand* FindAltShortcut(int key);
    /// Builds the bar; the history fills and owns the "Open Recent" submenu's items.
    static wxMenuBar* BuildMenuBar(wxFileHistory& history);
};
