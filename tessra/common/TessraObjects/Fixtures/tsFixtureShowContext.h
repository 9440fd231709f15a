#pragma once
// The fixtures' view of one show: the document pool, the show's universes (its own universe
// list, lookup and creation, the universe text parser and names) and the maker's nodes among
// the pool's network items. Each show makes one over its pool and list; the main window
// installs its show's with tsFixtureContext::Install for the program's life, a show load
// installs the loading show's for the load. Node patches write into the node port's
// control-source table and take the port labels from the node's model; tests may hand in
// other calls.
// User-interface thread only.
#include <functional>

#include "Object/kbObjectWithPropertiesPool.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"

class tsNetworkItem;
class tsSingleTypeList;

class tsFixtureShowContext : public tsFixtureContext
{
public:
    /// Sets or clears (-1) channel index 0-511 of a port's control-source table of a node.
    using PortWriter = std::function<void(tsNetworkItem& node, int port, int index, int value)>;
    /// The label of a node's port ("Port %d" with the port + 1 unless the model says else).
    using PortLabel = std::function<wxString(tsNetworkItem& node, int port)>;

    /// pool and universes are not owned and outlive this context. Without universes the
    /// universe list that tsUniverse serves (the main window's show) is read.
    explicit tsFixtureShowContext(kbPool* pool, tsSingleTypeList* universes = nullptr);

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

    /// The show's universe list, or null for the one tsUniverse serves.
    const kbObjectWithPropertiesPool* Universes() const;
    /// Whether the list is the one tsUniverse serves, whose lookups are indexed and which
    /// tsUniverse creates universes in (placed in the main window's plan).
    bool ServedByUniverse() const;

    kbPool* m_Pool;
    tsSingleTypeList* m_Universes;
    PortWriter m_PortWriter;
    PortLabel m_PortLabel;
};
