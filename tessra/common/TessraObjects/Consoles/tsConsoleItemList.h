#pragma once
// The console items that the newer-protocol listener holds back before they enter the object
// pool, and the small functions around console items. The list does not own its items; it
// and the functions are used on the user-interface thread only (no lock).
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class tsMANetworkItem;
class wxXmlNode;

extern kbObjectWithPropertiesPool gConsoleList;

/// Consoles held back at most.
constexpr std::size_t MaxHeldConsoles = 256;
/// Appends item unless a listed item has the same 32-bit address or the list is full; false
/// when refused (the caller then deletes its item).
bool AddConsoleToList(tsMANetworkItem* item);
/// The held-back item with the address, or none.
tsMANetworkItem* FindHeldConsole(std::uint32_t address);
/// Takes item out of the list (not deleted); false when it was not listed.
bool RemoveHeldConsole(tsMANetworkItem* item);
/// Deletes every held-back item and empties the list (shut-down).
void DeleteHeldConsoles();

/// A new, empty console item for a show file's network item element, or none when the
/// element is no console ("GrandMA Item" description and "Session_Info"/"GrandMA_Mode" 2 or 3).
tsMANetworkItem* CreateConsoleItemFromXml(const wxXmlNode* element);
/// The kind of device a newer console's session slot stands for.
wxString GetConsoleDeviceType(int slot);
