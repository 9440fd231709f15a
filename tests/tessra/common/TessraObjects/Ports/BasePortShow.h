#pragma once
// A show for the port tests: the object pool and universe list that tsUniverse::FindOrCreate
// fills, and a node that owns the ports (with an "IP Address"). Ports are made inside the test
// body so they go before the pool does.
#include <algorithm>

#include <gtest/gtest.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "support/WxTest.h"

namespace port_show
{
class FakeNode : public kbObjectWithProperties
{
public:
    FakeNode()
    {
        m_Address.Init(this, "IP Address", wxString(), 0, "198.18.0.7");
        AddProperty(&m_Address);
    }
    kbStringProperty m_Address;
};

class PortShow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_savedSettings = gSettings;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        m_saved = tsUniverse::Services();
        tsUniverseServices services = m_saved;
        services.pool = &m_pool;
        services.appendToUniverseList = [this](tsUniverse* u)
        {
            if (std::find(m_list.begin(), m_list.end(), u) != m_list.end())
            {
                return false;
            }
            m_list.push_back(u);
            return true;
        };
        tsUniverse::SetServices(services);
        tsUniverse::SetShowUniverses(&m_list);
    }
    void TearDown() override
    {
        m_pool.Clear(false, true);
        m_list.clear();
        tsUniverse::SetShowUniverses(nullptr);
        tsUniverse::SetServices(m_saved);
        gSettings = m_savedSettings;
    }

    /// Whether the node is in the fixture list of the show's universe.
    bool IsMember(int number, int type) const
    {
        const tsUniverse* u = tsUniverse::Find(number, type);
        if (u == nullptr)
        {
            return false;
        }
        const kbObjectWithPropertiesPool fixtures = u->GetFixtures();
        return std::find(fixtures.begin(), fixtures.end(), &m_node) != fixtures.end();
    }

    tsUniverse* Named(int number, int type, const wxString& name)
    {
        tsUniverse* u = tsUniverse::FindOrCreate(number, type);
        if (u != nullptr)
        {
            u->SetName(name);
        }
        return u;
    }

    kbPool m_pool;
    kbObjectWithPropertiesPool m_list;
    FakeNode m_node;
    tsUniverseServices m_saved;
    tsSettings m_savedSettings;
};
} // namespace port_show
