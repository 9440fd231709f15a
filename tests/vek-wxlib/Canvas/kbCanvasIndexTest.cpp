#include "Canvas/kbCanvasIndex.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasTestKit.h"

namespace
{
// The list's objects that meet rect, in its order, found by the index and by a walk.
std::vector<kbCanvasObjectWithProperties*> Walked(const std::vector<TestCanvasObject*>& list,
                                                  const wxRect& rect)
{
    std::vector<kbCanvasObjectWithProperties*> found;
    for (TestCanvasObject* o : list)
    {
        if (o->IntersectsRect(rect, true))
        {
            found.push_back(o);
        }
    }
    return found;
}

std::vector<kbCanvasObjectWithProperties*> Indexed(kbCanvasIndex& index, const wxRect& rect)
{
    std::vector<kbCanvasObjectWithProperties*> candidates;
    index.Query(rect, candidates);
    std::vector<kbCanvasObjectWithProperties*> found;
    for (kbCanvasObjectWithProperties* c : candidates)
    {
        EXPECT_EQ(1, std::count(candidates.begin(), candidates.end(), c)) << "named twice";
        if (c->IntersectsRect(rect, true))
        {
            found.push_back(c);
        }
    }
    // The boxes it keeps give the same answer without asking the objects.
    kbObjectWithPropertiesPool meeting;
    kbObjectWithPropertiesPool drawObjects;
    index.QueryMeeting(rect, meeting, drawObjects);
    EXPECT_TRUE(drawObjects.empty());
    EXPECT_TRUE(kbObjectWithPropertiesPool(found.begin(), found.end()) == meeting)
        << "the kept boxes answer otherwise";
    return found;
}

// Moves, resizes, removals and additions at random, on both sides of the origin, across
// bucket edges, far out and over many buckets: after each, rectangles of every size (mirrored
// ones too) and points find through the index what a walk of the list finds, in its order.
TEST(CanvasIndex, FindsWhatAWalkFindsThroughEveryChange)
{
    std::mt19937 random(7);
    const auto uniform = [&](double a, double b)
    { return std::uniform_real_distribution<double>(a, b)(random); };
    const auto pick = [&](std::size_t n)
    { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::unique_ptr<TestCanvasObject>> owned;
    std::vector<TestCanvasObject*> list;
    for (int k = 0; k < 300; ++k)
    {
        owned.push_back(
            std::make_unique<TestCanvasObject>(uniform(-2000, 2000), uniform(-2000, 2000)));
        list.push_back(owned.back().get());
    }
    kbCanvasIndex index;
    kbObjectWithPropertiesPool pool(list.begin(), list.end());
    index.Build(pool);
    std::uint64_t version = index.GetVersion();
    for (int step = 0; step < 3000; ++step)
    {
        SCOPED_TRACE(step);
        const int kind = static_cast<int>(pick(10));
        TestCanvasObject* o = list[pick(list.size())];
        if (kind < 4)
        {
            // Mostly near, now and then far out.
            const double reach = pick(20) == 0 ? 5e8 : 3000;
            o->SetPosition(static_cast<float>(uniform(-reach, reach)),
                           static_cast<float>(uniform(-reach, reach)), false);
            index.Moved(*o);
        }
        else if (kind < 5)
        {
            // Now and then wider than the index files in buckets.
            const float side = pick(8) == 0 ? 9000.0F : static_cast<float>(uniform(1, 600));
            o->SetWidthHeight(side, static_cast<float>(uniform(1, 300)));
            index.Moved(*o);
        }
        else if (kind < 6)
        {
            o->MoveBy(uniform(-3, 3), uniform(-3, 3)); // within its bucket, mostly
            index.Moved(*o);
        }
        else if (kind < 7 && list.size() > 50)
        {
            // Out, and now and then back at the end of the list.
            index.Remove(o);
            std::erase(list, o);
            if (pick(2) == 0)
            {
                list.push_back(o);
                index.Append(*o);
            }
        }
        else if (kind < 8)
        {
            owned.push_back(
                std::make_unique<TestCanvasObject>(uniform(-2000, 2000), uniform(-2000, 2000)));
            list.push_back(owned.back().get());
            index.Append(*owned.back());
        }
        else
        {
            continue; // a step without a change: the version stands
        }
        EXPECT_NE(version, index.GetVersion()) << "a change the version did not tell";
        version = index.GetVersion();
        EXPECT_EQ(list.size(), index.Size());
        for (int q = 0; q < 3; ++q)
        {
            const double side = std::pow(10.0, uniform(0, 6));
            const int w = static_cast<int>(side * (pick(4) == 0 ? -1 : 1));
            const int h = static_cast<int>(uniform(1, side));
            const wxRect rect(static_cast<int>(uniform(-4000, 4000)),
                              static_cast<int>(uniform(-4000, 4000)), w == 0 ? 1 : w, h);
            ASSERT_EQ(Walked(list, rect), Indexed(index, rect))
                << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        }
        // A point on a random object's edge and one anywhere.
        for (const wxRealPoint p :
             {wxRealPoint(o->GetX() + o->GetInnerSize().x / 2, o->GetY() - o->GetInnerSize().y / 2),
              wxRealPoint(uniform(-3000, 3000), uniform(-3000, 3000))})
        {
            const wxRect at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), 1,
                            1);
            std::vector<kbCanvasObjectWithProperties*> candidates;
            index.Query(at, candidates);
            const auto first = [&](const auto& objects) -> kbCanvasObjectWithProperties*
            {
                for (auto* c : objects)
                {
                    if (c->HitTest(p.x, p.y))
                    {
                        return c;
                    }
                }
                return nullptr;
            };
            ASSERT_EQ(first(list), first(candidates)) << p.x << "," << p.y;
        }
    }
    // The whole plane, asked of a few buckets filled far apart.
    const wxRect all(-1000000000, -1000000000, 2000000000, 2000000000);
    EXPECT_EQ(Walked(list, all), Indexed(index, all));
}

// An object whose box ends just before, on or just past a bucket's edge (on either side of
// the origin, along either axis, at either end) is found by a point and by a sliver of a
// rectangle at its very edge.
TEST(CanvasIndex, AnEdgeOnABucketsBorderIsFoundFromEitherSide)
{
    const double cell = kbCanvasIndex::kCell;
    for (const double border : {-2 * cell, -cell, 0.0, cell, 3 * cell})
    {
        for (const double off : {-1.5, -0.75, -0.25, 0.0, 0.25, 0.75, 1.5})
        {
            for (int side = 0; side < 4; ++side)
            {
                SCOPED_TRACE(testing::Message() << border << " " << off << " side " << side);
                // Inner box 40 wide (50 less the border on each side).
                TestCanvasObject o(0, 0);
                const double edge = border + off;
                const double half = o.GetInnerSize().x / 2;
                const bool alongX = side < 2;
                const double centre = side % 2 == 0 ? edge - half : edge + half;
                o.SetPosition(static_cast<float>(alongX ? centre : 10),
                              static_cast<float>(alongX ? 10 : centre), false);
                const std::vector<TestCanvasObject*> list{&o};
                kbCanvasIndex index;
                index.Build(kbObjectWithPropertiesPool(list.begin(), list.end()));
                const double at = side % 2 == 0 ? o.GetX() + half : o.GetX() - half;
                const double atY = side % 2 == 0 ? o.GetY() + half : o.GetY() - half;
                const wxRealPoint p = alongX ? wxRealPoint(at, 10) : wxRealPoint(10, atY);
                ASSERT_TRUE(o.HitTest(p.x, p.y));
                for (const wxRect& rect : {wxRect(static_cast<int>(std::floor(p.x)),
                                                  static_cast<int>(std::floor(p.y)), 1, 1),
                                           wxRect(static_cast<int>(std::floor(p.x)) - 5,
                                                  static_cast<int>(std::floor(p.y)) - 5, 6, 6),
                                           wxRect(static_cast<int>(std::floor(p.x)) + 5,
                                                  static_cast<int>(std::floor(p.y)) + 5, -6, -6)})
                {
                    EXPECT_EQ(Walked(list, rect), Indexed(index, rect))
                        << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
                }
                std::vector<kbCanvasObjectWithProperties*> candidates;
                index.Query(wxRect(static_cast<int>(std::floor(p.x)),
                                   static_cast<int>(std::floor(p.y)), 1, 1),
                            candidates);
                EXPECT_EQ(1U, candidates.size()) << "the point's bucket does not name it";
            }
        }
    }
}
} // namespace
