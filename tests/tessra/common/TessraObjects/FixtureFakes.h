/*
 * Gives fixture tests a complete show in memory. FixtureShowTest holds the library and the
 * context, which install themselves as the program's globals when built and withdraw when
 * destroyed, so two of a kind must not be alive together. Fixture code then asks the context for
 * universes, nodes and the pool, and gets fakes that store what is written and count some calls.
 * Tests read the results straight from the public fields.
 */
#pragma once
// Stand-ins for the show around fixtures: universes with an override table and received
// values, maker's nodes with a control-source table per port, an object pool, and the
// library of tests/data/Fixtures installed as the program's library.
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace fixture_fakes
{
// Overrides and GetCurrentValue count from index 0, whereas GetChannelValue and Receive count
// channels from 1: after Receive(1, 200), GetCurrentValue(0) returns 200 if no override is set.
class FakeUniverse final : public tsDmxOverrideTarget
{
public:
    FakeUniverse(int type, int number) : m_Type(type), m_Number(number)
    {
        // Zero is a real override value, so the zeros from the member initialisers must be
        // replaced by -1, which stands for none.
        m_Overrides.fill(-1);
        m_Received.fill(0);
    }

    int GetUniverseType() const override { return m_Type; }
    int GetUniverseNumber() const override { return m_Number; }
    int GetUniverseState() const override { return m_State; }
    void SetChannelOverride(int index, int value) override
    {
        // Counted before the range check, so a rejected write raises the counter too.
        ++m_Writes;
        // A value of -1 passes, as it is how an override is removed.
        if (index < 0 || index >= 512 || value < -1 || value > 255)
        {
            return;
        }
        m_Overrides[static_cast<size_t>(index)] = value;
    }
    int GetChannelOverride(int index) const override
    {
        return index >= 0 && index < 512 ? m_Overrides[static_cast<size_t>(index)] : -1;
    }
    int GetChannelValue(int channel) const override
    {
        return channel >= 1 && channel <= 512 ? m_Received[static_cast<size_t>(channel - 1)] : 0;
    }
    int GetDataValue(int channel) const override { return GetChannelValue(channel); }
    int GetCurrentValue(int index) const override
    {
        if (index < 0 || index >= 512)
        {
            return -1;
        }
        // An override wins even when no data has arrived. Without one, the received value counts
        // once the state is 2 or more, and -1 says that there is nothing to show. GetChannelValue,
        // in contrast, looks at neither state nor overrides.
        if (m_Overrides[static_cast<size_t>(index)] != -1)
        {
            return m_Overrides[static_cast<size_t>(index)];
        }
        return m_State >= 2 ? m_Received[static_cast<size_t>(index)] : -1;
    }
    // A fixture is listed once, as the universe's pool keeps it.
    void AddFixture(kbObjectWithProperties* fixture, bool) override
    {
        if (!HasFixture(fixture))
        {
            m_Fixtures.push_back(fixture);
        }
    }
    void RemoveFixture(kbObjectWithProperties* fixture, bool) override
    {
        auto at = std::find(m_Fixtures.begin(), m_Fixtures.end(), fixture);
        if (at != m_Fixtures.end())
        {
            m_Fixtures.erase(at);
        }
    }
    void NotifyPatchChanged() override { ++m_PatchEvents; }

    /// Data arrives: the universe is fed from now on.
    void Receive(int channel, int value)
    {
        m_State = 2;
        // The channel must be from 1 to 512; it is not checked here.
        m_Received[static_cast<size_t>(channel - 1)] = value;
    }
    bool HasFixture(const kbObjectWithProperties* f) const
    {
        return std::find(m_Fixtures.begin(), m_Fixtures.end(), f) != m_Fixtures.end();
    }

    int m_Type;
    int m_Number;
    int m_State = 0;
    int m_Writes = 0;
    int m_PatchEvents = 0;
    std::array<int, 512> m_Overrides{};
    std::array<int, 512> m_Received{};
    // Not owned; each entry must be removed before its fixture is deleted.
    std::vector<kbObjectWithProperties*> m_Fixtures;
};

struct FakeNode
{
    int id = 0;
    std::map<int, std::array<int, 512>> ports; ///< port -> control source values, -1 none
};

class FakeContext final : public tsFixtureContext
{
public:
    FakeContext() { Install(this); }
    ~FakeContext() override
    {
        // Withdrawn first, then the pool is emptied while the universes still exist, since members
        // are destroyed only after this body has run.
        Install(nullptr);
        m_Pool.Clear(false, true);
    }

    kbPool* GetPool() override { return &m_Pool; }

    tsDmxOverrideTarget* FindUniverse(int type, int number) override
    {
        for (const auto& u : m_Universes)
        {
            if (u->m_Type == type && u->m_Number == number)
            {
                return u.get();
            }
        }
        return nullptr;
    }
    tsDmxOverrideTarget* FindOrCreateUniverse(int type, int number) override
    {
        if (tsDmxOverrideTarget* u = FindUniverse(type, number))
        {
            return u;
        }
        // The limits depend on the type: 1 to 63999 for type 0, 0 to 32766 for type 1, 1 to 128
        // for type 2. Outside them nothing is made and the caller gets null.
        const bool valid = (type == 0 && number >= 1 && number <= 63999) ||
                           (type == 1 && number >= 0 && number <= 32766) ||
                           (type == 2 && number >= 1 && number <= 128);
        return valid ? &Universe(type, number) : nullptr;
    }
    // The letter forms and bare numbers (sACN by default, Art-Net written one above).
    bool ParseUniverseText(const wxString& input, int& type, int& number) override
    {
        wxString text = input;
        text.Trim(true).Trim(false);
        if (text.empty())
        {
            // Empty text and "-" both set -1 and -1, but only "-" is accepted, as the way to write
            // no universe. The other failures below return without touching type and number.
            type = -1;
            number = -1;
            return false;
        }
        if (text == "-")
        {
            type = -1;
            number = -1;
            return true;
        }
        int t = 0;
        wxString digits = text;
        const wxUniChar first = wxTolower(text[0]);
        if (first == 's' || first == 'a' || first == 'n')
        {
            // The letter is recognised in either case, and without one type 0 stays: "5" and "S5"
            // both give type 0, number 5.
            t = first == 's' ? 0 : first == 'a' ? 1 : 2;
            digits = text.Mid(1);
        }
        long n = 0;
        if (!digits.ToLong(&n))
        {
            return false;
        }
        if (t == 1)
        {
            // Written numbers of type 1 start at 1 and stored ones at 0, so "a1" gives 0 and "a0"
            // is refused.
            if (n < 1)
            {
                return false;
            }
            n -= 1;
        }
        // The upper limits are not checked here: "s70000" parses, and FindOrCreateUniverse then
        // returns null for it.
        type = t;
        number = static_cast<int>(n);
        return true;
    }

    wxString GetUniverseName(int type, int number) override
    {
        for (const auto& [key, name] : m_Names)
        {
            if (key.first == type && key.second == number)
            {
                return name;
            }
        }
        // Universes without an entry in m_Names get the name the base class makes.
        return tsFixtureContext::GetUniverseName(type, number);
    }

    int SetPortControlValue(int nodeId, int port, int index, int value) override
    {
        int reached = 0;
        for (auto& node : m_Nodes)
        {
            // Asking count first matters, because the [] of a map would create the missing port.
            if (node.id != nodeId || node.ports.count(port) == 0)
            {
                continue;
            }
            // Counts the nodes that have this id and port, and ids may repeat. A bad index still
            // counts as reached, though nothing is stored.
            ++reached;
            if (index >= 0 && index < 512)
            {
                node.ports[port][static_cast<size_t>(index)] = value;
            }
        }
        return reached;
    }
    bool GetNodePortLabel(int nodeId, int port, wxString& label) override
    {
        for (const auto& node : m_Nodes)
        {
            if (node.id == nodeId)
            {
                // Ports count from 0 and labels from 1, so port 0 reads "Port 1". The port is not
                // looked up, so a number the node lacks gets a label too.
                label = wxString::Format("Port %d", port + 1);
                return true;
            }
        }
        return false;
    }

    FakeUniverse& Universe(int type, int number)
    {
        // The cast holds because m_Universes contains nothing but FakeUniverse objects.
        if (auto* u = static_cast<FakeUniverse*>(FindUniverse(type, number)))
        {
            return *u;
        }
        m_Universes.push_back(std::make_unique<FakeUniverse>(type, number));
        // The reference stays valid when the vector grows, since the universe itself lives on the
        // heap.
        return *m_Universes.back();
    }
    FakeNode& AddNode(int id, int ports)
    {
        FakeNode node;
        node.id = id;
        for (int p = 0; p < ports; ++p)
        {
            // Ports 0 to ports - 1 start with -1 in every slot, meaning no control value; a new
            // map entry would otherwise hold zeros.
            node.ports[p].fill(-1);
        }
        m_Nodes.push_back(node);
        return m_Nodes.back();
    }

    kbPool m_Pool;
    std::vector<std::pair<std::pair<int, int>, wxString>> m_Names; ///< (type, number) -> name
    std::vector<std::unique_ptr<FakeUniverse>> m_Universes;
    std::deque<FakeNode> m_Nodes; // references stay valid as nodes are added
};

/// The test library as gFixtureLibrary for the life of the object.
class TestLibrary
{
public:
    TestLibrary()
    {
        testing_support::EnsureWxBase();
        m_Library.SetLibraryPath(testing_support::DataDir("Fixtures") + "/fixture.txt");
        m_Library.SetCustomLibraryPath(wxString());
        m_Library.LoadTestMacros();
        // Installed last, once the paths are set and the macros are loaded.
        gFixtureLibrary = &m_Library;
    }
    ~TestLibrary() { gFixtureLibrary = nullptr; }
    // The manufacturer is always "Test"; the mode stays empty for types such as the dimmer.
    kbLibFixture* Find(const wxString& name, const wxString& mode = wxString())
    {
        return m_Library.FindFixture("Test", name, mode);
    }

    testing_support::ScriptedMessageSink m_Sink;
    tsFixtureLibrary m_Library;
};

/// The test library and the fake show with its sACN universe 1.
class FixtureShowTest : public ::testing::Test
{
protected:
    /// A fixture of the test library, patched as given and added to the show.
    tsFixture& Make(const wxString& type, const wxString& mode = wxString(),
                    const wxString& patch = "s1.1")
    {
        auto* f = new tsFixture;
        f->SetLibraryFixture(m_Library.Find(type, mode));
        // An EXPECT rather than an ASSERT, because gtest's ASSERT returns without a value and this
        // method must return a fixture.
        EXPECT_TRUE(f->GetPatch().SetPatchTexts(patch, nullptr));
        f->UpdatePatch();
        // From here on the fixture belongs to the show's pool, which the context empties at the
        // end of the test.
        m_Context.m_Pool.Add(f);
        return *f;
    }

    /// The show's fixtures in pool order.
    std::vector<tsFixture*> Fixtures()
    {
        std::vector<tsFixture*> out;
        for (kbObjectWithProperties* o : m_Context.m_Pool.GetObjects())
        {
            // Pool objects of other classes are passed over.
            if (auto* f = dynamic_cast<tsFixture*>(o))
            {
                out.push_back(f);
            }
        }
        return out;
    }

    // The order of these members matters: the context goes before the library does, so fixtures
    // are deleted while their library types still exist. The universe reference comes last because
    // it is made through the context.
    TestLibrary m_Library;
    FakeContext m_Context;
    FakeUniverse& m_Universe = m_Context.Universe(0, 1);
};
} // namespace fixture_fakes
