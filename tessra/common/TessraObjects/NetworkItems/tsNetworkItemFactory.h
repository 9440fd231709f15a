#pragma once
// Which device class the program makes for a device: by the "Item Type" text of a show or
// template, by the device-type code of the firmware update protocol, by the Art-Net OEM code
// of a poll reply. New objects are not in the pool. User-interface thread only.
#include <cstdint>
#include <span>

#include <wx/string.h>

#include "TessraObjects/Nodes/tsNodeModelShell.h"

class tsNetworkItem;
class tsVEKNode;

class tsNetworkItemFactory
{
public:
    /// Every model of the maker and its brands.
    static std::span<const tsNodeModelInfo> Models();
    static const tsNodeModelInfo* FindModel(const wxString& className);
    /// A new device of the model.
    static tsVEKNode* CreateModel(const tsNodeModelInfo& model);
    static tsVEKNode* CreateByClassName(const wxString& className);

    /// Exact, case-sensitive; older texts of two models are accepted too. Null when unknown.
    static tsVEKNode* CreateFromTypeString(const wxString& type);
    /// Null when no model has the code.
    static tsVEKNode* CreateFromDeviceType(std::uint16_t code);
    /// The model's class name for an OEM code of a branded poll reply; empty for code 159
    /// (nothing is made) and for codes of no model (a plain network item is made).
    static wxString ClassForOemCode(int oemCode, const wxString& longName);
    /// The item for a branded poll reply: the model, a plain network item for an unknown
    /// code, null for code 159.
    static tsNetworkItem* CreateFromOemCode(int oemCode, const wxString& longName);
};
