/*
 * Turns three kinds of device identification into new objects through constant tables. An Item
 * Type text or an OEM code is first mapped to a class name, which is then looked up among the
 * models, while a device-type code is compared with the model rows directly. These routes meet in
 * CreateModel, except that an OEM code without a model ends in a plain tsNetworkItem. Class names
 * are the keys that join the tables, so a name must be spelled alike in each of them. The tables
 * are constant, so the calls need no order, and the caller owns the object it gets.
 */
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodePell.h"
#include "TessraObjects/Nodes/tsVEKNodeAmsel.h"
#include "TessraObjects/Nodes/tsVEKNodeBrisco.h"
#include "TessraObjects/Nodes/tsVEKNodeCorrin.h"
#include "TessraObjects/Nodes/tsVEKNodeVeshel.h"
#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"
#include "TessraObjects/Nodes/tsVEKNodeTolva.h"
#include "TessraObjects/Nodes/tsVEKNodeQuenby.h"
#include "TessraObjects/Nodes/tsVEKNodeOsmer.h"
#include "TessraObjects/Nodes/tsVEKNodeHaskel.h"
#include "TessraObjects/Nodes/tsVEKPlayVaultOrla.h"
#include "TessraObjects/Nodes/tsColtanNodeSorrel.h"
#include "TessraObjects/Nodes/tsColtanNodeRheolink.h"
#include "TessraObjects/Nodes/tsColtanNodeBracken.h"
#include "TessraObjects/Nodes/tsColtanNodeBrackendin.h"
#include "TessraObjects/Nodes/tsColtanNodeBrackenemb.h"
#include "TessraObjects/Nodes/tsColtanNodeDunlin.h"
#include "TessraObjects/Nodes/tsNRKNodeVireo.h"
#include "TessraObjects/Nodes/tsNRKNodeGorran.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeHamarZelSlave.h"
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"
#include "TessraObjects/Nodes/tsVEKPlayvualtZel.h"
#include "TessraObjects/Switches/tsVEKSwitchDov.h"
#include "TessraObjects/Switches/tsVEKSwitchPim.h"
#include "TessraObjects/Switches/tsVEKSwitchTamo.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

namespace
{
using F = tsVEKNodeFamily;

// class, Item Type, generation, family, OEM code, device type, ports, reported ports,
// ID hidden, preset mask
constexpr std::array<tsNodeModelInfo, 30> ModelTable = {{
    {"tsVEKNodePell", "VEK Tessra nodepell", 1, F::Node, 0, 1, 0, 0, false, 7},
    {"tsVEKNodeAmsel", "VEK Tessra nodeamsel", 1, F::Node, 144, 3, 0, 0, false, 0xF},
    {"tsVEKNodeBrisco", "VEK Tessra nodebrisco", 1, F::Node, 145, 260, 0, 0, false, 0xF},
    {"tsVEKNodeCorrin", "VEK Tessra nodecorrin(k)", 2, F::Node, 146, 273, 0, 0, true, 7},
    {"tsNRKNodeVireo", "NRK Corvan Vireo", 2, F::Node, 2832, 101, 0, 0, true, 7},
    {"tsVEKNodeAmselWrenlet", "VEK Tessra Wrenlet", 2, F::Node, 157, 263, 0, 0, true, 0xF},
    {"tsVEKNodeVeshel", "VEK Tessra nodeveshel", 2, F::Node, 156, 4, 0, 0, true, 0xF},
    {"tsVEKNodeTolva", "VEK Tessra nodetolva", 2, F::Node, 149, 259, 0, 0, false, 0xF},
    {"tsVEKNodeQuenby", "VEK Tessra nodequenbyx", 2, F::Node, 153, 262, 0, 0, false, 0xF},
    {"tsVEKNodeOsmer", "VEK Tessra nodeosmer", 2, F::Node, 148, 264, 0, 0, false, 0xF},
    {"tsVEKNodeHaskel", "VEK Tessra nodehaskel/k", 2, F::Node, 155, 265, 0, 0, false, 0xF},
    {"tsVEKPlayVaultOrla", "VEK Tessra PlayVault Orla", 2, F::Node, 147, 513, 0, 0, true, 0xF},
    {"tsNRKNodeGorran", "NRK Corvan Gorran/Ledwin", 2, F::Node, 2834, 102, 0, 0, true, 0xF},
    {"tsColtanNodeSorrel", "Tarn-Beam Networking Node Sorrel Port", 2, F::Node, 65522, 201, 0, 0,
     true, 0xF},
    {"tsColtanNodeRheolink", "Tarn-Beam Networking Node Rheolink", 2, F::Node, 65522, 202, 0, 0,
     true, 0xF},
    {"tsColtanNodeBracken", "Tarn-Beam Networking Node Bracken Port", 2, F::Node, 4833, 203, 0, 0,
     false, 0xF},
    {"tsColtanNodeBrackenemb", "Tarn-Beam Networking Node Bracken Port Embedded", 2, F::Node, 4833,
     204, 0, 0, true, 0xF},
    {"tsColtanNodeBrackendin", "Tarn-Beam Networking Node Bracken Port DIN", 2, F::Node, 4833, 205,
     0, 0, true, 0xF},
    {"tsColtanNodeDunlin", "Tarn-Beam Networking Node Dunlin Port", 2, F::Node, 4836, 206, 0, 0,
     false, 0xF},
    {"tsVEKSwitchDov", "VEK Tessra switchmarl Dov", 2, F::SwitchDov, 8, 776, 0, 0, false, 0},
    {"tsVEKSwitchPim", "VEK Tessra switchmarl Pim", 2, F::SwitchV2, 241, 792, 0, 0, false, 0},
    {"tsVEKSwitchTamo", "VEK Tessra switchmarl Tamo", 2, F::SwitchV2, 0, 12302, 0, 0, true, 0},
    {"tsVEKNodeAmbryZel", "VEK Tessra nodeZel Ambry", 3, F::Node, 158, 266, 8, 0, false, -1},
    {"tsVEKNodeKipVarro", "VEK Tessra nodeKip Varro", 3, F::Node, 256, 267, 0, 0, false, -1},
    {"tsVEKPlayvualtZel", "VEK Tessra playVaultZel", 3, F::Node, 147, 515, 0, 0, false, -1},
    {"tsVEKSwitchAsterZel", "VEK Tessra switchZel Aster", 3, F::SwitchV3, 0, 0, 0, 10, false, 0},
    {"tsVEKSwitchBrynZel", "VEK Tessra switchZel Bryn", 3, F::SwitchV3, 0, 793, 0, 18, false, 0},
    {"tsVEKSwitchZelCove", "VEK Tessra switchZel Cove", 3, F::SwitchV3, 0, 0, 0, 8, false, 0},
    {"tsVEKSwitchAsterZelV2", "VEK Tessra switchZel 10 (V2.xx)", 3, F::SwitchZelV2, 0, 0, 0, 10,
     false, 0},
    {"tsVEKSwitchBrynZelV2", "VEK Tessra switchZel 18 (V2.xx)", 3, F::SwitchZelV2, 0, 0, 0, 18,
     false, 0},
}};

// Texts of the show files and templates, in the order they are compared.
struct TypeRow
{
    // Compared byte for byte, so case, spaces and suffixes such as "(V2.xx)" count.
    const char* type;
    // Must equal a className in ModelTable; otherwise the text is recognised but CreateByClassName
    // still returns null.
    const char* className;
};
// Several texts may lead to one class: "VEK Tessra switchZel 10 (V2.xx)" and "VEK Tessra switchZel
// Aster (V2.xx)" both give tsVEKSwitchAsterZelV2. Each Item Type in ModelTable has a row here too;
// a new model needs one as well, or a show that names it loads as another kind of item.
constexpr TypeRow TypeTable[] = {
    {"VEK Tessra nodepell", "tsVEKNodePell"},
    {"VEK Tessra nodecorrin", "tsVEKNodeCorrin"},
    {"VEK Tessra nodecorrin(k)", "tsVEKNodeCorrin"},
    {"VEK Tessra nodeamsel", "tsVEKNodeAmsel"},
    {"VEK Tessra nodeveshel", "tsVEKNodeVeshel"},
    {"VEK Tessra Wrenlet", "tsVEKNodeAmselWrenlet"},
    {"VEK Tessra nodetolva", "tsVEKNodeTolva"},
    {"VEK Tessra nodebrisco", "tsVEKNodeBrisco"},
    {"VEK Tessra nodequenbyx", "tsVEKNodeQuenby"},
    {"VEK Tessra nodeosmer", "tsVEKNodeOsmer"},
    {"VEK Tessra nodehaskel", "tsVEKNodeHaskel"},
    {"VEK Tessra nodehaskel/k", "tsVEKNodeHaskel"},
    {"VEK Tessra nodeZel Ambry", "tsVEKNodeAmbryZel"},
    {"VEK Tessra nodeKip Varro", "tsVEKNodeKipVarro"},
    {"VEK Tessra PlayVault Orla", "tsVEKPlayVaultOrla"},
    {"VEK Tessra playVaultZel", "tsVEKPlayvualtZel"},
    {"VEK Tessra switchmarl Dov", "tsVEKSwitchDov"},
    {"VEK Tessra switchmarl Tamo", "tsVEKSwitchTamo"},
    {"VEK Tessra switchmarl Pim", "tsVEKSwitchPim"},
    {"VEK Tessra switchZel Aster", "tsVEKSwitchAsterZel"},
    {"VEK Tessra switchZel Bryn", "tsVEKSwitchBrynZel"},
    {"VEK Tessra switchZel Aster (V2.xx)", "tsVEKSwitchAsterZelV2"},
    {"VEK Tessra switchZel Bryn (V2.xx)", "tsVEKSwitchBrynZelV2"},
    {"VEK Tessra switchZel 10 (V2.xx)", "tsVEKSwitchAsterZelV2"},
    {"VEK Tessra switchZel 18 (V2.xx)", "tsVEKSwitchBrynZelV2"},
    {"VEK Tessra switchZel Cove", "tsVEKSwitchZelCove"},
    {"NRK Corvan Vireo", "tsNRKNodeVireo"},
    {"NRK Corvan Gorran/Ledwin", "tsNRKNodeGorran"},
    {"Marwick Coltan Veld Node Sorrel", "tsColtanNodeSorrel"},
    {"Marwick Coltan Veld Rheolink", "tsColtanNodeRheolink"},
    {"Marwick Coltan Veld Node Bracken", "tsColtanNodeBracken"},
    {"Marwick Coltan Veld Node Bracken embedded", "tsColtanNodeBrackenemb"},
    {"Marwick Coltan Veld Node Bracken DIN", "tsColtanNodeBrackendin"},
    {"Marwick Coltan Veld Node Dunlin", "tsColtanNodeDunlin"},
    {"Tarn-Beam Networking Node Sorrel Port", "tsColtanNodeSorrel"},
    {"Tarn-Beam Networking Node Rheolink", "tsColtanNodeRheolink"},
    {"Tarn-Beam Networking Node Bracken Port", "tsColtanNodeBracken"},
    {"Tarn-Beam Networking Node Bracken Port Embedded", "tsColtanNodeBrackenemb"},
    {"Tarn-Beam Networking Node Bracken Port DIN", "tsColtanNodeBrackendin"},
    {"Tarn-Beam Networking Node Dunlin Port", "tsColtanNodeDunlin"},
};

// Maps the OEM code of a poll reply to a class, independently of the OEM column in ModelTable. The
// two differ: tsColtanNodeSorrel has 65522 there, but is found here by 4832 or 11752. Models
// without a row, such as tsVEKSwitchDov with code 8, are not recognised by their OEM code.
struct OemRow
{
    int oem;
    const char* className;
};
constexpr OemRow OemTable[] = {
    {144, "tsVEKNodeAmsel"},          {145, "tsVEKNodeBrisco"},
    {146, "tsVEKNodeCorrin"},         {148, "tsVEKNodeOsmer"},
    {149, "tsVEKNodeTolva"},          {153, "tsVEKNodeQuenby"},
    {155, "tsVEKNodeHaskel"},         {156, "tsVEKNodeVeshel"},
    {157, "tsVEKNodeAmselWrenlet"},   {158, "tsVEKNodeAmbryZel"},
    {256, "tsVEKNodeKipVarro"},       {2832, "tsNRKNodeVireo"},
    {2834, "tsNRKNodeGorran"},        {4832, "tsColtanNodeSorrel"},
    {11752, "tsColtanNodeSorrel"},    {4833, "tsColtanNodeBracken"},
    {4834, "tsColtanNodeBrackendin"}, {11748, "tsColtanNodeBrackendin"},
    {4835, "tsColtanNodeBrackenemb"}, {11749, "tsColtanNodeBrackenemb"},
    {4836, "tsColtanNodeDunlin"},     {11750, "tsColtanNodeDunlin"},
    {4837, "tsColtanNodeRheolink"},   {11751, "tsColtanNodeRheolink"},
};
// Two rows of ModelTable share this code, so it has no row in OemTable and the long name decides
// between them.
constexpr int OemPlayVault = 147;

/// The tables' names are ASCII: compared as bytes, where comparing each with a wxString
/// converted it first (a factory lookup walked the tables doing so).
bool SameName(const wxScopedCharBuffer& utf8, const char* ascii)
{
    // The length test is more than a shortcut: strcmp stops at the first zero byte, so without it
    // a name that runs on after an embedded zero would match.
    return std::strlen(ascii) == utf8.length() && std::strcmp(utf8.data(), ascii) == 0;
}
// Kept apart from unknown codes: this one yields an empty class name, an unknown one yields
// "tsNetworkItem".
constexpr int OemNothing = 159;
} // namespace

// The span views a table with static lifetime, so it and pointers to its rows stay valid while the
// program runs.
std::span<const tsNodeModelInfo> tsNetworkItemFactory::Models()
{
    return ModelTable;
}

// The result points into ModelTable and must not be deleted. Null means that no row has the name,
// which is also the answer for "tsNetworkItem", as the plain item is no model.
const tsNodeModelInfo* tsNetworkItemFactory::FindModel(const wxString& className)
{
    // Converted once for the whole walk. The buffer may refer to the string's own storage, so
    // className must stay unchanged while it is in use.
    const wxScopedCharBuffer name = className.utf8_str();
    for (const tsNodeModelInfo& model : ModelTable)
    {
        if (SameName(name, model.className))
        {
            return &model;
        }
    }
    return nullptr;
}

// Looks for a creator by class name first and falls back on a generic shell chosen by generation.
// The result is a new object in either case, so this call does not return null.
tsVEKNode* tsNetworkItemFactory::CreateModel(const tsNodeModelInfo& model)
{
    // Models with a class of their own; naming each class here also links it (and its class
    // information) into every program. The rest (switches, third-generation nodes) are still
    // stand-ins of their generation base.
    struct Creator
    {
        const char* className;
        // A lambda without captures converts to this plain pointer, which lets the table be
        // constexpr; the object is made when the pointer is called, not when the table is built.
        tsVEKNode* (*create)();
    };
    static constexpr Creator Creators[] = {
        {"tsVEKNodePell", []() -> tsVEKNode* { return new tsVEKNodePell(); }},
        {"tsVEKNodeAmsel", []() -> tsVEKNode* { return new tsVEKNodeAmsel(); }},
        {"tsVEKNodeBrisco", []() -> tsVEKNode* { return new tsVEKNodeBrisco(); }},
        {"tsVEKNodeCorrin", []() -> tsVEKNode* { return new tsVEKNodeCorrin(); }},
        {"tsVEKNodeVeshel", []() -> tsVEKNode* { return new tsVEKNodeVeshel(); }},
        {"tsVEKNodeAmselWrenlet", []() -> tsVEKNode* { return new tsVEKNodeAmselWrenlet(); }},
        {"tsVEKNodeTolva", []() -> tsVEKNode* { return new tsVEKNodeTolva(); }},
        {"tsVEKNodeQuenby", []() -> tsVEKNode* { return new tsVEKNodeQuenby(); }},
        {"tsVEKNodeOsmer", []() -> tsVEKNode* { return new tsVEKNodeOsmer(); }},
        {"tsVEKNodeHaskel", []() -> tsVEKNode* { return new tsVEKNodeHaskel(); }},
        {"tsVEKPlayVaultOrla", []() -> tsVEKNode* { return new tsVEKPlayVaultOrla(); }},
        {"tsColtanNodeSorrel", []() -> tsVEKNode* { return new tsColtanNodeSorrel(); }},
        {"tsColtanNodeRheolink", []() -> tsVEKNode* { return new tsColtanNodeRheolink(); }},
        {"tsColtanNodeBracken", []() -> tsVEKNode* { return new tsColtanNodeBracken(); }},
        {"tsColtanNodeBrackendin", []() -> tsVEKNode* { return new tsColtanNodeBrackendin(); }},
        {"tsColtanNodeBrackenemb", []() -> tsVEKNode* { return new tsColtanNodeBrackenemb(); }},
        {"tsColtanNodeDunlin", []() -> tsVEKNode* { return new tsColtanNodeDunlin(); }},
        {"tsNRKNodeVireo", []() -> tsVEKNode* { return new tsNRKNodeVireo(); }},
        {"tsNRKNodeGorran", []() -> tsVEKNode* { return new tsNRKNodeGorran(); }},
        {"tsVEKSwitchDov", []() -> tsVEKNode* { return new tsVEKSwitchDov(); }},
        {"tsVEKSwitchPim", []() -> tsVEKNode* { return new tsVEKSwitchPim(); }},
        {"tsVEKSwitchTamo", []() -> tsVEKNode* { return new tsVEKSwitchTamo(); }},
        {"tsVEKNodeAmbryZel", []() -> tsVEKNode* { return new tsVEKNodeAmbryZel(); }},
        {"tsVEKNodeKipVarro", []() -> tsVEKNode* { return new tsVEKNodeKipVarro(); }},
        {"tsVEKPlayvualtZel", []() -> tsVEKNode* { return new tsVEKPlayvualtZel(); }},
        {"tsVEKSwitchAsterZel", []() -> tsVEKNode* { return new tsVEKSwitchAsterZel(); }},
        {"tsVEKSwitchBrynZel", []() -> tsVEKNode* { return new tsVEKSwitchBrynZel(); }},
        {"tsVEKSwitchZelCove", []() -> tsVEKNode* { return new tsVEKSwitchZelCove(); }},
        {"tsVEKSwitchAsterZelV2", []() -> tsVEKNode* { return new tsVEKSwitchAsterZelV2(); }},
        {"tsVEKSwitchBrynZelV2", []() -> tsVEKNode* { return new tsVEKSwitchBrynZelV2(); }},
    };
    // No table lists the slave unit; naming its class links its class information in.
    static const wxClassInfo* const SlaveUnitClass = CLASSINFO(tsVEKNodeHamarZelSlave);
    (void)SlaveUnitClass;
    // Compares the text, not the pointers, because equal literals from two tables need not share
    // an address.
    for (const Creator& creator : Creators)
    {
        if (std::strcmp(model.className, creator.className) == 0)
        {
            return creator.create();
        }
    }
    // Reached by a model whose class name has no row in Creators. The shell receives the model
    // row, and the generation picks its base: 1 and 3 have their own, while 2 and any other value
    // take tsVEKNodeV2.
    switch (model.generation)
    {
    case 1:
        return new tsNodeModelShell<tsVEKNodeV1>(model);
    case 3:
        return new tsNodeModelShell<tsVEKNodeV3>(model);
    default:
        return new tsNodeModelShell<tsVEKNodeV2>(model);
    }
}

// Makes models only. The name "tsNetworkItem" gives null here, which is why CreateFromOemCode
// handles it before calling.
tsVEKNode* tsNetworkItemFactory::CreateByClassName(const wxString& className)
{
    const tsNodeModelInfo* model = FindModel(className);
    return model != nullptr ? CreateModel(*model) : nullptr;
}

// Takes two lookups: "VEK Tessra nodecorrin" finds tsVEKNodeCorrin in TypeTable, and that name
// finds the model row to create from. An empty text matches no row and gives null;
// LoadNetworkItems answers null by trying a console item and then a plain network item.
tsVEKNode* tsNetworkItemFactory::CreateFromTypeString(const wxString& type)
{
    const wxScopedCharBuffer name = type.utf8_str();
    for (const TypeRow& row : TypeTable)
    {
        if (SameName(name, row.type))
        {
            return CreateByClassName(row.className);
        }
    }
    return nullptr;
}

tsVEKNode* tsNetworkItemFactory::CreateFromDeviceType(std::uint16_t code)
{
    for (const tsNodeModelInfo& model : ModelTable)
    {
        // Zero in the table marks a row without a device type. Four switch rows have it, so
        // without the first test a code of 0 would create the first of them, tsVEKSwitchAsterZel.
        // The other codes are unique, so the order of the rows does not matter: 793 finds
        // tsVEKSwitchBrynZel wherever it stands.
        if (model.deviceType != 0 && model.deviceType == code)
        {
            return CreateModel(model);
        }
    }
    return nullptr;
}

// Has three outcomes: a model's class name, "tsNetworkItem" for a code without a row, and an empty
// string for OemNothing. The long name matters for OemPlayVault alone.
wxString tsNetworkItemFactory::ClassForOemCode(int oemCode, const wxString& longName)
{
    // Tested before the table, which has no row for this code; without this branch both models
    // would become plain network items.
    if (oemCode == OemPlayVault)
    {
        // The prefix test is case-sensitive, and a long name that is empty or starts differently
        // gives tsVEKPlayVaultOrla.
        return longName.StartsWith("playVaultZel") ? "tsVEKPlayvualtZel" : "tsVEKPlayVaultOrla";
    }
    for (const OemRow& row : OemTable)
    {
        if (row.oem == oemCode)
        {
            return row.className;
        }
    }
    return oemCode == OemNothing ? wxString() : wxString("tsNetworkItem");
}

// Code 4834 gives a tsColtanNodeBrackendin, 0 a plain item and 159 null. ProcessArtPollReply takes
// null as the sign to drop the reply, and otherwise sets the reply's own OEM code on the new item,
// because its later search by device ID compares that code too.
tsNetworkItem* tsNetworkItemFactory::CreateFromOemCode(int oemCode, const wxString& longName)
{
    const wxString className = ClassForOemCode(oemCode, longName);
    if (className.empty())
    {
        return nullptr;
    }
    // Must come before CreateByClassName, which would return null for this name and so make an
    // unknown device look like code 159.
    if (className == "tsNetworkItem")
    {
        return new tsNetworkItem();
    }
    return CreateByClassName(className);
}

// Forwards to the factory, so the exact comparison and the null for an unknown text hold here too.
tsVEKNode* tsVEKNode::CreateFromTypeString(const wxString& type)
{
    return tsNetworkItemFactory::CreateFromTypeString(type);
}

// Forwards likewise; a code of 0 gives null here as well.
tsVEKNode* tsVEKNode::CreateFromDeviceType(std::uint16_t code)
{
    return tsNetworkItemFactory::CreateFromDeviceType(code);
}
