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
        m_SavedSettings = gSettings;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        m_Saved = tsUniverse::Services();
        tsUniverseServices services = m_Saved;
        services.pool = &m_Pool;
        services.appendToUniverseList = [this](tsUniverse* u)
        {
            if (std::find(m_List.begin(), m_List.end(), u) != m_List.end())
            {
                return false;
            }
            m_List.push_back(u);
            return true;
        };
        tsUniverse::SetServices(services);
        tsUniverse::SetShowUniverses(&m_List);
    }
    void TearDown() override
    {
        m_Pool.Clear(false, true);
        m_List.clear();
        tsUniverse::SetShowUniverses(nullptr);
        tsUniverse::SetServices(m_Saved);
        gSettings = m_SavedSettings;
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
        return std::find(fixtures.begin(), fixtures.end(), &m_Node) != fixtures.end();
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

    kbPool m_Pool;
    kbObjectWithPropertiesPool m_List;
    FakeNode m_Node;
    tsUniverseServices m_Saved;
    tsSettings m_SavedSettings;
};
} // namespace port_show
