#pragma once
// The lines below one fixture of a read library, kept as read until the fixture's children
// are first needed: a big library is mostly parameters, ranges and steps that nobody opens.
// Read again, the lines make exactly the items that reading them at once would have made.
#include <cstdint>
#include <cstddef>

#include <wx/string.h>

struct tsFixtureBodyLines
{
    /// A "matrix" line waiting for the next parameter line, and the corner and direction
    /// that later matrix lines of the same read keep when theirs are missing.
    struct Matrix
    {
        std::int32_t h = 0;
        std::int32_t v = 0;
        int corner = 0;
        int direction = 0;
        bool pending = false;
        wxString line;
    };

    /// The lines, each ended by a line feed, as the tokenizer delivered them; kept by the
    /// tree (none: nothing is waiting).
    const wchar_t* text = nullptr;
    size_t length = 0;
    /// The matrix state when the first of them was read.
    Matrix matrix;

    bool IsWaiting() const { return text != nullptr; }
};
