#pragma once
// The two checks of a fuzz rig that keeps its devices between inputs (Run, then Finish):
// every input of a table leaves a rig unlike a new one (else a restore that does nothing
// would pass), and after any input of the table the next one finds the rig as a new one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rig_checks
{
struct Input
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

/// What snapshot tells of a new rig after the input.
template <class Rig>
std::string Fresh(const std::vector<std::uint8_t>& input, std::string (*snapshot)(Rig&))
{
    auto rig = std::make_unique<Rig>(true);
    rig->Run(input.data(), input.size());
    return snapshot(*rig);
}

/// The first input is the one that changes nothing.
template <class Rig>
void ExpectEveryInputChangesARig(const std::vector<Input>& inputs, std::string (*snapshot)(Rig&))
{
    const std::string untouched = Fresh<Rig>(inputs.front().bytes, snapshot);
    for (std::size_t i = 1; i < inputs.size(); ++i)
    {
        EXPECT_NE(Fresh<Rig>(inputs[i].bytes, snapshot), untouched) << inputs[i].name;
    }
}

template <class Rig>
void ExpectAFinishedRigAnswersAsANewOne(const std::vector<Input>& inputs,
                                        std::string (*snapshot)(Rig&))
{
    std::vector<std::string> fresh;
    for (const Input& probe : inputs)
    {
        fresh.push_back(Fresh<Rig>(probe.bytes, snapshot));
    }
    for (const Input& before : inputs)
    {
        auto rig = std::make_unique<Rig>(true);
        for (std::size_t p = 0; p < inputs.size(); ++p)
        {
            // One rig through every probe: what one input leaves must not reach the next.
            rig->Run(before.bytes.data(), before.bytes.size());
            rig->Finish();
            rig->Run(inputs[p].bytes.data(), inputs[p].bytes.size());
            EXPECT_EQ(snapshot(*rig), fresh[p]) << inputs[p].name << " after " << before.name;
            rig->Finish();
        }
        EXPECT_EQ(rig->Remakes(), 0) << before.name;
    }
}
} // namespace rig_checks
