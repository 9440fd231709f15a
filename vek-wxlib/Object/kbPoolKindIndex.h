#pragma once
// The objects of a pool by their kind, the "GenericDescription" text that the filters and the
// single-kind lists pick them by: what the filter "GenericDescription==Universe" gives, without
// reading the text of every object of the pool at each look. It follows the pool through its
// versions (kbPool::GetVersion), as kbPoolTypeIndex does: objects only appended since the last
// look are read alone, any other change has the pool read again at the next look. The pool's
// own index (kbPool::GetObjectsOfKind) is also told of each object as it is appended, so a
// bulk import's end finds its objects read already. An object's kind is read once, when the
// index first sees it, and the objects listed for a kind are read again as that kind is asked
// for: one whose kind was changed in place has the pool read afresh. Kinds are given as objects
// are made (no user value), so an object given a new kind while pooled shows under it only
// from the pool's next change other than an append, as the lists kept from the pool's notices
// show it.
// User-interface thread only, as the pool.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbPoolFollower.h"

class kbPoolKindIndex
{
public:
    explicit kbPoolKindIndex(const kbPool* pool = nullptr);
    ~kbPoolKindIndex();
    kbPoolKindIndex(const kbPoolKindIndex&) = delete;
    kbPoolKindIndex& operator=(const kbPoolKindIndex&) = delete;

    void SetPool(const kbPool* pool);

    /// The pool's objects of kind, in the pool's order (one the pool lists twice is here
    /// twice); empty without a pool. Valid until the next look or change of the pool. Meant
    /// for kinds of few objects: the listed ones are read again.
    const kbObjectWithPropertiesPool& Get(const wxString& kind);
    /// Brings the index in step with the pool.
    void Update();
    /// Reads the objects appended since the last look, when that is all the pool did since;
    /// otherwise leaves the index for the next look to read the pool again.
    void FollowAppend();

    /// The kind as the filters read it: the display text of "GenericDescription".
    static wxString KindOf(kbObjectWithProperties* object);
    static const wxString& KindName();

    /// How often the whole pool was read, and how many objects were read in all: a test sees
    /// that unchanged pools and additions at the end are not read again.
    std::uint64_t Rebuilds() const { return m_Follow.Rebuilds(); }
    std::uint64_t ObjectsRead() const { return m_Read; }

private:
    struct Kind
    {
        wxString text;
        kbObjectWithPropertiesPool objects;
    };

    void Take(kbObjectWithProperties* object);

    const kbPool* m_Pool;
    std::vector<std::unique_ptr<Kind>> m_Kinds;
    std::unordered_map<wxString, std::size_t> m_Slots;
    /// The kind of the last object read: objects come in runs of one kind.
    std::size_t m_Last = 0;
    kbPoolFollower m_Follow;
    std::uint64_t m_Read = 0;
};
