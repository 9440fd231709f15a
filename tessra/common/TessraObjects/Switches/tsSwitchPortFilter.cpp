/*
 * Keeps the one editor callback that all switch ports share, and reads filter universes from the
 * show file. SetEditor has to run before Edit can open anything; until then Edit returns with the
 * list unchanged. Reading needs no editor: it walks an element's children, skips unknown types and
 * appends the rest to the caller's list.
 */
#include "TessraObjects/Switches/tsSwitchPortFilter.h"

#include <wx/xml/xml.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/HookSlot.h"

namespace
{
// A function-local static is built on first use, so the slot below can ask for it even during
// static initialisation.
tsSwitchPortFilter::Editor& InstalledEditor()
{
    static tsSwitchPortFilter::Editor editor;
    return editor;
}
const platform::HookSlot kFilterEditorSlot("tsSwitchPortFilter::Editor",
                                           [] { return bool(InstalledEditor()); });
} // namespace

void tsSwitchPortFilter::SetEditor(Editor editor)
{
    InstalledEditor() = std::move(editor);
}

bool tsSwitchPortFilter::HasEditor()
{
    return bool(InstalledEditor());
}

void tsSwitchPortFilter::Edit(wxWindow* parent, tsFilterUniverseList& list,
                              const wxString& title)
{
    if (InstalledEditor())
    {
        InstalledEditor()(parent, list, title);
    }
}

void tsSwitchPortFilter::ReadUniverseChildren(const wxXmlNode* element,
                                              tsFilterUniverseList& list)
{
    for (const wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr;
         child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        const wxString typeText = child->GetAttribute("UniverseType", wxString());
        const int type = typeText == "sACN" ? 0 : (typeText == "Art-Net" ? 1 : -1);
        if (type < 0)
        {
            continue;
        }
        long number = 0;
        // Text that is not wholly a number, such as "7a", counts as universe 0.
        if (!child->GetAttribute("ID", "0").ToLong(&number))
        {
            number = 0;
        }
        const int n = static_cast<int>(number);
        // The show gets the universe as the file names it; a number the range rule refuses
        // is kept in the list all the same, so nothing the file says is lost.
        tsUniverse::FindOrCreate(n, type);
        list.push_back({n, type});
    }
}
