/*
 * Files canvas objects by their boxes into square buckets and answers which of them may meet a
 * rectangle. Describe turns an object into an entry, File puts the entry's number into its buckets
 * or the wide list, and Numbers collects candidates that Query and QueryMeeting turn back into
 * pointers. Moving or removing an object leaves its old numbers in the buckets; Gather skips them
 * by checking the entry's present state, and Compact clears them out later. Nothing can be
 * appended before Start or Build has marked the index as built.
 */
#include "Canvas/kbCanvasIndex.h"

#include <algorithm>
#include <cmath>

#include "Canvas/kbCanvasObjectWithProperties.h"

namespace
{
// Beyond this a coordinate is filed wide: bucket numbers stay far inside 32 bits.
constexpr double kReach = 1e9;

std::int64_t CellOf(double v)
{
    // Floor, not truncation, so buckets stay equally wide across zero: -1 goes to bucket -1, while
    // a plain cast would put -255 to 255 all in bucket 0.
    return static_cast<std::int64_t>(std::floor(v / kbCanvasIndex::kCell));
}
} // namespace

void kbCanvasIndex::Reset()
{
    m_Entries.clear();
    m_Numbers.clear();
    m_Cells.clear();
    m_Wide.clear();
    m_Stale = 0;
    m_Built = false;
    // The version counts on through a reset, so whoever remembered an earlier one sees that the
    // contents changed.
    ++m_Version;
}

kbCanvasIndex::Entry kbCanvasIndex::Describe(kbCanvasObjectWithProperties& object)
{
    Entry entry;
    entry.object = &object;
    entry.alive = true;
    entry.draw = object.IsDrawObject();
    const wxRealPoint inner = object.GetInnerSize();
    const double cx = object.GetX();
    const double cy = object.GetY();
    entry.left = cx - inner.x / 2;
    entry.right = cx + inner.x / 2;
    entry.top = cy - inner.y / 2;
    entry.bottom = cy + inner.y / 2;
    Span& span = entry.span;
    // Drawing objects hit-test shapes of their own.
    if (entry.draw)
    {
        // The box stored above still counts for a wide entry, as QueryMeeting tests it.
        span.wide = true;
        return entry;
    }
    // IntersectsRect truncates the box's corner to whole units and makes an empty box one unit
    // wide: a margin of two units holds whatever it tests.
    const double left = entry.left - 2;
    const double right = entry.right + 2;
    const double top = entry.top - 2;
    const double bottom = entry.bottom + 2;
    // The comparisons are negated so that a NaN coordinate fails them and goes to the wide list;
    // converting it to a bucket number would be undefined.
    if (!(inner.x >= 0 && inner.y >= 0) || !(std::fabs(left) < kReach) ||
        !(std::fabs(right) < kReach) || !(std::fabs(top) < kReach) || !(std::fabs(bottom) < kReach))
    {
        span.wide = true;
        return entry;
    }
    span.x0 = CellOf(left);
    span.x1 = CellOf(right);
    span.y0 = CellOf(top);
    span.y1 = CellOf(bottom);
    // Buckets 0 to 15 along an axis are still filed one by one; 0 to 16 makes the object wide.
    span.wide = span.x1 - span.x0 >= kMaxSpan || span.y1 - span.y0 >= kMaxSpan;
    return entry;
}

std::size_t kbCanvasIndex::Buckets(const Span& span)
{
    return span.wide ? 1
                     : static_cast<std::size_t>((span.x1 - span.x0 + 1) * (span.y1 - span.y0 + 1));
}

void kbCanvasIndex::File(Slot slot)
{
    const Span& span = m_Entries[slot].span;
    if (span.wide)
    {
        m_Wide.push_back(slot);
        return;
    }
    for (std::int64_t x = span.x0; x <= span.x1; ++x)
    {
        for (std::int64_t y = span.y0; y <= span.y1; ++y)
        {
            m_Cells[Key(x, y)].push_back(slot);
        }
    }
}

void kbCanvasIndex::Start()
{
    Reset();
    m_Built = true;
}

void kbCanvasIndex::Build(const kbObjectWithPropertiesPool& list)
{
    Start();
    m_Entries.reserve(list.size());
    m_Numbers.reserve(list.size());
    for (kbObjectWithProperties* o : list)
    {
        // The cast drops list members that are not canvas objects.
        if (auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o))
        {
            Append(*c);
        }
    }
}

bool kbCanvasIndex::Append(kbCanvasObjectWithProperties& object)
{
    if (!m_Built)
    {
        return false;
    }
    const auto number = static_cast<Slot>(m_Entries.size());
    // The number is claimed before the entry is pushed, so a duplicate leaves both containers
    // untouched and numbers keep matching positions in m_Entries.
    if (!m_Numbers.try_emplace(&object, number).second)
    {
        return false;
    }
    m_Entries.push_back(Describe(object));
    File(number);
    ++m_Version;
    return true;
}

void kbCanvasIndex::Remove(const wxObject* object)
{
    const auto it = m_Numbers.find(object);
    if (it == m_Numbers.end())
    {
        return;
    }
    Entry& entry = m_Entries[it->second];
    m_Stale += Buckets(entry.span);
    entry.alive = false;
    entry.object = nullptr;
    m_Numbers.erase(it);
    ++m_Version;
    // Must follow the erase: Compact takes the dead entries to be the difference in size between
    // m_Entries and m_Numbers.
    Compact();
}

void kbCanvasIndex::Moved(kbCanvasObjectWithProperties& object)
{
    const auto it = m_Numbers.find(&object);
    if (it == m_Numbers.end())
    {
        return;
    }
    ++m_Version;
    Entry& entry = m_Entries[it->second];
    const Span old = entry.span;
    // The entry is overwritten in place, so the object keeps its number and thus its place in the
    // order.
    entry = Describe(object);
    // With the same buckets the filed numbers still hold, and the new box is already in the entry.
    if (entry.span == old)
    {
        return;
    }
    m_Stale += Buckets(old);
    // A bucket shared by the old and new spans now holds the number twice; Numbers drops the
    // repeat.
    File(it->second);
    Compact();
}

void kbCanvasIndex::Compact()
{
    const std::size_t dead = m_Entries.size() - m_Numbers.size();
    // The constant spares small canvases constant refiling: with 500 live objects it happens only
    // once the leftovers exceed 1524.
    if (m_Stale + dead <= m_Numbers.size() + 1024)
    {
        return;
    }
    std::vector<Entry> entries;
    entries.reserve(m_Numbers.size());
    for (const Entry& entry : m_Entries)
    {
        if (entry.alive)
        {
            // Entries are copied in their old order, so the new numbers still sort as the list
            // does.
            m_Numbers[entry.object] = static_cast<Slot>(entries.size());
            entries.push_back(entry);
        }
    }
    m_Entries.swap(entries);
    m_Cells.clear();
    m_Wide.clear();
    for (std::size_t k = 0; k < m_Entries.size(); ++k)
    {
        File(static_cast<Slot>(k));
    }
    m_Stale = 0;
}

void kbCanvasIndex::Gather(const std::vector<Slot>& slots, bool wide, std::int64_t cx,
                           std::int64_t cy, std::vector<Slot>& out) const
{
    for (const Slot slot : slots)
    {
        const Entry& entry = m_Entries[slot];
        if (entry.alive && (wide ? entry.span.wide : entry.span.Holds(cx, cy)))
        {
            out.push_back(slot);
        }
    }
}

void kbCanvasIndex::Numbers(const wxRect& rect, std::vector<Slot>& found) const
{
    // The band as IntersectsRect reads the rectangle (a negative size mirrors it).
    std::int64_t x0 = rect.x;
    // Widened before adding, so a rectangle near the int limit cannot overflow. x 10 with width -5
    // gives 4, swapped below to the band 4 to 10.
    std::int64_t x1 = static_cast<std::int64_t>(rect.x) + rect.width - 1;
    std::int64_t y0 = rect.y;
    std::int64_t y1 = static_cast<std::int64_t>(rect.y) + rect.height - 1;
    if (x1 < x0)
    {
        std::swap(x0, x1);
    }
    if (y1 < y0)
    {
        std::swap(y0, y1);
    }
    const std::int64_t cx0 = CellOf(static_cast<double>(x0) - 1);
    const std::int64_t cx1 = CellOf(static_cast<double>(x1) + 1);
    const std::int64_t cy0 = CellOf(static_cast<double>(y0) - 1);
    const std::int64_t cy1 = CellOf(static_cast<double>(y1) + 1);
    Gather(m_Wide, true, 0, 0, found);
    const double covered = static_cast<double>(cx1 - cx0 + 1) * static_cast<double>(cy1 - cy0 + 1);
    // A rectangle over 100 by 100 buckets with 300 filled walks those 300 instead of making 10000
    // lookups.
    if (covered > static_cast<double>(m_Cells.size()))
    {
        // Zoomed far out: fewer buckets are filled than the rectangle covers.
        for (const auto& [key, slots] : m_Cells)
        {
            const std::int64_t cx = key >> 32;
            // The low word goes through a signed 32-bit type to win back a negative row:
            // 0xFFFFFFFE becomes -2.
            const std::int64_t cy = static_cast<std::int32_t>(key & 0xFFFFFFFF);
            if (cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1)
            {
                Gather(slots, false, cx, cy, found);
            }
        }
    }
    else
    {
        for (std::int64_t cx = cx0; cx <= cx1; ++cx)
        {
            for (std::int64_t cy = cy0; cy <= cy1; ++cy)
            {
                const auto it = m_Cells.find(Key(cx, cy));
                if (it != m_Cells.end())
                {
                    Gather(it->second, false, cx, cy, found);
                }
            }
        }
    }
    // Numbers follow the list's order; an object filed in several buckets comes once.
    if (!std::is_sorted(found.begin(), found.end()))
    {
        std::sort(found.begin(), found.end());
    }
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

void kbCanvasIndex::Query(const wxRect& rect, std::vector<kbCanvasObjectWithProperties*>& out)
{
    std::vector<Slot> found;
    Numbers(rect, found);
    out.reserve(out.size() + found.size());
    for (const Slot slot : found)
    {
        // Never null, since Gather lets only live entries through.
        out.push_back(m_Entries[slot].object);
    }
}

void kbCanvasIndex::QueryMeeting(const wxRect& rect, kbObjectWithPropertiesPool& objects,
                                 kbObjectWithPropertiesPool& drawObjects)
{
    std::vector<Slot> found;
    Numbers(rect, found);
    for (const Slot slot : found)
    {
        const Entry& e = m_Entries[slot];
        if (kbCanvasObjectWithProperties::BoxMeetsRect(e.left, e.top, e.right, e.bottom, rect,
                                                       true))
        {
            (e.draw ? drawObjects : objects).push_back(e.object);
        }
    }
}
