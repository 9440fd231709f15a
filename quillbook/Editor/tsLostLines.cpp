/*
 * Judges which lines of a library file a save drops, and asks the user before that happens.
 * KindOfLine sorts one line the way the tokenizer would see it, and KeptPart, IsIncludeLine and
 * Compare all go by its answer, so what the warning counts and what the writer drops follow one
 * rule. Confirm is the way in for a save: it compares each present file with the bytes about to
 * replace it, shows the text from Describe, and adds the backups to the same file set, so it must
 * run before that set is committed.
 */
#include "Editor/tsLostLines.h"

#include <algorithm>
#include <set>
#include <string_view>

#include <wx/filename.h>
#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Editor/tsAtomicFileSet.h"

namespace
{
enum class LineKind
{
    Blank,
    Comment,
    EndComment,
    Keyless,
    Include,
    Kept
};

// ASCII only, whatever the locale: an accented letter does not start a key and is skipped like
// punctuation.
template <typename Char> bool IsAsciiLetter(Char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The tokenizer's view of one line, as far as comments go: before the key, characters other
// than letters, "#" and "/" are skipped; "/" where an item may start ends the line. An end
// comment's place is put in commentAt.
template <typename Char>
LineKind KindOfLine(std::basic_string_view<Char> line, size_t* commentAt = nullptr)
{
    size_t i = 0;
    // Set by any skipped character that is not white space, and used only when the line ends
    // without a key: "12 ; 7" is Keyless, a line of spaces Blank. With "12 / x" the slash decides
    // and the line is a Comment.
    bool text = false;
    while (i < line.size() && !IsAsciiLetter(line[i]) && line[i] != '#' && line[i] != '/')
    {
        text = text || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n');
        ++i;
    }
    if (i == line.size())
    {
        return text ? LineKind::Keyless : LineKind::Blank;
    }
    if (line[i] == '/')
    {
        return LineKind::Comment;
    }
    // The first character is taken unchecked, as it may be "#"; after it only letters belong to
    // the key. "#include" must match in full and in lower case.
    const size_t keyStart = i++;
    while (i < line.size() && IsAsciiLetter(line[i]))
    {
        ++i;
    }
    const std::basic_string_view<Char> key = line.substr(keyStart, i - keyStart);
    if (key.size() == 8 && key[0] == '#' && std::equal(key.begin() + 1, key.end(), "include"))
    {
        return LineKind::Include; // its file's lines are written in their own file
    }
    while (i < line.size() && line[i] == ' ')
    {
        ++i;
    }
    if (i == line.size() || line[i] != '=')
    {
        return LineKind::Kept;
    }
    ++i;
    // True while the next character could start an item: after "=" and after each comma. In "a=1,
    // /x" the comma sets it again, the blank leaves it, and the slash at index 5 is an end
    // comment. In "a=1 /x" the 1 has cleared it, so the slash belongs to the item and the line is
    // Kept.
    bool expectItem = true;
    bool quoted = false;
    for (; i < line.size(); ++i)
    {
        const Char c = line[i];
        if (quoted)
        {
            quoted = c != '"';
        }
        else if (c == ',')
        {
            expectItem = true;
        }
        else if (expectItem && c == '/')
        {
            if (commentAt != nullptr)
            {
                *commentAt = i;
            }
            return LineKind::EndComment;
        }
        else if (expectItem && c == '"')
        {
            // A quote opens a quoted item only where an item starts. Inside one, commas and
            // slashes are plain text, so "a=",/x"" holds no comment.
            quoted = true;
            expectItem = false;
        }
        else if (expectItem && c != ' ')
        {
            expectItem = false;
        }
    }
    return LineKind::Kept;
}

// The views point into bytes, which must outlive them. A final line break adds no empty line, and
// a carriage return before the break is cut, so files with different line ends still compare equal
// line by line.
std::vector<std::string_view> SplitLines(const std::string& bytes)
{
    std::vector<std::string_view> out;
    const std::string_view all(bytes);
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = all.size();
        }
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

wxString CountText(int n, const char* one, const char* many)
{
    return wxString::Format("%d %s", n, n == 1 ? one : many);
}
} // namespace

bool tsLostLines::KeptPart(std::wstring_view line, std::wstring& kept)
{
    size_t commentAt = 0;
    switch (KindOfLine(line, &commentAt))
    {
    case LineKind::Comment:
    case LineKind::Keyless:
        return false;
    case LineKind::EndComment:
    {
        // Cut at the comment, keeping the line's end: the items before it read the same.
        size_t end = line.size();
        while (end > 0 && (line[end - 1] == L'\r' || line[end - 1] == L'\n'))
        {
            --end;
        }
        // Blanks before the comment go with it, the comma stays: "a=1, /x" with its line break
        // becomes "a=1," with the same break.
        size_t cut = commentAt;
        while (cut > 0 && (line[cut - 1] == L' ' || line[cut - 1] == L'\t'))
        {
            --cut;
        }
        kept.assign(line.substr(0, cut));
        kept.append(line.substr(end));
        return true;
    }
    default:
        kept.assign(line);
        return true;
    }
}

bool tsLostLines::IsIncludeLine(std::wstring_view line)
{
    return KindOfLine(line) == LineKind::Include;
}

tsLostLines::FileLoss tsLostLines::Compare(const wxString& path, const std::string& present,
                                           const std::string& written)
{
    FileLoss loss;
    loss.path = path;
    const std::vector<std::string_view> newLines = SplitLines(written);
    // A set of views into newLines' text, so that each end comment costs one lookup, not a pass
    // over the whole written file.
    const std::set<std::string_view> kept(newLines.begin(), newLines.end());
    for (const std::string_view line : SplitLines(present))
    {
        switch (KindOfLine(line))
        {
        // Comment and keyless lines count without a lookup, because KeptPart never gives them
        // back. A line with an end comment may be written again unchanged, so it counts only when
        // that exact line is missing.
        case LineKind::Comment:
            ++loss.commentLines;
            break;
        case LineKind::EndComment:
            loss.endComments += kept.count(line) == 0 ? 1 : 0;
            break;
        case LineKind::Keyless:
            ++loss.otherLines;
            break;
        default:
            break;
        }
    }
    return loss;
}

wxString tsLostLines::Describe(const std::vector<FileLoss>& losses,
                               const std::vector<wxString>& backupPaths,
                               const std::vector<wxString>& changes)
{
    wxString text;
    if (!changes.empty())
    {
        text = _("Saving changes how the library lies in its files:");
        for (const wxString& change : changes)
        {
            text += "\n    " + change;
        }
        // Without losses no copies are made, so the text stops before it would mention them.
        if (losses.empty())
        {
            return text;
        }
        text += "\n\n";
    }
    text += _("Saving writes the library again without the lines it does not keep:");
    wxString backups;
    for (const wxString& path : backupPaths)
    {
        backups += (backups.empty() ? "" : ", ") + wxFileName(path).GetFullName();
    }
    for (const FileLoss& loss : losses)
    {
        wxString what;
        const auto add = [&what](int n, const char* one, const char* many)
        {
            if (n > 0)
            {
                what += (what.empty() ? "" : ", ") + CountText(n, one, many);
            }
        };
        add(loss.commentLines, "comment line", "comment lines");
        add(loss.endComments, "comment after items", "comments after items");
        add(loss.otherLines, "line without a key", "lines without a key");
        const wxString name = wxFileName(loss.path).GetFullName();
        text += "\n    " + name + ": " + what;
    }
    text += "\n\n" + wxString::Format(_("The files as they are now are kept beside the new ones "
                                        "(%s)."),
                                      backups);
    return text;
}

bool tsLostLines::Confirm(tsAtomicFileSet& files, const std::vector<wxString>& changes)
{
    std::vector<FileLoss> losses;
    std::vector<std::pair<wxString, std::string>> backups;
    for (size_t i = 0; i < files.GetCount(); ++i)
    {
        std::string present;
        if (!tsAtomicFileSet::ReadTarget(files.GetPath(i), present))
        {
            // No present bytes were read for this target, so there is nothing to compare or to
            // copy.
            continue;
        }
        FileLoss loss = Compare(files.GetPath(i), present, files.GetBytes(i));
        if (loss.Any())
        {
            losses.push_back(std::move(loss));
        }
        // Every file that was read gets an entry, also one that loses nothing, so the copies form
        // a complete set. The bytes are moved only after Compare has finished with them.
        backups.emplace_back(files.GetPath(i) + ".bak", std::move(present));
    }
    if (losses.empty() && changes.empty())
    {
        return true;
    }
    std::vector<wxString> names;
    for (const auto& backup : backups)
    {
        names.push_back(backup.first);
    }
    if (kbShowMessage(Describe(losses, names, changes), "Quillbook",
                      wxOK | wxCANCEL | wxICON_WARNING | wxCENTRE) != wxOK)
    {
        return false;
    }
    if (losses.empty())
    {
        return true; // nothing is lost: the files need no copies
    }
    // Added only after the loop over the set and after the user's OK: a cancelled save leaves the
    // set as it came in.
    for (auto& [path, bytes] : backups)
    {
        files.Add(path, std::move(bytes));
    }
    return true;
}
