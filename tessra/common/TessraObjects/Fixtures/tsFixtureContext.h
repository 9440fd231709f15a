#pragma once
// The show as fixtures, their patch and groups see it: the document pool, the universes
// (looked up, created, named and parsed from texts) and the maker's nodes that fixture values
// can be sent to. The program installs an adapter over the object pool, the universe list and
// the network-item list; tests install fakes. Without one installed an empty context answers
// (no pool, no universes, no nodes). User-interface thread only.
#include <vector>

#include <wx/string.h>

class kbPool;
class tsDmxOverrideTarget;

class tsFixtureContext
{
public:
    virtual ~tsFixtureContext() = default;

    /// The installed context, or the empty one.
    static tsFixtureContext& Get();
    /// Not owned; null puts the empty context back.
    static void Install(tsFixtureContext* context);

    /// The document's object pool; none in the empty context.
    virtual kbPool* GetPool() { return nullptr; }

    /// The universe of that type and number in the universe list, or none (-1 matches nothing).
    virtual tsDmxOverrideTarget* FindUniverse(int type, int number);
    /// As FindUniverse; when missing and the number is valid for the type, creates it.
    virtual tsDmxOverrideTarget* FindOrCreateUniverse(int type, int number);
    /// Reads a universe text (name, "12 sACN", "s12", a bare number of the default type, "-").
    /// False leaves both out-values unchanged.
    virtual bool ParseUniverseText(const wxString& text, int& type, int& number);
    /// The universe's name when the list holds it, else its formatted name ("-" for -1).
    virtual wxString GetUniverseName(int type, int number);

    /// Sets (0-255) or clears (-1) channel index 0-511 of the control-source table of port
    /// `port` of every maker's node whose ID is nodeId; the number of nodes reached.
    virtual int SetPortControlValue(int nodeId, int port, int channelIndex, int value);
    /// The port label of the last maker's node with that ID; false when there is none.
    virtual bool GetNodePortLabel(int nodeId, int port, wxString& label);

    struct UniverseEntry
    {
        wxString name;
        int type = 0;
        int number = -1;
    };
    struct NodeEntry
    {
        int id = -1;
        wxString name;
    };
    struct PortEntry
    {
        int number = -1;
        wxString label;
    };
    /// The universe list, in list order (the patch grid's universe choices).
    virtual std::vector<UniverseEntry> GetUniverses() { return {}; }
    /// The maker's nodes, in network-item order.
    virtual std::vector<NodeEntry> GetNodes() { return {}; }
    /// The ports of every maker's node with that ID, node by node in port-list order.
    virtual std::vector<PortEntry> GetNodePorts(int) { return {}; }
};
