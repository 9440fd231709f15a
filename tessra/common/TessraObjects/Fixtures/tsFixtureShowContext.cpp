/*
 * Gives fixtures access to the universes and nodes of one show, either the main show or another
 * with its own pool and universe list. Universe calls go through tsUniverse's show-wide functions
 * when the context uses the show's list, and otherwise work on the list given to the constructor.
 * Node calls search the pool by id through ForEachNode, so several nodes with the same id are all
 * reached. Writing to a port and naming it go through two replaceable functions, which the
 * constructor fills with defaults for tsVEKNode.
 */
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"

#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

tsFixtureShowContext::tsFixtureShowContext(kbPool* pool, tsSingleTypeList* universes)
    : m_Pool(pool), m_Universes(universes)
{
    // A node patch writes into the port's control source, which the take-over stream merges
    // over the port's other sources.
    m_PortWriter = [](tsNetworkItem& item, int port, int index, int value)
    {
        if (auto* node = dynamic_cast<tsVEKNode*>(&item))
        {
            node->TakeOver().SetControlValue(index, value, port);
        }
    };
    // An item that is not a tsVEKNode gets a name counted from one: port 0 becomes "Port 1".
    m_PortLabel = [](tsNetworkItem& item, int port)
    {
        auto* node = dynamic_cast<tsVEKNode*>(&item);
        return node != nullptr ? node->Ports().Label(port) : wxString::Format("Port %d", port + 1);
    };
}

const kbObjectWithPropertiesPool* tsFixtureShowContext::Universes() const
{
    // Without a list of its own the context falls back to the show's universes. That pointer can
    // be null, which GetUniverseName and GetUniverses allow for.
    return m_Universes != nullptr ? &m_Universes->GetObjects() : tsUniverse::ShowUniverses();
}

bool tsFixtureShowContext::ServedByUniverse() const
{
    // Compares addresses, not contents: a separate list holding the same universes still counts as
    // another show's.
    return m_Universes == nullptr || &m_Universes->GetObjects() == tsUniverse::ShowUniverses();
}

tsDmxOverrideTarget* tsFixtureShowContext::FindUniverse(int type, int number)
{
    if (ServedByUniverse())
    {
        return tsUniverse::Find(number, type);
    }
    // m_Universes is not null here, as ServedByUniverse returns true for null. Mind the argument
    // order: FindInList takes type before number, Find the reverse.
    return tsUniverse::FindInList(m_Universes->GetObjects(), type, number);
}

tsDmxOverrideTarget* tsFixtureShowContext::FindOrCreateUniverse(int type, int number)
{
    if (ServedByUniverse())
    {
        return tsUniverse::FindOrCreate(number, type);
    }
    // Looked up before the pool is checked, so an existing universe is found even by a context
    // without a pool.
    if (tsDmxOverrideTarget* existing = FindUniverse(type, number))
    {
        return existing;
    }
    // A type or number of -1 creates nothing in this branch, and the caller gets null.
    if (m_Pool == nullptr || type == -1 || number == -1)
    {
        return nullptr;
    }
    // Another show than the main window's makes its universe in its own pool and list; the
    // window's plan is not its to place it in.
    tsUniverse* universe = tsUniverse::CreateInPool(*m_Pool, number, type, false);
    if (universe != nullptr)
    {
        // Listing the new universe lets the next FindUniverse find it instead of creating a second
        // one.
        m_Universes->AppendUnlessListed(universe);
    }
    return universe;
}

bool tsFixtureShowContext::ParseUniverseText(const wxString& text, int& type, int& number)
{
    // The leading :: picks the free function; without it the name would resolve to this
    // three-parameter member and the call would not compile.
    return ::ParseUniverseText(text, type, number, Universes());
}

wxString tsFixtureShowContext::GetUniverseName(int type, int number)
{
    const kbObjectWithPropertiesPool* universes = Universes();
    // With no list at all, the name is formatted from type and number alone.
    return universes != nullptr ? tsUniverseAddress::GetUniverseName(*universes, type, number)
                                : tsUniverseAddress::FormatName(type, number);
}

void tsFixtureShowContext::ForEachNode(int nodeId, const std::function<void(tsNetworkItem&)>& visit)
{
    // Negative ids must stop here, because the cast below would turn -1 into the largest unsigned
    // value and compare that with real ids.
    if (m_Pool == nullptr || nodeId < 0)
    {
        return;
    }
    // A copy: a visit may change the pool or look for items again.
    const std::vector<tsNetworkItem*> items = kbPoolObjectsOf<tsNetworkItem>(m_Pool);
    for (tsNetworkItem* item : items)
    {
        if (item->IsVEKNode() && item->GetId() == static_cast<unsigned>(nodeId))
        {
            visit(*item);
        }
    }
}

int tsFixtureShowContext::SetPortControlValue(int nodeId, int port, int channelIndex, int value)
{
    int reached = 0;
    ForEachNode(nodeId,
                [&](tsNetworkItem& node)
                {
                    // Counts matching nodes, not completed writes: two nodes with id 7 give 2 even
                    // if no port writer is set, and 0 means that no node has the id.
                    ++reached;
                    if (m_PortWriter)
                    {
                        m_PortWriter(node, port, channelIndex, value);
                    }
                });
    return reached;
}

bool tsFixtureShowContext::GetNodePortLabel(int nodeId, int port, wxString& label)
{
    bool found = false;
    // The last matching node names the port.
    ForEachNode(nodeId,
                [&](tsNetworkItem& node)
                {
                    found = true;
                    // Each match overwrites the one before. When no node matches, label keeps the
                    // caller's text and the result is false.
                    label = m_PortLabel ? m_PortLabel(node, port)
                                        : wxString::Format("Port %d", port + 1);
                });
    return found;
}

std::vector<tsFixtureContext::UniverseEntry> tsFixtureShowContext::GetUniverses()
{
    std::vector<UniverseEntry> entries;
    if (const kbObjectWithPropertiesPool* universes = Universes())
    {
        for (kbObjectWithProperties* object : *universes)
        {
            // Objects of other types in the list are skipped, so the result can be shorter than
            // the list.
            if (auto* u = dynamic_cast<tsUniverse*>(object))
            {
                entries.push_back({u->GetName(), u->GetUniverseType(), u->GetUniverseNumber()});
            }
        }
    }
    return entries;
}

std::vector<tsFixtureContext::NodeEntry> tsFixtureShowContext::GetNodes()
{
    std::vector<NodeEntry> entries;
    if (m_Pool == nullptr)
    {
        return entries;
    }
    for (tsNetworkItem* item : kbPoolObjectsOf<tsNetworkItem>(m_Pool))
    {
        if (item->IsVEKNode())
        {
            // Entries are not merged by id: two nodes sharing an id appear twice, though
            // ForEachNode treats them as one target.
            entries.push_back({static_cast<int>(item->GetId()), item->GetName()});
        }
    }
    return entries;
}

std::vector<tsFixtureContext::PortEntry> tsFixtureShowContext::GetNodePorts(int nodeId)
{
    std::vector<PortEntry> entries;
    ForEachNode(nodeId,
                [&](tsNetworkItem& item)
                {
                    auto* node = dynamic_cast<tsVEKNode*>(&item);
                    if (node == nullptr)
                    {
                        return;
                    }
                    for (size_t i = 0; i < node->Ports().List().size(); ++i)
                    {
                        // The list position i is turned into the port's own number, and both the
                        // entry and the label lookup use that number. Passing i on instead would
                        // name the wrong port wherever the two differ.
                        const int number = node->Ports().Number(static_cast<int>(i));
                        // Ports of several nodes with the same id are appended one node after
                        // another, so a number may occur more than once.
                        entries.push_back({number, m_PortLabel ? m_PortLabel(item, number)
                                                               : node->Ports().Label(number)});
                    }
                });
    return entries;
}
