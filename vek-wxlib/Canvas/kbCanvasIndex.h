#pragma once
// Where a canvas's objects lie: buckets of a uniform grid over the canvas, each holding the
// objects whose box (with a margin) meets its square, so that the objects meeting a rectangle
// are found among those of the buckets it covers, not among all the canvas holds. Objects too
// big for a few buckets, placed beyond reach or drawing objects (their hit tests reach beyond
// their boxes) sit in a list of their own that every question gets. Answers come in the order
// of the canvas's list (each object keeps the place it was added at): Query names a superset
// of the objects whose box meets the rectangle, for the asker to test; QueryMeeting tests the
// boxes it keeps itself. Kept as objects are added, taken out, moved or resized
// (kbCanvasObjectWithProperties::GeometryChanged); the entries an object left behind in other
// buckets are skipped until they outnumber the live ones and all is filed anew.
// User-interface thread only; owned by its canvas.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <wx/gdicmn.h>

#include "Object/kbObjectWithPropertiesPool.h"

class kbCanvasObjectWithProperties;
class wxObject;

class kbCanvasIndex
{
public:
    /// Side of a bucket in canvas units.
    static constexpr double kCell = 256.0;
    /// An object that would span more buckets than this along an axis goes to the wide list.
    static constexpr int kMaxSpan = 16;

    /// Forgets everything: the next question builds the index from the canvas's list.
    void Reset();
    bool IsBuilt() const { return m_Built; }
    /// Every canvas object of list, in its order.
    void Build(const kbObjectWithPropertiesPool& list);
    /// Built and empty: the objects follow by Append.
    void Start();
    /// After the last object (nothing while not built). False when it is held already.
    bool Append(kbCanvasObjectWithProperties& object);
    /// Takes the object out, by address only (it may be half destroyed).
    void Remove(const wxObject* object);
    /// The object's box changed: it is filed again where it lies now.
    void Moved(kbCanvasObjectWithProperties& object);
    /// Appends to out the objects that may meet rect (as IntersectsRect reads it), in the
    /// canvas's order, each once.
    void Query(const wxRect& rect, std::vector<kbCanvasObjectWithProperties*>& out);
    /// Appends the objects whose box meets rect (IntersectsRect, touching, of the boxes as
    /// last filed: the objects are not asked), the drawing objects to drawObjects, in order.
    void QueryMeeting(const wxRect& rect, kbObjectWithPropertiesPool& objects,
                      kbObjectWithPropertiesPool& drawObjects);
    /// Moves with every change of what the index holds or where an object lies.
    std::uint64_t GetVersion() const { return m_Version; }
    /// How many objects the index holds.
    std::size_t Size() const { return m_Numbers.size(); }

private:
    struct Span
    {
        std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool wide = false;
        bool operator==(const Span&) const = default;
        bool Holds(std::int64_t cx, std::int64_t cy) const
        {
            return !wide && cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1;
        }
    };
    // One object as filed; an object's place in the list is its entry's number, and a
    // removed object leaves a dead entry until the numbers are made anew.
    struct Entry
    {
        kbCanvasObjectWithProperties* object = nullptr;
        Span span;
        // The inner box, as IntersectsRect reads it.
        double left = 0, top = 0, right = 0, bottom = 0;
        bool draw = false;
        bool alive = false;
    };
    static Entry Describe(kbCanvasObjectWithProperties& object);
    /// The numbers of the entries filed in the buckets rect covers (and the wide ones), in
    /// order, each once.
    void Numbers(const wxRect& rect, std::vector<std::uint32_t>& found) const;
    using Slot = std::uint32_t; // an entry's number
    static std::int64_t Key(std::int64_t cx, std::int64_t cy)
    {
        return (cx << 32) ^ (cy & 0xFFFFFFFF);
    }
    static std::size_t Buckets(const Span& span);
    void File(Slot slot);
    /// Appends the live slots of slots that stand for their object as it is filed now: in
    /// that bucket, or (wide) in the wide list.
    void Gather(const std::vector<Slot>& slots, bool wide, std::int64_t cx, std::int64_t cy,
                std::vector<Slot>& out) const;
    /// Files every live entry again, numbered anew in their order, once the stale slots and
    /// dead entries outnumber the live ones.
    void Compact();

    std::vector<Entry> m_Entries;
    std::unordered_map<const wxObject*, Slot> m_Numbers;
    std::unordered_map<std::int64_t, std::vector<Slot>> m_Cells;
    std::vector<Slot> m_Wide;
    std::uint64_t m_Version = 0;
    std::size_t m_Stale = 0;
    bool m_Built = false;
};
