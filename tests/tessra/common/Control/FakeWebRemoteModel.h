/*
 * Replaces the show behind the tsWebRemoteModel interface with plain containers that a test fills
 * directly. Code under test looks up fixtures and tools through the interface and acts on them;
 * each action only appends a line of text, which the test then compares. All fixtures and tools
 * refer to the model's one journal, so the lines also prove the order of calls across objects.
 * Lookups hand out plain pointers that the model keeps owning.
 */
#pragma once
// A small show for the web remote tests: fixtures, groups, tools and listed objects in pool
// order; every action and log line is written to one journal.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Control/tsWebRemoteModel.h"

namespace webremote_test
{
using Journal = std::vector<std::string>;

class FakeFixture : public tsWebRemoteFixture
{
public:
    // Keeps a reference to the journal, which must therefore outlive the fixture.
    FakeFixture(Journal& journal, unsigned id, std::string name, std::string note = {},
                std::vector<std::string> macros = {})
        : m_Journal(journal), id(id), name(std::move(name)), note(std::move(note)),
          macros(std::move(macros))
    {
    }
    void AddLogMessage(const std::string& text) override { Put("log " + text); }
    std::vector<std::string> GetMacroNames() const override { return macros; }
    std::string GetNote() const override { return note; }
    // The journal line is only "changed", without the text; a test reads the new note through
    // GetNote or the field.
    void SetNote(const std::string& text) override
    {
        note = text;
        Put("changed");
    }
    // The macro name is not checked against the fixture's list. For fixture 7, macro "Home", delay
    // 500 and layer 1 the line is "7: RunMacro Home 500 1".
    void RunMacro(const std::string& macro, int delayMs, int layer) override
    {
        Put("RunMacro " + macro + " " + std::to_string(delayMs) + " " + std::to_string(layer));
    }
    void StartTest(int index, int speed, bool inverted) override
    {
        // The flag is written as a number, so an inverted test ends in 1 and a normal one in 0.
        Put("StartTest " + std::to_string(index) + " " + std::to_string(speed) + " " +
            std::to_string(inverted));
    }
    void StopTest() override { Put("StopTest"); }
    void TogglePause() override { Put("TogglePause"); }
    void ApplyLayerAction(int action, int parameter, int mask, int fade) override
    {
        Put("ApplyLayerAction " + std::to_string(action) + " " + std::to_string(parameter) + " " +
            std::to_string(mask) + " " + std::to_string(fade));
    }
    void LockAtCurrentValues() override { Put("Lock"); }
    void UpdateStatus() override { Put("UpdateStatus"); }

    // Puts the fixture's id before each line, as in "7: StopTest", so a test can tell which
    // fixture was addressed.
    void Put(const std::string& what) { m_Journal.push_back(std::to_string(id) + ": " + what); }

    Journal& m_Journal;
    unsigned id;
    std::string name;
    std::string note;
    std::vector<std::string> macros;
};

// Its lines begin with the word tool, as in "tool 3: Execute", because a tool and a fixture may
// share an id. Execute does not look at the included flag; respecting it is up to the caller.
class FakeTool : public tsWebRemoteTool
{
public:
    FakeTool(Journal& journal, unsigned id, bool included)
        : m_Journal(journal), id(id), included(included)
    {
    }
    void AddLogMessage(const std::string& text) override
    {
        m_Journal.push_back("tool " + std::to_string(id) + ": log " + text);
    }
    bool IsIncludedInWebView() const override { return included; }
    void Execute() override { m_Journal.push_back("tool " + std::to_string(id) + ": Execute"); }

    Journal& m_Journal;
    unsigned id;
    bool included;
};

// The ids need not belong to existing fixtures, which lets a test set up a group with missing
// members.
struct FakeGroup
{
    unsigned id;
    std::vector<unsigned> fixtureIds;
};

class FakeWebRemoteModel : public tsWebRemoteModel
{
public:
    // The returned reference stays valid when more fixtures are added, since the list holds
    // pointers and the objects do not move. Ids are not checked for duplicates; FindFixture
    // returns the first match.
    FakeFixture& AddFixture(unsigned id, std::string name, std::string note = {},
                            std::vector<std::string> macros = {})
    {
        fixtures.push_back(std::make_unique<FakeFixture>(journal, id, std::move(name),
                                                         std::move(note), std::move(macros)));
        return *fixtures.back();
    }
    FakeTool& AddTool(unsigned id, bool included)
    {
        tools.push_back(std::make_unique<FakeTool>(journal, id, included));
        return *tools.back();
    }

    std::vector<tsWebRemoteListedObject> FilterObjects(tsWebRemoteKind kind,
                                                       const std::string& filter) override
    {
        // The filter is recorded but not applied: the list always holds every object of the kind,
        // in the order added.
        filters.push_back(filter);
        std::vector<tsWebRemoteListedObject> out;
        switch (kind)
        {
        case tsWebRemoteKind::Fixture:
            for (const auto& f : fixtures)
            {
                out.push_back({"Fixture", std::to_string(f->id), f->name, f->note, 0, false});
            }
            break;
        case tsWebRemoteKind::Group:
            for (const auto& g : groups)
            {
                out.push_back(
                    {"Group", std::to_string(g.id), "Group " + std::to_string(g.id), {}, 0, false});
            }
            break;
        case tsWebRemoteKind::Tool:
            for (const auto& t : tools)
            {
                // Tools left out of the web view are listed too, with the last field false, so the
                // caller has to sort them out.
                out.push_back({"Tool",
                               std::to_string(t->id),
                               "Tool " + std::to_string(t->id),
                               {},
                               0,
                               t->included});
            }
            break;
        case tsWebRemoteKind::Universe:
            out = universes;
            break;
        case tsWebRemoteKind::NetworkItem:
            out = networkItems;
            break;
        }
        return out;
    }
    tsWebRemoteFixture* FindFixture(unsigned id) override
    {
        for (const auto& f : fixtures)
        {
            if (f->id == id)
            {
                return f.get();
            }
        }
        return nullptr;
    }
    // Walks the fixtures and not the ids, so the result is in show order: ids 5, 2, 5 give
    // fixtures 2 and 5 if they were added in that order. Repeated ids count once and unknown ones
    // are skipped.
    std::vector<tsWebRemoteFixture*> FixturesWithIds(const std::vector<unsigned>& ids) override
    {
        std::vector<tsWebRemoteFixture*> out;
        for (const auto& f : fixtures)
        {
            if (std::find(ids.begin(), ids.end(), f->id) != ids.end())
            {
                out.push_back(f.get());
            }
        }
        return out;
    }
    // No value means that the group does not exist; an existing group without fixtures gives an
    // empty list instead.
    std::optional<std::vector<unsigned>> FindGroupFixtureIds(unsigned id) override
    {
        for (const auto& g : groups)
        {
            if (g.id == id)
            {
                return g.fixtureIds;
            }
        }
        return std::nullopt;
    }
    tsWebRemoteTool* FindTool(unsigned id) override
    {
        for (const auto& t : tools)
        {
            if (t->id == id)
            {
                return t.get();
            }
        }
        return nullptr;
    }
    std::vector<std::string> GetTestNames() override { return testNames; }

    // Declared before the fixtures and tools that refer to it, so it is destroyed after them.
    Journal journal;
    std::vector<std::unique_ptr<FakeFixture>> fixtures;
    std::vector<std::unique_ptr<FakeTool>> tools;
    std::vector<FakeGroup> groups;
    std::vector<tsWebRemoteListedObject> universes;
    std::vector<tsWebRemoteListedObject> networkItems;
    std::vector<std::string> testNames;
    // One entry per FilterObjects call, in call order, with empty filters included.
    std::vector<std::string> filters;
};
} // namespace webremote_test
