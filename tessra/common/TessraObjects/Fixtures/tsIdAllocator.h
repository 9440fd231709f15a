#pragma once
// Numbers objects that join a show (imports, section import) so that no two objects of one
// kind share an ID: scenes, tools, groups, the web remote and RDM matching address fixtures by
// ID, so a second fixture with ID 2 would be driven with the first. An incoming object keeps
// the ID its file gives when that is free; one whose ID is taken (by the show or by an object
// of the same run) gets the next free one above every ID in use or asked for. One allocator
// serves one run. User-interface thread (the pool's); the allocator itself touches no object.
#include <cstdint>
#include <unordered_map>
#include <vector>

class kbPool;

class tsIdAllocator
{
public:
    /// An allocator holding the IDs of the pool's fixtures (exactly that class), or groups.
    static tsIdAllocator ForFixtures(const kbPool* pool);
    static tsIdAllocator ForGroups(const kbPool* pool);
    /// The fixture IDs that more than one fixture of the pool holds, ascending.
    static std::vector<unsigned> DuplicateFixtureIds(const kbPool* pool);

    /// IDs run from 1 to maxId.
    explicit tsIdAllocator(unsigned maxId);

    /// An ID an object of the show holds.
    void Take(unsigned id);
    /// An ID a later incoming object asks for: renumbered objects go above it, so the file's
    /// own free IDs stay as they are.
    void Reserve(long wanted);

    /// The ID of a new object that asks for wanted (out of range: just numbered, not counted
    /// as renumbered).
    unsigned Assign(long wanted);
    /// The ID of an object of the show taken over by the run (it holds own): wanted when no
    /// other object holds it, else own.
    unsigned Keep(unsigned own, long wanted);

    /// How many objects got another ID than the one they asked for.
    int Renumbered() const { return m_Renumbered; }
    /// True when the last Assign gave another ID than the one asked for.
    bool LastRenumbered() const { return m_LastRenumbered; }

private:
    bool InRange(long id) const { return id >= 1 && id <= static_cast<long>(m_MaxId); }
    bool Held(unsigned id) const;
    unsigned NextFree();

    unsigned m_MaxId;
    std::unordered_map<unsigned, int> m_Held; // ID -> objects holding it
    unsigned m_Highest = 0;                   // above every ID held or reserved
    unsigned m_FreeFrom = 1;                  // every ID below this one is held
    int m_Renumbered = 0;
    bool m_LastRenumbered = false;
};
