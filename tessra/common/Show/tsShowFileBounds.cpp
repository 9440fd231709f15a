/*
 * Walks the raw bytes of an XML text once, jumping from one '<' to the next, and tallies tokens,
 * elements, attributes, depth and numbered objects without building a tree. Measure only counts;
 * Check then holds the tallies against the limits and words the first one exceeded. CheckSize
 * needs nothing but a byte count, so it can be asked before there is a buffer to measure, and
 * Check asks it again first. An empty string means that nothing was exceeded. No state outlives a
 * call.
 */
#include "Show/tsShowFileBounds.h"

#include <algorithm>
#include <cstring>

#include <wx/intl.h>

namespace
{
// The section that the scan is inside, remembered from a start tag at depth 2 so that the tags at
// depth 3 can be counted by their parent.
enum class Counted
{
    None,
    Universes,
    Fixtures,
    Groups,
};

bool StartsWith(const std::uint8_t* p, std::size_t left, const char* text)
{
    const std::size_t n = std::strlen(text);
    // The length is compared first, so memcmp does not read past the end of the buffer.
    return left >= n && std::memcmp(p, text, n) == 0;
}

bool IsNameEnd(std::uint8_t c)
{
    // '/' ends the name in "<Group/>", and '<' ends it in a tag that was never closed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '<';
}

bool NameIs(const std::uint8_t* name, std::size_t length, const char* text)
{
    // Equal lengths are required, so "Universes" does not pass for "Universe".
    return length == std::strlen(text) && std::memcmp(name, text, length) == 0;
}

// Index of the first byte after the terminator, or size when there is none.
std::size_t After(const std::uint8_t* p, std::size_t from, std::size_t size, const char* end)
{
    const std::size_t n = std::strlen(end);
    for (std::size_t i = from; i + n <= size;)
    {
        const void* hit = std::memchr(p + i, end[0], size - i);
        if (hit == nullptr)
        {
            break;
        }
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p);
        if (i + n <= size && std::memcmp(p + i, end, n) == 0)
        {
            return i + n;
        }
        // Moves on by one byte, not by n, because a failed match may overlap the real one: in
        // "--->" the search for "-->" fails at 0, matches at 1 and returns 4.
        ++i;
    }
    return size;
}

wxString Megabytes(std::size_t bytes)
{
    // The cast comes before the division to keep the fraction: 4u << 20 bytes become "4.0 MB".
    return wxString::Format("%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}
} // namespace

tsShowFileBounds::Scan tsShowFileBounds::Measure(const std::uint8_t* p, std::size_t size)
{
    Scan s;
    s.bytes = size;
    int depth = 0;
    Counted section = Counted::None;
    std::size_t i = 0;
    while (i < size)
    {
        const void* lt = std::memchr(p + i, '<', size - i);
        const std::size_t markup =
            lt != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lt) - p)
                          : size;
        // The text between two pieces of markup is a token too; its length is 0 where tags touch.
        // Without a further '<' the rest of the buffer is that text, and the scan ends.
        s.longestToken = std::max(s.longestToken, markup - i);
        if (markup >= size)
        {
            break;
        }
        i = markup;
        const std::uint8_t* at = p + i;
        const std::size_t left = size - i;
        std::size_t end = size;
        // Comments and CDATA must be tried before the plain "<!" below, which they also begin
        // with; that branch would end them at the first '>' they contain. Every branch sets end
        // beyond i, so the loop always advances.
        if (StartsWith(at, left, "<!--"))
        {
            end = After(p, i + 4, size, "-->");
        }
        else if (StartsWith(at, left, "<![CDATA["))
        {
            end = After(p, i + 9, size, "]]>");
        }
        else if (StartsWith(at, left, "<?"))
        {
            end = After(p, i + 2, size, "?>");
        }
        else if (StartsWith(at, left, "<!"))
        {
            // Once set, the flag stays set. Check reports it before any count except the file
            // size.
            s.doctype = s.doctype || StartsWith(at, left, "<!DOCTYPE");
            end = After(p, i + 2, size, ">");
        }
        else if (StartsWith(at, left, "</"))
        {
            end = After(p, i + 2, size, ">");
            --depth;
            // The root is at depth 1, a section at 2 and its objects at 3. "</Fixture>" comes back
            // to 2 and the section goes on; "</Fixtures>" comes back to 1 and ends it.
            if (depth < 2)
            {
                section = Counted::None;
            }
        }
        else
        {
            ++s.elements;
            // Raised before it is known whether the tag closes itself, so "<a/>" counts towards
            // deepest as well.
            ++depth;
            s.deepest = std::max(s.deepest, depth);
            std::size_t j = i + 1;
            while (j < size && !IsNameEnd(p[j]))
            {
                ++j;
            }
            const std::uint8_t* name = at + 1;
            const std::size_t nameLength = j - (i + 1);
            // Any other name resets the section to None. After a self-closing "<Groups/>" the old
            // value lingers, but the next tag at depth 2 overwrites it before a depth 3 can be
            // reached.
            if (depth == 2)
            {
                section = NameIs(name, nameLength, "Universes")  ? Counted::Universes
                          : NameIs(name, nameLength, "Fixtures") ? Counted::Fixtures
                          : NameIs(name, nameLength, "Groups")   ? Counted::Groups
                                                                 : Counted::None;
            }
            else if (depth == 3)
            {
                // The comparison adds 0 or 1. Both the section and the name must fit, so a
                // "Fixture" inside "Groups" is not counted.
                s.universes +=
                    section == Counted::Universes && NameIs(name, nameLength, "Universe");
                s.fixtures += section == Counted::Fixtures && NameIs(name, nameLength, "Fixture");
                s.groups += section == Counted::Groups && NameIs(name, nameLength, "Group");
            }
            // The rest of the tag; a quoted value may hold '>' and '/'.
            bool selfClosing = false;
            // A '<' inside a tag is malformed: it is taken as the start of the next markup.
            while (j < size && p[j] != '>' && p[j] != '<')
            {
                const std::uint8_t c = p[j];
                if (c == '"' || c == '\'')
                {
                    // Attributes are counted by their quoted values. The value ends at the same
                    // quote character that opened it, so "it's" is one value; if it is never
                    // closed, the rest of the buffer belongs to the tag.
                    ++s.attributes;
                    const void* close = std::memchr(p + j + 1, c, size - j - 1);
                    j = close != nullptr ? static_cast<std::size_t>(
                                               static_cast<const std::uint8_t*>(close) - p) +
                                               1
                                         : size;
                    selfClosing = false;
                    continue;
                }
                // Holds whether the latest byte was '/', so only a '/' directly before the end of
                // the tag counts. In <a b="x/"> the quoted part is skipped and the flag is false.
                selfClosing = c == '/';
                ++j;
            }
            // A '>' is consumed, while a '<' is left in place for the next round.
            end = j < size && p[j] == '>' ? j + 1 : j;
            if (selfClosing)
            {
                --depth;
            }
        }
        // The whole markup is one token, brackets included: "<Group/>" has 8 bytes. An
        // unterminated comment reaches to the end of the buffer and is as long as that.
        s.longestToken = std::max(s.longestToken, end - i);
        i = end;
    }
    return s;
}

wxString tsShowFileBounds::CheckSize(std::size_t bytes, const Limits& limits)
{
    if (bytes <= limits.bytes)
    {
        return wxString();
    }
    return wxString::Format(_("The file has %s; a show file has at most %s."), Megabytes(bytes),
                            Megabytes(limits.bytes));
}

// The limits are inclusive: 6000 groups pass a limit of 6000, and 6001 give the message. Only the
// first failure is reported, so the order of the tests decides what the user reads.
wxString tsShowFileBounds::Check(const Scan& s, const Limits& limits)
{
    const wxString size = CheckSize(s.bytes, limits);
    if (!size.empty())
    {
        return size;
    }
    if (s.doctype)
    {
        return _("The file has a document type declaration, which a show file never has.");
    }
    if (s.deepest > limits.nesting)
    {
        return _("The elements are nested too deeply.");
    }
    if (s.longestToken > limits.token)
    {
        return wxString::Format(_("The file holds one value of %s; a show file's values have at "
                                  "most %s."),
                                Megabytes(s.longestToken), Megabytes(limits.token));
    }
    if (s.elements > limits.elements)
    {
        return wxString::Format(_("The file holds %zu elements; a show file has at most %zu."),
                                s.elements, limits.elements);
    }
    if (s.attributes > limits.attributes)
    {
        return wxString::Format(_("The file holds %zu attributes; a show file has at most %zu."),
                                s.attributes, limits.attributes);
    }
    if (s.universes > limits.universes)
    {
        return wxString::Format(_("The file holds %zu universes; a show has at most %zu (each "
                                  "sACN, Art-Net and Veldcast number once)."),
                                s.universes, limits.universes);
    }
    if (s.fixtures > limits.fixtures)
    {
        // The limit is passed twice because it serves both as the highest count and as the highest
        // ID in the text.
        return wxString::Format(
            _("The file holds %zu fixtures; a show has at most %zu (fixture IDs 1 to %zu)."),
            s.fixtures, limits.fixtures, limits.fixtures);
    }
    if (s.groups > limits.groups)
    {
        return wxString::Format(
            _("The file holds %zu groups; a show has at most %zu (group IDs 1 to %zu)."), s.groups,
            limits.groups, limits.groups);
    }
    return wxString();
}
