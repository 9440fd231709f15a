#pragma once
// The Art-Net universes a switch port lets through, kept by number and type (so a universe
// deleted from the show leaves no dangling entry), and the editor the ports open on them. The
// editor is a window above the document model: the main window installs it at start-up.
// User-interface thread only.
#include <functional>
#include <vector>

#include <wx/string.h>

class wxWindow;
class wxXmlNode;

struct tsFilterUniverse
{
    int number = -1;
    int type = -1; ///< 0 sACN, 1 Art-Net
    bool operator==(const tsFilterUniverse&) const = default;
};
using tsFilterUniverseList = std::vector<tsFilterUniverse>;

namespace tsSwitchPortFilter
{
/// Edits the list in place while it is shown modally.
using Editor = std::function<void(wxWindow* parent, tsFilterUniverseList& list,
                                  const wxString& title)>;
void SetEditor(Editor editor);
bool HasEditor();
/// Runs the installed editor; without one nothing happens.
void Edit(wxWindow* parent, tsFilterUniverseList& list, const wxString& title);

/// Appends the universe of every child of element that names a known type ("sACN" 0,
/// "Art-Net" 1) with its "ID"; the universe is found or created in the show.
void ReadUniverseChildren(const wxXmlNode* element, tsFilterUniverseList& list);
} // namespace tsSwitchPortFilter
