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
    return static_cast<std::int64_t>(std::floor(v / kbCanvasIndex::kCell));
}
} // namespace

void kbCanvasIndex::Reset()
{
    m_Entries.clear();
    m_Cells.clear();
    m_Wide.clear();
    m_Stale = 0;
    m_Built = false;
    ++m_Version;
}

kbCanvasIndex::Span kbCanvasIndex::SpanOf(kbCanvasObjectWithProperties& object)
{
    Span span;
    // Drawing objects hit-test shapes of their own.
    if (object.IsDrawObject())
    {
        span.wide = true;
        return span;
    }
    const wxRealPoint inner = object.GetInnerSize();
    const double cx = object.GetX();
    const double cy = object.GetY();
    // IntersectsRect truncates the box's corner to whole units and makes an empty box one unit
    // wide: a margin of two units holds whatever it tests.
    const double left = cx - inner.x / 2 - 2;
    const double right = cx + inner.x / 2 + 2;
    const double top = cy - inner.y / 2 - 2;
    const double bottom = cy + inner.y / 2 + 2;
    if (!(inner.x >= 0 && inner.y >= 0) || !(std::fabs(left) < kReach) ||
        !(std::fabs(right) < kReach) || !(std::fabs(top) < kReach) ||
        !(std::fabs(bottom) < kReach))
    {
        span.wide = true;
        return span;
    }
    span.x0 = CellOf(left);
    span.x1 = CellOf(right);
    span.y0 = CellOf(top);
    span.y1 = CellOf(bottom);
    span.wide = span.x1 - span.x0 >= kMaxSpan || span.y1 - span.y0 >= kMaxSpan;
    return span;
}

void kbCanvasIndex::File(const Entry& entry)
{
    const Slot slot{entry.order, entry.object};
    if (entry.span.wide)
    {
        m_Wide.push_back(slot);
        return;
    }
    for (std::int64_t x = entry.span.x0; x <= entry.span.x1; ++x)
    {
        for (std::int64_t y = entry.span.y0; y <= entry.span.y1; ++y)
        {
            m_Cells[Key(x, y)].push_back(slot);
        }
    }
}

void kbCanvasIndex::Build(const kbObjectWithPropertiesPool& list)
{
    Reset();
    m_Entries.reserve(list.size());
    for (kbObjectWithProperties* o : list)
    {
        if (auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o))
        {
            const auto [it, added] = m_Entries.try_emplace(c, Entry{m_NextOrder, c, SpanOf(*c)});
            if (added)
            {
                ++m_NextOrder;
                File(it->second);
            }
        }
    }
    m_Built = true;
}

void kbCanvasIndex::Append(kbCanvasObjectWithProperties& object)
{
    if (!m_Built)
    {
        return;
    }
    const auto [it, added] =
        m_Entries.try_emplace(&object, Entry{m_NextOrder, &object, SpanOf(object)});
    if (added)
    {
        ++m_NextOrder;
        File(it->second);
        ++m_Version;
    }
}

void kbCanvasIndex::Remove(const wxObject* object)
{
    const auto it = m_Entries.find(object);
    if (it == m_Entries.end())
    {
        return;
    }
    const Span& span = it->second.span;
    m_Stale += span.wide ? 1 : static_cast<std::size_t>((span.x1 - span.x0 + 1) * (span.y1 - span.y0 + 1));
    m_Entries.erase(it);
    ++m_Version;
    Compact();
}

void kbCanvasIndex::Moved(kbCanvasObjectWithProperties& object)
{
    const auto it = m_Entries.find(&object);
    if (it == m_Entries.end())
    {
        return;
    }
    ++m_Version;
    Entry& entry = it->second;
    const Span span = SpanOf(object);
    if (span == entry.span)
    {
        return;
    }
    const Span& old = entry.span;
    m_Stale += old.wide ? 1 : static_cast<std::size_t>((old.x1 - old.x0 + 1) * (old.y1 - old.y0 + 1));
    entry.span = span;
    File(entry);
    Compact();
}

void kbCanvasIndex::Compact()
{
    if (m_Stale <= m_Entries.size() + 1024)
    {
        return;
    }
    std::vector<const Entry*> entries;
    entries.reserve(m_Entries.size());
    for (const auto& [key, entry] : m_Entries)
    {
        entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return a->order < b->order; });
    m_Cells.clear();
    m_Wide.clear();
    for (const Entry* entry : entries)
    {
        File(*entry);
    }
    m_Stale = 0;
}

bool kbCanvasIndex::IsCurrent(const Slot& slot, bool wide, std::int64_t cx, std::int64_t cy) const
{
    const auto it = m_Entries.find(slot.object);
    if (it == m_Entries.end() || it->second.order != slot.order)
    {
        return false;
    }
    return wide ? it->second.span.wide : it->second.span.Holds(cx, cy);
}

void kbCanvasIndex::Gather(const std::vector<Slot>& slots, bool wide, std::int64_t cx,
                           std::int64_t cy, std::vector<Slot>& out) const
{
    for (const Slot& slot : slots)
    {
        if (IsCurrent(slot, wide, cx, cy))
        {
            out.push_back(slot);
        }
    }
}

void kbCanvasIndex::Query(const wxRect& rect, std::vector<kbCanvasObjectWithProperties*>& out)
{
    // The band as IntersectsRect reads the rectangle (a negative size mirrors it).
    std::int64_t x0 = rect.x;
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
    std::vector<Slot> found;
    Gather(m_Wide, true, 0, 0, found);
    const double covered = static_cast<double>(cx1 - cx0 + 1) * static_cast<double>(cy1 - cy0 + 1);
    if (covered > static_cast<double>(m_Cells.size()))
    {
        // Zoomed far out: fewer buckets are filled than the rectangle covers.
        for (const auto& [key, slots] : m_Cells)
        {
            if (slots.empty())
            {
                continue;
            }
            // Any slot tells the bucket it is in by the key it was filed under.
            const std::int64_t cx = key >> 32;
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
    const auto byOrder = [](const Slot& a, const Slot& b) { return a.order < b.order; };
    if (!std::is_sorted(found.begin(), found.end(), byOrder))
    {
        std::sort(found.begin(), found.end(), byOrder);
    }
    std::uint64_t last = ~std::uint64_t{0};
    out.reserve(out.size() + found.size());
    for (const Slot& slot : found)
    {
        if (slot.order != last)
        {
            out.push_back(slot.object);
            last = slot.order;
        }
    }
}
