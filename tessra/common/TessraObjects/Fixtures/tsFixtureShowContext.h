#pragma once
// The fixtures' view of the running show: the document pool, the show's universes
// (tsUniverse's list, lookup and creation, the universe text parser and names) and the
// maker's nodes among the pool's network items. The main window makes one, installs it with
// tsFixtureContext::Install and keeps it for the program's life. Node patches write into the
// node port's control-source table and take the port labels from the node's model; tests may
// hand in other calls.
// User-interface thread only.
#include <functional>

#include "TessraObjects/Fixtures/tsFixtureContext.h"

class tsNetworkItem;

class tsFixtureShowContext : public tsFixtureContext
{
public:
    /// Sets or clears (-1) channel index 0-511 of a port's control-source table of a node.
    using PortWriter = std::function<void(tsNetworkItem& node, int port, int index, int value)>;
    /// The label of a node's port ("Port %d" with the port + 1 unless the model says else).
    using PortLabel = std::function<wxString(tsNetworkItem& node, int port)>;

    /// pool is not owned and outlives this context.
    explicit tsFixtureShowContext(kbPool* pool);

    void SetPortWriter(PortWriter writer) { m_PortWriter = std::move(writer); }
    void SetPortLabel(PortLabel label) { m_PortLabel = std::move(label); }

    kbPool* GetPool() override { return m_Pool; }
    tsDmxOverrideTarget* FindUniverse(int type, int number) override;
    tsDmxOverrideTarget* FindOrCreateUniverse(int type, int number) override;
    bool ParseUniverseText(const wxString& text, int& type, int& number) override;
    wxString GetUniverseName(int type, int number) override;
    int SetPortControlValue(int nodeId, int port, int channelIndex, int value) override;
    bool GetNodePortLabel(int nodeId, int port, wxString& label) override;
    std::vector<UniverseEntry> GetUniverses() override;
    std::vector<NodeEntry> GetNodes() override;
    std::vector<PortEntry> GetNodePorts(int nodeId) override;

private:
    /// Calls visit for every maker's node of the pool whose ID is nodeId, in pool order.
    void ForEachNode(int nodeId, const std::function<void(tsNetworkItem&)>& visit);

    kbPool* m_Pool;
    PortWriter m_PortWriter;
    PortLabel m_PortLabel;
};
