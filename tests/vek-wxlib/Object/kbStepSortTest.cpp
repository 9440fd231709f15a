#include "Object/kbStepSort.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbObjectWithProperties.h"

namespace
{
// Lists of no, one, a run's length less one, a run's, one more and several runs (an odd
// number, so the last merge takes a short tail); keys repeat, so the order of equal objects
// shows whether the sort kept it.
TEST(StepSortTest, EndsAsTheStableSortOfTheSameList)
{
    const std::size_t run = kbStepSort::RunLength;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, run - 1, run, run + 1, 5 * run + 7})
    {
        SCOPED_TRACE(size);
        std::vector<std::unique_ptr<kbObjectWithProperties>> objects;
        std::unordered_map<const kbObjectWithProperties*, std::size_t> key;
        kbObjectWithPropertiesPool list;
        for (std::size_t i = 0; i < size; ++i)
        {
            objects.push_back(std::make_unique<kbObjectWithProperties>());
            key[objects.back().get()] = i * 7919 % 97;
            list.push_back(objects.back().get());
        }
        const auto less = [&key](kbObjectWithProperties* a, kbObjectWithProperties* b)
        { return key.at(a) < key.at(b); };
        kbObjectWithPropertiesPool expected = list;
        std::stable_sort(expected.begin(), expected.end(), less);
        kbStepSort sort(&list, less);
        std::size_t steps = 0;
        while (!sort.Done())
        {
            sort.Step();
            ASSERT_LT(++steps, 100u);
        }
        EXPECT_EQ(list, expected);
        // Runs, then one merge per pair of neighbours and pass.
        EXPECT_EQ(steps, size <= run       ? (size == 0 ? 0u : 1u)
                         : size == run + 1 ? 3u
                                           : 6u + 3u + 2u + 1u);
    }
}
} // namespace
