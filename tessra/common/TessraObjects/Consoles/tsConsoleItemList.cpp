/*
 * Keeps held-back console items in one global list, at most one per address when they enter
 * through AddConsoleToList. An item leaves through RemoveHeldConsole, which hands it on undeleted,
 * or through DeleteHeldConsoles, which destroys it. The last two functions do not touch the list:
 * one picks the class for a show-file element, the other names a slot's device type.
 */
#include "TessraObjects/Consoles/tsConsoleItemList.h"

#include <algorithm>

#include <wx/xml/xml.h>

#include "TessraObjects/Consoles/tsMA2NetworkItem.h"
#include "TessraObjects/Consoles/tsMA3NetworkItem.h"

kbObjectWithPropertiesPool gConsoleList;

bool AddConsoleToList(tsMANetworkItem* item)
{
    // The newer consoles name themselves in the packet: one host could hold back any
    // number of them.
    if (item == nullptr || gConsoleList.size() >= MaxHeldConsoles ||
        FindHeldConsole(item->GetIpAddress()) != nullptr)
    {
        return false;
    }
    gConsoleList.push_back(item);
    return true;
}

tsMANetworkItem* FindHeldConsole(std::uint32_t address)
{
    for (kbObjectWithProperties* object : gConsoleList)
    {
        // The cast is unchecked, so nothing but console items may be put into gConsoleList.
        auto* console = static_cast<tsMANetworkItem*>(object);
        if (console->GetIpAddress() == address)
        {
            return console;
        }
    }
    return nullptr;
}

bool RemoveHeldConsole(tsMANetworkItem* item)
{
    const auto it = std::find(gConsoleList.begin(), gConsoleList.end(), item);
    if (it == gConsoleList.end())
    {
        return false;
    }
    gConsoleList.erase(it);
    return true;
}

void DeleteHeldConsoles()
{
    kbObjectWithPropertiesPool held;
    // The global list is already empty when the first item is deleted, so a destructor that looks
    // into it cannot disturb this loop.
    held.swap(gConsoleList);
    for (kbObjectWithProperties* object : held)
    {
        delete object;
    }
}

tsMANetworkItem* CreateConsoleItemFromXml(const wxXmlNode* element)
{
    if (element == nullptr)
    {
        return nullptr;
    }
    const wxXmlNode* first = element->GetChildren();
    // Text and comment nodes may come before the first element and are skipped.
    while (first != nullptr && first->GetType() != wxXML_ELEMENT_NODE)
    {
        first = first->GetNext();
    }
    if (first == nullptr || first->GetAttribute("Description", wxString()) != "GrandMA Item")
    {
        return nullptr;
    }
    const wxXmlNode* session = first;
    while (session != nullptr &&
           (session->GetType() != wxXML_ELEMENT_NODE || session->GetName() != "Session_Info"))
    {
        session = session->GetNext();
    }
    if (session == nullptr)
    {
        return nullptr;
    }
    long mode = 0;
    // A missing attribute reads as 0 and ends at the last return; text that is no number ends
    // here.
    if (!session->GetAttribute("GrandMA_Mode", "0").ToLong(&mode))
    {
        return nullptr;
    }
    if (mode == 2)
    {
        return new tsMA2NetworkItem();
    }
    if (mode == 3)
    {
        return new tsMA3NetworkItem();
    }
    return nullptr;
}

wxString GetConsoleDeviceType(int slot)
{
    if (slot < 0)
    {
        return "N/A";
    }
    // The bounds are inclusive and tested upwards: 7 is a Console, 8 a PU, 31 an OnPC/PU/Console,
    // 96 a Node and 224 is N/A.
    if (slot <= 7)
    {
        return "Console";
    }
    if (slot <= 30)
    {
        return "PU";
    }
    if (slot <= 95)
    {
        return "OnPC/PU/Console";
    }
    if (slot <= 223)
    {
        return "Node";
    }
    return "N/A";
}
