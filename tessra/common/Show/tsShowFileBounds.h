#pragma once
// What a show file may hold, checked on its raw bytes in one pass before the parser builds
// anything: its size, the longest single token (a tag with its attributes, a text, a comment),
// the number of elements and attributes, the nesting, and per section the number of objects
// that the numbering rules allow (every universe number of each type once, every fixture and
// group ID once). A hostile file is so refused in about the time it takes to read it, and the
// show that is open stays as it is. The limits stand far above what a real show needs.
// Plain functions of their arguments; any thread.
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class tsShowFileBounds
{
public:
    struct Limits
    {
        std::size_t bytes = 256u << 20;
        /// The parser handles one token in one piece: its time grows with the square of the
        /// token's length.
        std::size_t token = 4u << 20;
        std::size_t elements = 8'000'000;
        std::size_t attributes = 24'000'000;
        int nesting = 256;
        /// sACN 1-63999, Art-Net 0-32766 and Veldcast 1-128, each number once.
        std::size_t universes = 63999 + 32767 + 128;
        /// Fixture IDs 1-100000; group IDs 1-6000.
        std::size_t fixtures = 100000;
        std::size_t groups = 6000;
    };

    struct Scan
    {
        std::size_t bytes = 0;
        std::size_t longestToken = 0;
        std::size_t elements = 0;
        std::size_t attributes = 0;
        int deepest = 0;
        /// "Universe" children of "Universes" sections (all of them, when a section stands
        /// twice), and so on.
        std::size_t universes = 0;
        std::size_t fixtures = 0;
        std::size_t groups = 0;
        /// A document type declaration (entity definitions) was found.
        bool doctype = false;
    };

    /// Counts what the bytes hold. Markup is followed as the parser would (quotes, comments,
    /// CDATA); a malformed file is counted as far as it goes and refused later by the parser.
    static Scan Measure(const std::uint8_t* data, std::size_t size);
    /// Why the file must not be loaded, in the user's words; empty when it may.
    static wxString Check(const Scan& scan, const Limits& limits);
    /// The message for a file of this size, or empty (checked before the file is read).
    static wxString CheckSize(std::size_t bytes, const Limits& limits);
};
