/*
 * Turns a GDTF fixture archive into library fixtures: the ZIP is checked and unpacked into a work
 * folder, its description.xml is loaded as XML, and the DMX modes found there become fixtures with
 * parameters, value ranges and macros. Control runs from ExtractDescription through UnZipFile to a
 * path, which ParseDescription loads and passes to ParseDocument. Geometry references are gathered
 * before the modes, because a channel looks up its repeated placements there by geometry name.
 * ReadFixtureInfo is a lighter route that fills in names and channel counts without building
 * fixtures. The work folder object must outlive the reading of the files in it, as its destructor
 * deletes them.
 */
#include "FixtureLibrary/kbGDTF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "FixtureLibrary/kbLibMacro.h"
#include "FixtureLibrary/kbLibMacroStep.h"
#include "FixtureLibrary/kbLibParameterRange.h"
#include "platform/FileWrite.h"

namespace
{
// Geometry trees deeper than this are not walked further: no real fixture comes close.
constexpr int kMaxGeometryDepth = 64;
// Parameters tried per mode; a channel list larger than a universe is made up.
constexpr int kMaxPlacementsPerMode = 65536;

// Callers that do not want the text pass null; the failure then shows in the return value alone.
void SetMessage(wxString* message, const wxString& text)
{
    if (message != nullptr)
    {
        *message = text;
    }
}

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: the bytes
// 50 4B 05 06 give 0x06054b50. The caller must make sure that four bytes are readable.
std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The two bytes are joined as int and cannot exceed 65535, so the cast loses nothing: 2E 00 gives
// 46.
std::uint16_t Le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A name is refused when it is absolute (also with a drive letter or backslashes) or has a
// ".." part. Checked on the raw bytes, as the toolkit drops a leading "/" before we see it.
bool RefusedEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
    {
        return true;
    }
    // Any name whose second character is a colon is refused, whatever the first one is, so "C:x"
    // fails even without a slash.
    if (name.size() >= 2 && name[1] == ':')
    {
        return true;
    }
    std::string part;
    // Runs one step past the last character so that the final part is tested too; otherwise "a/.."
    // would pass, as no separator follows its "..".
    for (size_t i = 0; i <= name.size(); ++i)
    {
        if (i == name.size() || name[i] == '/' || name[i] == '\\')
        {
            // Whole parts are compared, so "a..b" and "..." are accepted while "x/../y" is refused
            // at its second part.
            if (part == "..")
            {
                return true;
            }
            part.clear();
        }
        else
        {
            part += name[i];
        }
    }
    return false;
}

// The raw entry names of the central directory, and those of links; false when it cannot be
// found or read.
bool ReadRawEntryNames(const wxString& archive, std::vector<std::string>& names,
                       std::vector<std::string>& links)
{
    // Finds the end record at the back of the file, reads the central directory it points to in
    // one piece, and steps through its records. names receives the entries in directory order;
    // links receives copies of those that are links.
    std::ifstream in(archive.fn_str(), std::ios::binary);
    if (!in)
    {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // 22 bytes is the fixed part of the end record, so a shorter file cannot hold one. It also
    // keeps the start of the backward search below from being negative.
    if (size < 22)
    {
        return false;
    }
    // The end record may be followed by a comment whose length is a 16-bit field, so the record
    // starts at most 65535 + 22 bytes before the end of the file.
    const std::streamoff tail = std::min<std::streamoff>(size, 65535 + 22);
    std::string buffer(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(buffer.data(), tail);
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
    std::streamoff end = -1;
    // Searches from the back and takes the last match. Starting 22 bytes before the end keeps the
    // size and offset fields, read at +12 and +16, inside the buffer.
    for (std::streamoff i = tail - 22; i >= 0; --i)
    {
        if (Le32(b + i) == 0x06054b50u)
        {
            end = i;
            break;
        }
    }
    if (end < 0)
    {
        return false;
    }
    const std::uint32_t cdSize = Le32(b + end + 12);
    const std::uint32_t cdOffset = Le32(b + end + 16);
    // An offset with all bits set says that the real one is in a Zip64 record, which is not read
    // here. The sum is made in the wider stream type, so two large 32-bit values cannot wrap round
    // and seem to fit in the file.
    if (cdOffset == 0xFFFFFFFFu || static_cast<std::streamoff>(cdOffset) + cdSize > size)
    {
        return false;
    }
    std::string cd(cdSize, '\0');
    in.seekg(cdOffset);
    in.read(cd.data(), cdSize);
    // A short read sets the fail state, so a directory that was not read in full is not parsed.
    if (!in)
    {
        return false;
    }
    const auto* c = reinterpret_cast<const unsigned char*>(cd.data());
    size_t at = 0;
    // 46 bytes is the fixed part of a directory record; the bound is tested first so that the
    // field reads below stay inside the buffer.
    while (at + 46 <= cd.size() && Le32(c + at) == 0x02014b50u)
    {
        const size_t nameLength = Le16(c + at + 28);
        const size_t extra = Le16(c + at + 30);
        const size_t comment = Le16(c + at + 32);
        // The name length comes from the file and is checked before the name is copied out of the
        // buffer.
        if (at + 46 + nameLength > cd.size())
        {
            return false;
        }
        names.emplace_back(cd.data() + at + 46, nameLength);
        // Made on Unix (system 3) with a link's mode in the upper attribute bits.
        if (c[at + 5] == 3 && ((Le32(c + at + 38) >> 16) & 0170000u) == 0120000u)
        {
            links.push_back(names.back());
        }
        // The variable parts follow the fixed one: a record for "description.xml" with no extra
        // data or comment takes 46 + 15 = 61 bytes.
        at += 46 + nameLength + extra + comment;
    }
    return true;
}

bool IsLink(const wxZipEntry& entry)
{
    // The upper attribute bits hold a Unix mode just for entries made on Unix, so others are not
    // tested further.
    if (!entry.IsMadeByUnix())
    {
        return false;
    }
    // The mask keeps the file type bits of the mode: a link with mode 0120777 gives 0120000, while
    // a plain file with mode 0100644 gives 0100000.
    const std::uint32_t mode = entry.GetExternalAttributes() >> 16;
    return (mode & 0170000u) == 0120000u;
}

// Parses a whole decimal integer; 0 when the text is no number.
long long ToNumber(wxString text)
{
    // The text is taken by value because Trim changes it in place. " 12 " gives 12 and "12a" gives
    // 0, so a caller cannot tell a real 0 from text that failed to parse.
    long long value = 0;
    return text.Trim(true).Trim(false).ToLongLong(&value) ? value : 0;
}

// Names are ASCII: converted without the C library's locale machinery, which a large
// description would otherwise run tens of thousands of times.
wxString Attribute(const wxXmlNode* node, const char* name)
{
    // A null node and a missing attribute both give an empty string, so the result of a failed
    // child lookup can be passed straight in.
    return node == nullptr ? wxString() : node->GetAttribute(wxString::FromAscii(name), wxString());
}

wxString RemoveControls(const wxString& text)
{
    // Drops double quotes and the control characters below 0x20, at 0x7F and from 0x80 to 0x9F.
    // Nothing is put in their place, so the words on both sides of a removed tab run together.
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        const auto v = c.GetValue();
        if (v == '"' || v < 0x20 || v == 0x7F || (v >= 0x80 && v < 0xA0))
        {
            continue;
        }
        out += c;
    }
    return out;
}

// Each sibling from the first child of that name on, whatever their names.
template <typename F>
void EachFrom(const wxXmlNode* parent, const char* name, F&& visit)
{
    // Text and comment nodes are passed over. A null parent gives a null first child and so no
    // visits, which lets callers pass a lookup that may have failed.
    for (const wxXmlNode* n = FindXmlChild(parent, wxString::FromAscii(name)); n != nullptr; n = n->GetNext())
    {
        if (n->GetType() == wxXML_ELEMENT_NODE)
        {
            visit(n);
        }
    }
}

// Only the siblings of that name.
template <typename F>
void EachNamed(const wxXmlNode* parent, const char* name, F&& visit)
{
    // Converted once here, so that the comparison in the loop does not build a new string for each
    // sibling.
    const wxString wide = wxString::FromAscii(name);
    EachFrom(parent, name,
             [&](const wxXmlNode* n)
             {
                 if (n->GetName() == wide)
                 {
                     visit(n);
                 }
             });
}

// Deeper than any real description: the toolkit frees its nodes recursively, so a file of
// millions of nested elements would run the stack out.
constexpr int kMaxXmlDepth = 256;

// Element nesting as the bytes show it, skipping quoted values, comments, declarations and
// character data; true when it passes the cap (or a tag never ends).
bool NestingTooDeep(const std::string& text)
{
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    // Moves i behind the end marker. When the marker is missing, i becomes n, the next search for
    // "<" finds nothing and the scan ends.
    auto skipPast = [&](const char* end)
    {
        const size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos)
    {
        if (text.compare(i, 4, "<!--") == 0)
        {
            skipPast("-->");
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0)
        {
            skipPast("]]>");
            continue;
        }
        if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0)
        {
            skipPast(">");
            continue;
        }
        // A ">" inside a quoted value does not end the tag, so <a b="x>y"> is read as one tag.
        // Both quote kinds are known, and a quote is closed by the same character that opened it.
        const bool closing = text.compare(i, 2, "</") == 0;
        char quote = 0;
        size_t j = i + 1;
        for (; j < n; ++j)
        {
            const char c = text[j];
            if (quote != 0)
            {
                quote = c == quote ? 0 : quote;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
        }
        // The text ran out inside a tag, so the depth cannot be trusted and the input is refused.
        if (j >= n)
        {
            return true;
        }
        // A self-closing tag opens no level: <a><b/></a> goes to 1, stays at 1 and returns to 0. A
        // depth of 256 is still accepted; the tag that would make it 257 stops the scan.
        if (closing)
        {
            --depth;
        }
        else if (text[j - 1] != '/' && ++depth > kMaxXmlDepth)
        {
            return true;
        }
        i = j + 1;
    }
    return false;
}

bool LoadXml(wxXmlDocument& document, const wxString& path)
{
    if (!wxFileName::FileExists(path))
    {
        return false;
    }
    // Read in binary and handed to LoadDescription, so files on disk pass the same nesting check
    // as descriptions held in memory.
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return kbGDTF::LoadDescription(bytes.str(), document);
}
} // namespace

bool kbGDTF::LoadDescription(const std::string& bytes, wxXmlDocument& document)
{
    // Must come before Load, as the toolkit builds its node tree there and the depth has to be
    // known before that tree exists.
    if (NestingTooDeep(bytes))
    {
        return false;
    }
    // Silences the toolkit's log messages until this function returns; a failed parse is told by
    // the return value.
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return document.Load(in, "UTF-8") && document.GetRoot() != nullptr;
}

const wxXmlNode* FindXmlChild(const wxXmlNode* element, const char* name)
{
    return FindXmlChild(element, wxString::FromAscii(name));
}

// Looks at direct children and returns the first element of that name. Null goes in and comes out,
// so calls can be nested without a test between them. The node stays owned by its document.
const wxXmlNode* FindXmlChild(const wxXmlNode* element, const wxString& name)
{
    if (element == nullptr)
    {
        return nullptr;
    }
    for (const wxXmlNode* n = element->GetChildren(); n != nullptr; n = n->GetNext())
    {
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == name)
        {
            return n;
        }
    }
    return nullptr;
}

// mkdtemp fills in the X characters of the pattern in place and creates the folder. If that fails,
// m_Path stays empty, which ExtractDescription takes as the sign that there is no work folder.
kbGDTFWorkFolder::kbGDTFWorkFolder()
{
    wxString base = wxFileName::GetTempDir();
    std::string pattern = std::string(base.fn_str()) + "/tessra-gdtf-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
    {
        m_Path = wxString(pattern.c_str(), wxConvFile);
    }
}

// Deletes the folder with its contents, so paths obtained from it are dead afterwards. File system
// errors go into the error code and are dropped, as a destructor has nobody to report them to.
kbGDTFWorkFolder::~kbGDTFWorkFolder()
{
    if (!m_Path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::string(m_Path.fn_str()), ignored);
    }
}

// Works in three passes: the raw directory names, the entries as the toolkit sees them, then the
// writing. The refusals by name, link or entry count thus come before the first file is made. A
// failure in the last pass leaves what was written so far in the destination, and the caller has
// to remove it.
bool kbGDTF::UnZipFile(const wxString& archive, const wxString& destination, wxString* message,
                       const kbGDTFUnzipLimits& limits)
{
    if (!wxFileName::FileExists(archive))
    {
        SetMessage(message, "Could not find file: " + archive);
        return false;
    }
    std::vector<std::string> raw;
    std::vector<std::string> links;
    if (!ReadRawEntryNames(archive, raw, links))
    {
        SetMessage(message, "Cannot open ZIP");
        return false;
    }
    // Tested before the toolkit opens the archive, so an oversized directory costs no more than
    // reading its names.
    if (static_cast<int>(raw.size()) > limits.maxEntries)
    {
        SetMessage(message, "The GDTF file holds too many entries.");
        return false;
    }
    if (!links.empty())
    {
        SetMessage(message, "The GDTF file holds a link: '" + wxString::FromUTF8(links[0].c_str()) +
                                "'.");
        return false;
    }
    for (const std::string& name : raw)
    {
        if (RefusedEntryName(name))
        {
            SetMessage(message, "The GDTF file holds an entry outside its folder: '" +
                                    wxString::FromUTF8(name.c_str()) + "'.");
            return false;
        }
    }

    wxLogNull quiet; // the toolkit's own complaints would pop up boxes; we report ourselves
    wxFFileInputStream file(archive);
    if (!file.IsOk())
    {
        SetMessage(message, "Cannot open ZIP");
        return false;
    }
    wxZipInputStream zip(file);
    // Links first: a refused archive leaves nothing behind.
    std::vector<std::unique_ptr<wxZipEntry>> entries;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry != nullptr;
         entry.reset(zip.GetNextEntry()))
    {
        const wxString name = entry->GetInternalName();
        // Tests the names once more as the toolkit delivers them, since these are the ones used to
        // build the target paths and they can differ from the raw bytes.
        if (IsLink(*entry) || RefusedEntryName(std::string(name.utf8_str())))
        {
            SetMessage(message, "The GDTF file holds a link or an entry outside its folder: '" +
                                    name + "'.");
            return false;
        }
        // The entries are kept so that the last pass can reopen them by OpenEntry, after the whole
        // archive has been looked at.
        entries.push_back(std::move(entry));
    }
    // The directory listed entries but the toolkit delivered none, so this is a read failure. An
    // archive whose directory is empty passes and returns true with nothing written.
    if (entries.empty() && !raw.empty())
    {
        SetMessage(message, "Cannot open ZIP");
        return false;
    }

    std::uint64_t total = 0;
    const wxFileOffset archiveBytes = file.GetLength();
    // The limit grows with the archive but has a floor and a ceiling. With a ratio of 100 and a
    // floor of 10 MB, say, an archive of 50 kB would allow 5 MB by ratio, so the floor of 10 MB
    // counts, unless maxTotalBytes is lower still.
    const std::uint64_t totalCap = std::min(
        limits.maxTotalBytes,
        std::max(limits.ratioFloorBytes,
                 static_cast<std::uint64_t>(std::max<wxFileOffset>(0, archiveBytes)) *
                     limits.maxRatio));
    std::vector<char> buffer(65536);
    for (const auto& entry : entries)
    {
        const wxString name = entry->GetInternalName();
        // A plain join, which relies on the name checks above having refused absolute names and
        // ".." parts.
        const wxString target = destination + "/" + name;
        if (entry->IsDir())
        {
            if (!wxFileName::Mkdir(target, 0755, wxPATH_MKDIR_FULL))
            {
                SetMessage(message, "Can not write '" + name + "'.");
                return false;
            }
            continue;
        }
        const wxFileName targetName(target);
        // An archive need not list a folder before the files in it, or at all, so missing parents
        // are made here.
        if (!wxFileName::DirExists(targetName.GetPath()) &&
            !wxFileName::Mkdir(targetName.GetPath(), 0755, wxPATH_MKDIR_FULL))
        {
            SetMessage(message, "Can not write '" + name + "'.");
            return false;
        }
        if (!zip.OpenEntry(*entry))
        {
            SetMessage(message, "Can not read zip entry '" + name + "'.");
            return false;
        }
        wxFFile out(target, "wb");
        if (!out.IsOpened())
        {
            SetMessage(message, "Can not write '" + name + "'.");
            return false;
        }
        std::uint64_t written = 0;
        while (true)
        {
            zip.Read(buffer.data(), buffer.size());
            // Read may deliver less than was asked for, so the true count has to be fetched before
            // it is used.
            const size_t got = zip.LastRead();
            if (got > 0)
            {
                written += got;
                total += got;
                // Checked before the chunk is written, so the bytes on disk stay within both
                // limits; reaching a limit exactly is allowed. written starts anew for each entry,
                // while total runs over the whole archive.
                if (written > limits.maxEntryBytes || total > totalCap)
                {
                    SetMessage(message, "The entry '" + name + "' of the GDTF file is too large.");
                    return false;
                }
                if (out.Write(buffer.data(), got) != got)
                {
                    SetMessage(message, "Can not write '" + name + "'.");
                    return false;
                }
            }
            // Tested after the bytes are written, because the last read can bring data and the end
            // of the entry together.
            if (zip.Eof())
            {
                break;
            }
            // No bytes and no end of entry means that the stream makes no progress; without this
            // exit the loop would spin for ever.
            if (got == 0 || zip.GetLastError() != wxSTREAM_NO_ERROR)
            {
                SetMessage(message, "Can not read zip entry '" + name + "'.");
                return false;
            }
        }
        if (zip.GetLastError() == wxSTREAM_READ_ERROR)
        {
            SetMessage(message, "Can not read zip entry '" + name + "'.");
            return false;
        }
        // A full disk may only show at the close.
        if (!out.Close())
        {
            SetMessage(message, "Can not write '" + name + "'.");
            return false;
        }
        zip.CloseEntry();
    }
    return true;
}

wxString kbGDTF::ExtractDescription(const wxString& path, const wxString& workFolder,
                                    wxString* message)
{
    // A path with another ending is taken to be a description already and goes back unchanged,
    // with no work folder needed. The ending is compared in lower case, so ".GDTF" is unpacked as
    // well.
    if (!path.Lower().EndsWith(".gdtf"))
    {
        return path;
    }
    if (workFolder.empty())
    {
        DebugPrint("Could not make dir\n");
        SetMessage(message, "Could not make a work folder.");
        return wxString();
    }
    if (!UnZipFile(path, workFolder, message))
    {
        return wxString();
    }
    // The description must lie at the top of the archive. The returned path points into the work
    // folder and is good for as long as that folder exists.
    const wxString description = workFolder + "/description.xml";
    if (!wxFileName::FileExists(description))
    {
        DebugPrint("Could not find file: " + description + "\n");
        SetMessage(message, "The GDTF file holds no description.xml.");
        return wxString();
    }
    return description;
}

// Returns the text after the second "@" up to the last dot: "Maker@Lamp@Rev 2.1.gdtf" gives "Rev
// 2.1". The dot is searched from the end so that version numbers keep theirs. With fewer than two
// "@" the result is empty. An "@" written as "%40" counts too.
wxString kbGDTF::RevisionFromPath(const wxString& path)
{
    wxString text = path;
    text.Replace("%40", "@");
    const int first = text.Find('@');
    if (first == wxNOT_FOUND)
    {
        return wxString();
    }
    text = text.Mid(static_cast<size_t>(first) + 1);
    const int second = text.Find('@');
    if (second == wxNOT_FOUND)
    {
        return wxString();
    }
    text = text.Mid(static_cast<size_t>(second) + 1);
    const int dot = text.Find('.', true);
    return dot == wxNOT_FOUND ? text : text.Left(static_cast<size_t>(dot));
}

// Reads "value/bytes" and returns one byte of it, or -1 when there is no value. "4660/2" is
// 0x1234, so the coarse byte is 18 and the fine byte is 52. Text without a slash counts as one
// byte wide, and text that is no number reads as 0.
int kbGDTF::ReadDmxValue(const wxString& text, bool fine)
{
    if (text.empty() || text == "None")
    {
        return -1;
    }
    const int firstSlash = text.Find('/');
    long long v = ToNumber(firstSlash == wxNOT_FOUND ? text : text.Left(size_t(firstSlash)));
    long long n = 1;
    if (firstSlash != wxNOT_FOUND)
    {
        n = ToNumber(text.Mid(static_cast<size_t>(text.Find('/', true)) + 1));
    }
    long long result = v;
    if (n > 0)
    {
        if (n > 1 && fine)
        {
            result = v & 255;
        }
        else
        {
            // Moves the top byte of an n-byte value down to the lowest place: n = 2 shifts by 8, n
            // = 1 by nothing. Shifting a 64-bit value by 64 or more is undefined, so large shifts
            // give 0 directly.
            const long long shift = 8 * (n - 1);
            result = shift >= 63 ? 0 : (v >> shift);
        }
    }
    // "300" becomes 255 and "-5" becomes 0, which leaves -1 free to mean that no value was given.
    return static_cast<int>(std::clamp<long long>(result, 0, 255));
}

// Puts a space before each ASCII capital or digit except at the start: "Gobo1" becomes "Gobo 1".
// Runs of capitals are pulled apart too, so "CTO" becomes "C T O", which AttributeDisplayName
// joins again.
wxString kbGDTF::SplitWords(const wxString& text)
{
    wxString out;
    bool first = true;
    for (wxUniChar c : text)
    {
        const auto v = c.GetValue();
        if (!first && ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9')))
        {
            out += ' ';
        }
        out += c;
        first = false;
    }
    return out;
}

// Colour attributes are named by the part after their last underscore: "ColorAdd_R" gives "Red".
// When that part is not in the table, as for "ColorMix", where the whole word is compared, the
// split name "Color Mix" is used.
wxString kbGDTF::AttributeDisplayName(const wxString& attribute)
{
    wxString split = SplitWords(attribute);
    if (attribute.StartsWith("Color"))
    {
        const int underscore = attribute.Find('_', true);
        const wxString last =
            underscore == wxNOT_FOUND ? attribute : attribute.Mid(size_t(underscore) + 1);
        static const std::pair<const char*, const char*> colours[] = {
            {"R", "Red"},     {"G", "Green"},  {"B", "Blue"}, {"C", "Cyan"},
            {"M", "Magenta"}, {"Y", "Yellow"}, {"W", "White"}};
        // The attribute ends in an underscore, so there is no letter to look up.
        if (last.empty())
        {
            return split;
        }
        for (const auto& [letter, name] : colours)
        {
            if (last == letter)
            {
                return name;
            }
        }
    }
    // SplitWords has separated the letters of these abbreviations; this puts them back together.
    split.Replace("C T O", "CTO");
    split.Replace("C T B", "CTB");
    split.Replace("L E D", "LED");
    return split;
}

void kbGDTF::LibraryNames(const wxString& manufacturer, const wxString& name,
                          const wxString& revision, const wxString& mode,
                          wxString& libraryManufacturer, wxString& libraryName,
                          wxString& libraryMode)
{
    // "Maker", "My_Lamp" and revision "v2" give "[GDTF] Maker" and "My Lamp v2". Underscores
    // become spaces in the manufacturer and the name, but stay in the revision and the mode, which
    // lose just quotes and control characters.
    libraryManufacturer = "[GDTF] " + CleanName(manufacturer);
    libraryName = CleanName(name);
    const wxString cleanRevision = RemoveControls(revision);
    if (!cleanRevision.empty())
    {
        libraryName += " " + cleanRevision;
    }
    libraryMode = RemoveControls(mode);
}

wxString kbGDTF::CleanName(const wxString& text)
{
    wxString out = RemoveControls(text);
    out.Replace("_", " ");
    return out;
}

// Gives the 1-based offsets of a channel, coarse byte first: "3,4" becomes {3, 4}. No text gives
// an empty list, so the channel makes no parameters. "None" gives a single 0, which for a channel
// without a geometry entry becomes index -1 and is dropped by AddParameter.
std::vector<int> kbGDTF::ParseOffsets(const wxXmlNode* channel)
{
    std::vector<int> offsets;
    const wxString text = Attribute(channel, "Offset");
    if (text.empty())
    {
        return offsets;
    }
    if (text == "None")
    {
        offsets.push_back(0);
        return offsets;
    }
    for (const wxString& part : wxSplit(text, ',', '\0'))
    {
        // Anything beyond a universe is dropped later; keep the number in range here.
        offsets.push_back(static_cast<int>(std::clamp<long long>(ToNumber(part), -1, 100000)));
        // Stops a very long list early; one number more than MaxChannels can be in the result.
        if (offsets.size() > MaxChannels)
        {
            break;
        }
    }
    return offsets;
}

// When several infos share a name, the first one found by the walk wins. The pointer leads into
// the list and must not be used after the list changes.
const kbGDTFGeometryInfo* kbGDTF::FindGeometryInfo(const kbGDTFGeometryInfoList& list,
                                                   const wxString& name)
{
    for (const auto& info : list)
    {
        if (info.name == name)
        {
            return &info;
        }
    }
    return nullptr;
}

// Sets the end of the newest range, but not below its own start: a range starting at 10 that is
// closed with 9 ends at 10. Without ranges there is nothing to do, so callers need not check
// first.
void kbGDTF::CloseLastRange(kbLibParameter& parameter, int value)
{
    const auto& ranges = parameter.GetRanges();
    if (ranges.empty())
    {
        return;
    }
    kbLibParameterRange& last = *ranges.back();
    last.SetEnd(std::max(value, last.GetStart()));
}

// Adds at most one info for the node, named after the geometry of its first reference. From there
// on, a sibling with a Break child adds that child's offset and break number, so both vectors stay
// the same length. References at offsets 1, 11 and 21 give {1, 11, 21}, and a channel on that
// geometry is then placed three times.
void kbGDTF::ParseGeometryReferences(kbGDTFGeometryInfoList& list, const wxXmlNode* node)
{
    const wxXmlNode* reference = FindXmlChild(node, "GeometryReference");
    if (reference == nullptr)
    {
        return;
    }
    kbGDTFGeometryInfo info;
    info.name = Attribute(reference, "Geometry");
    for (const wxXmlNode* r = reference; r != nullptr; r = r->GetNext())
    {
        if (const wxXmlNode* b = FindXmlChild(r, "Break"))
        {
            info.offsets.push_back(
                static_cast<int>(std::clamp<long long>(ToNumber(Attribute(b, "DMXOffset")), -1, 100000)));
            info.breaks.push_back(
                static_cast<int>(std::clamp<long long>(ToNumber(Attribute(b, "DMXBreak")), 0, 100000)));
            if (info.offsets.size() > MaxChannels)
            {
                break;
            }
        }
    }
    list.push_back(std::move(info));
}

// Goes down from the first Geometry child and then from the first Axis child. EachFrom also visits
// later siblings of other kinds, so their subtrees are reached too. Infos are added in walk order,
// which matters because FindGeometryInfo takes the first match.
void kbGDTF::WalkGeometries(kbGDTFGeometryInfoList& list, const wxXmlNode* element,
                            std::unordered_set<const wxXmlNode*>& visited, int depth)
{
    if (depth > kMaxGeometryDepth)
    {
        return;
    }
    // Nodes that both walks reach are visited once: a second visit would only repeat their
    // infos after the first ones, and on a deep tree it doubles the work at every level.
    for (const char* start : {"Geometry", "Axis"})
    {
        EachFrom(element, start,
                 [&](const wxXmlNode* n)
                 {
                     // insert reports whether the node is new, so testing and marking are one
                     // step.
                     if (visited.insert(n).second)
                     {
                         ParseGeometryReferences(list, n);
                         WalkGeometries(list, n, visited, depth + 1);
                     }
                 });
    }
}

void kbGDTF::ParseGeometries(kbGDTFGeometryInfoList& list, const wxXmlNode* element)
{
    // One set serves the whole walk; a fresh set per level would let the same subtree be entered
    // again.
    std::unordered_set<const wxXmlNode*> visited;
    WalkGeometries(list, element, visited, 0);
}

// Makes ranges from the named channel sets of this logical channel and the siblings after it. A
// set gives just its start, so its end is known when the next one arrives: "Open" from 0 and
// "Strobe" from 20 become 0 to 19 and 20 to 255.
void kbGDTF::ParseChannelFunctions(kbLibParameter& parameter, const wxXmlNode* logicalChannel)
{
    for (const wxXmlNode* lc = logicalChannel; lc != nullptr; lc = lc->GetNext())
    {
        if (lc->GetType() != wxXML_ELEMENT_NODE)
        {
            continue;
        }
        EachNamed(lc, "ChannelFunction",
                  [&](const wxXmlNode* function)
                  {
                      EachNamed(function, "ChannelSet",
                                [&](const wxXmlNode* set)
                                {
                                    const wxString name = CleanName(Attribute(set, "Name"));
                                    const int from = ReadDmxValue(Attribute(set, "DMXFrom"), false);
                                    if (name.empty())
                                    {
                                        CloseLastRange(parameter, from - 1);
                                        return;
                                    }
                                    auto range = std::make_unique<kbLibParameterRange>();
                                    // ReadDmxValue gives -1 for a missing start, which counts as 0
                                    // here.
                                    range->Set(&parameter, name, std::max(from, 0));
                                    // Must run before AddRange: it closes the range that is last
                                    // at this moment, which is the previous one as long as the new
                                    // one has not joined.
                                    CloseLastRange(parameter, range->GetStart() - 1);
                                    parameter.AddRange(std::move(range));
                                });
                  });
    }
    // No further set follows, so the last range reaches to the top of the byte.
    CloseLastRange(parameter, 255);
}

// A macro step becomes one set step per value followed by a delay, and a release-all step ends the
// macro. The number runs on across the kinds: two steps with two values each give sets 0 and 1,
// delay 2, sets 3 and 4, delay 5 and release 6.
void kbGDTF::ParseMacros(kbLibFixture& fixture, const wxXmlNode* mode)
{
    EachNamed(FindXmlChild(mode, "FTMacros"), "FTMacro",
              [&](const wxXmlNode* element)
              {
                  auto macro = std::make_shared<kbLibMacro>();
                  macro->SetName(RemoveControls(Attribute(element, "Name")));
                  int number = 0;
                  EachNamed(FindXmlChild(element, "MacroDMX"), "MacroDMXStep",
                            [&](const wxXmlNode* step)
                            {
                                EachNamed(step, "MacroDMXValue",
                                          [&](const wxXmlNode* value)
                                          {
                                              // The parameter is the text after the first
                                              // underscore, so "Head_Dimmer" addresses "Dimmer".
                                              // Without an underscore the name stays empty.
                                              const wxString channel = Attribute(value, "DMXChannel");
                                              const int underscore = channel.Find('_');
                                              const wxString parameter =
                                                  underscore == wxNOT_FOUND
                                                      ? wxString()
                                                      : channel.Mid(size_t(underscore) + 1);
                                              macro->AddStep(std::make_unique<kbLibMacroStep>(
                                                  kbLibMacroStep::KindSet,
                                                  ReadDmxValue(Attribute(value, "Value"), false),
                                                  RemoveControls(parameter), number++));
                                          });
                                double seconds = 0;
                                // Written as !(seconds > 0) so that a NaN ends up as 0 along with
                                // negative numbers. The rounding below goes up, so 0.2 becomes 1
                                // and a short wait does not vanish; the cap at 86400 also keeps
                                // the cast to int in range.
                                if (!Attribute(step, "Duration").ToCDouble(&seconds) ||
                                    !(seconds > 0))
                                {
                                    seconds = 0;
                                }
                                // Whole seconds; the text library reader makes them ms.
                                const int whole = static_cast<int>(std::min(std::ceil(seconds), 86400.0));
                                macro->AddStep(std::make_unique<kbLibMacroStep>(
                                    kbLibMacroStep::KindDelay, whole, wxString(), number++));
                            });
                  macro->AddStep(std::make_unique<kbLibMacroStep>(kbLibMacroStep::KindReleaseAll,
                                                                  0, wxString(), number++));
                  fixture.AddMacro(std::move(macro));
              });
}

// Adjusts a parameter by its exact name, so it has to run after the name, the fine flag, the
// default, the highlight and the ranges are set; run earlier, its values would be overwritten.
void kbGDTF::DetectParameterKind(kbLibParameter& parameter)
{
    const wxString& name = parameter.GetName();
    if (name == "Dimmer")
    {
        parameter.SetName("Intensity");
        // The fine byte carries the same name as its coarse one and is renamed with it, but keeps
        // its own values.
        if (!parameter.IsFine())
        {
            parameter.SetDefault(255);
            parameter.SetHighlight(255);
            parameter.ClearRanges();
        }
        return;
    }
    static const char* const noRanges[] = {"Pan",     "Tilt", "Cyan",  "Yellow",
                                           "Magenta", "Red",  "Green", "Blue"};
    for (const char* n : noRanges)
    {
        if (name == n && !parameter.IsFine())
        {
            parameter.ClearRanges();
        }
    }
}

// Keeps the rule that a parameter's place in the list equals its index. The usual case is a plain
// append; an index further on first fills the gap, and an index already taken has its old
// parameter replaced, so the later channel wins.
void kbGDTF::AddParameter(kbLibFixture& fixture, std::shared_ptr<kbLibParameter> parameter)
{
    // No trace per parameter: a description of thousands of modes would write one line for
    // each of their channels; the modes' one line says what was added.
    const int index = parameter->GetIndex();
    // Callers may hand in an index outside the range; the parameter is dropped and the list stays
    // as it is.
    if (index < 0 || index >= MaxChannels)
    {
        return;
    }
    auto& list = fixture.m_Parameters;
    parameter->SetFixture(&fixture);
    if (static_cast<size_t>(index) == list.size())
    {
        list.push_back(std::move(parameter));
        return;
    }
    // The placeholders run up to and including the wanted index: with 3 entries and index 5, it
    // adds 3, 4 and 5. Number 5 is then removed below and the real parameter goes in at its place.
    while (list.size() <= static_cast<size_t>(index))
    {
        auto gap = std::make_shared<kbLibParameter>();
        gap->SetIndex(static_cast<int>(list.size()));
        gap->SetPositionInPart(static_cast<int>(list.size()));
        gap->SetFixture(&fixture);
        list.push_back(std::move(gap));
    }
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const auto& p) { return p->GetIndex() == index; });
    if (same != list.end())
    {
        list.erase(same);
    }
    list.insert(list.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(list.size())),
                std::move(parameter));
}

// When the file cannot be loaded, neither list nor modeCount is touched, so the caller should set
// its count beforehand.
void kbGDTF::ParseDescription(const wxString& descriptionPath, kbFixtureList& list,
                              const wxString& revision, std::size_t* modeCount)
{
    wxXmlDocument document;
    if (LoadXml(document, descriptionPath))
    {
        ParseDocument(document, list, revision, modeCount);
    }
}

// Appends one fixture for each mode that has channels. modeCount is written once the fixture type
// is found, also when the modes are then refused as too many, so a caller can tell that case from
// an empty description.
void kbGDTF::ParseDocument(const wxXmlDocument& document, kbFixtureList& list,
                           const wxString& revision, std::size_t* modeCount)
{
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr || root->GetName() != "GDTF")
    {
        return;
    }
    const wxXmlNode* type = FindXmlChild(root, "FixtureType");
    if (type == nullptr)
    {
        return;
    }
    wxString manufacturer;
    wxString name;
    wxString unusedMode;
    // The mode name is left empty because these names are shared by the modes; each mode's own
    // name is cleaned in the loop below.
    LibraryNames(Attribute(type, "Manufacturer"), Attribute(type, "Name"), revision, wxString(),
                 manufacturer, name, unusedMode);
    const wxString typeId = RemoveControls(Attribute(type, "FixtureTypeId"));

    // Counted before any work: a description of too many modes is refused at once.
    const wxXmlNode* modes = FindXmlChild(type, "DMXModes");
    std::size_t count = 0;
    // Uses the same walk as the loop that builds the fixtures, so both see the same number of
    // modes.
    EachFrom(modes, "DMXMode", [&](const wxXmlNode*) { ++count; });
    if (modeCount != nullptr)
    {
        *modeCount = count;
    }
    if (count > MaxModes)
    {
        DebugPrint(wxString::Format("-- %zu modes, more than %zu: none added\n", count, MaxModes));
        return;
    }

    kbGDTFGeometryInfoList geometries;
    if (const wxXmlNode* g = FindXmlChild(type, "Geometries"))
    {
        ParseGeometries(geometries, g);
    }

    // One line for the modes, however many: the first names and a count.
    constexpr std::size_t namedModes = 5;
    wxString added;
    std::size_t seen = 0;
    EachFrom(modes, "DMXMode",
             [&](const wxXmlNode* modeNode)
             {
                 const wxString mode = RemoveControls(Attribute(modeNode, "Name"));
                 // Counts modes without channels too, so the logged number can be higher than the
                 // number of fixtures added.
                 if (seen++ < namedModes)
                 {
                     added += (added.empty() ? "" : ", ") + mode;
                 }
                 const wxXmlNode* channels = FindXmlChild(modeNode, "DMXChannels");
                 // A mode without channels gives no fixture; the later modes still do.
                 if (channels == nullptr)
                 {
                     // Leaves the visit of this mode; EachFrom goes on with the next one.
                     return;
                 }
                 auto fixture = std::make_shared<kbLibFixture>();
                 fixture->SetManufacturer(manufacturer);
                 fixture->SetName(name);
                 fixture->SetMode(mode);
                 fixture->SetTypeIdentifier(typeId);
                 // Counts parameters over the whole mode. The cap is tested between instances, so
                 // an instance that has begun still gets its remaining bytes.
                 int placements = 0;
                 EachNamed(channels, "DMXChannel",
                           [&](const wxXmlNode* channel)
                           {
                               const kbGDTFGeometryInfo* geometry =
                                   FindGeometryInfo(geometries, Attribute(channel, "Geometry"));
                               // A channel whose geometry is not referenced is placed once, at its
                               // own offsets. A referenced one is placed once per collected
                               // offset, which means not at all when its references had no Break.
                               const size_t instances =
                                   geometry == nullptr ? 1 : geometry->offsets.size();
                               const wxXmlNode* logical = FindXmlChild(channel, "LogicalChannel");
                               const wxXmlNode* function = FindXmlChild(logical, "ChannelFunction");
                               const std::vector<int> offsets = ParseOffsets(channel);
                               const wxString display =
                                   logical == nullptr
                                       ? wxString()
                                       : RemoveControls(AttributeDisplayName(Attribute(logical, "Attribute")));
                               for (size_t i = 0; i < instances && placements < kMaxPlacementsPerMode; ++i)
                               {
                                   // Offsets count from 1 on both sides, so each loses one:
                                   // channel offsets "3,4" in an instance at 11 give base 10 and
                                   // the indexes 12 and 13.
                                   const int base = geometry == nullptr ? 0 : geometry->offsets[i] - 1;
                                   wxString parameterName;
                                   for (size_t j = 0; j < offsets.size(); ++j)
                                   {
                                       ++placements;
                                       const int index = offsets[j] - 1 + base;
                                       // The name is made for the first byte and kept for the
                                       // others, so the coarse and fine parameters of an instance
                                       // share it. With a geometry it carries the instance number,
                                       // as in "Head 2 Pan".
                                       if (j == 0)
                                       {
                                           if (geometry != nullptr)
                                           {
                                               parameterName = geometry->name +
                                                               wxString::Format(" %d ", int(i + 1)) +
                                                               display;
                                           }
                                           else if (logical != nullptr)
                                           {
                                               parameterName = display;
                                           }
                                           else
                                           {
                                               parameterName = wxString::Format("Parameter %d", index + 1);
                                           }
                                           parameterName = RemoveControls(parameterName);
                                       }
                                       auto parameter = std::make_shared<kbLibParameter>();
                                       parameter->SetIndex(index);
                                       parameter->SetPositionInPart(index);
                                       parameter->SetPart(0);
                                       parameter->SetName(parameterName);
                                       // The fixture holds the same object as this pointer, so the
                                       // fields set from here on still reach it.
                                       AddParameter(*fixture, parameter);
                                       if (index < 0 || index >= MaxChannels)
                                       {
                                           continue; // dropped
                                       }
                                       // Further bytes take the low byte of the highlight. A
                                       // channel without one gets -1.
                                       parameter->SetHighlight(
                                           ReadDmxValue(Attribute(channel, "Highlight"), j > 0));
                                       if (j == 0)
                                       {
                                           // The channel's own default goes first; the one of its
                                           // first channel function fills in when that is missing.
                                           // If neither exists, ReadDmxValue gives -1, which is
                                           // raised to 0.
                                           wxString def = Attribute(channel, "Default");
                                           if (def.empty() && function != nullptr)
                                           {
                                               def = Attribute(function, "Default");
                                           }
                                           parameter->SetDefault(std::max(ReadDmxValue(def, false), 0));
                                           parameter->SetSecondDefault(0); // only fine bytes copy it
                                           ParseChannelFunctions(*parameter, logical);
                                       }
                                       else
                                       {
                                           // Has to be set before DetectParameterKind, which
                                           // leaves the values and ranges of fine bytes alone.
                                           parameter->SetFine(true);
                                           parameter->SetSkip(true);
                                           parameter->SetSecondDefault(parameter->GetDefault());
                                       }
                                       DetectParameterKind(*parameter);
                                   }
                               }
                           });
                 ParseMacros(*fixture, modeNode);
                 // Reached for each mode that has a channel list, even when its channels were
                 // dropped, so such a mode gives a fixture without parameters.
                 list.push_back(std::move(fixture));
             });
    if (seen > 0)
    {
        DebugPrint(wxString::Format("-- Adding %zu mode(s): ", seen) + added +
                   (seen > namedModes ? wxString::Format(" and %zu more", seen - namedModes)
                                      : wxString()) +
                   "\n");
    }
}

// Fills info from a .gdtf file or a bare description. A missing file leaves info untouched. If
// reading fails later, the file name is set and both lists are empty, while manufacturer and name
// keep what they held before.
void kbGDTF::ReadFixtureInfo(const wxString& path, kbGDTFFixtureInfo* info)
{
    if (info == nullptr || !wxFileName::FileExists(path))
    {
        return;
    }
    info->modeNames.clear();
    info->channelCounts.clear();
    info->fileName = wxFileName(path).GetFullName();

    // Must stay in scope until the XML is loaded, as both the unpacked description and the
    // repaired copy lie in this folder.
    kbGDTFWorkFolder work;
    const wxString description = ExtractDescription(path, work.GetPath());
    if (description.empty())
    {
        return;
    }
    wxXmlDocument document;
    if (!LoadXml(document, description))
    {
        // Some writers leave out the declaration or add bytes after the root: try again
        // with a declaration and the text up to its last ">".
        if (work.GetPath().empty())
        {
            // A bare description gets this far without a work folder; there is then nowhere to put
            // a repaired copy.
            return;
        }
        std::ifstream in(description.fn_str(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        // Cuts off whatever follows the last tag: "</GDTF>xyz" keeps its text up to and including
        // the ">". Without any ">" there is no XML to save.
        const size_t last = text.rfind('>');
        if (last == std::string::npos)
        {
            return;
        }
        // The repaired text goes to a file of its own, so a description passed in directly by the
        // user is not changed.
        const wxString repaired = work.GetPath() + "/description-repaired.xml";
        DebugPrint(repaired + "\n");
        const std::string mended =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n" +
            text.substr(0, last + 1);
        // The order matters: the repaired file is loaded just when it was written in full.
        if (!platform::ReplaceFile(std::string(repaired.fn_str()), mended) ||
            !LoadXml(document, repaired))
        {
            return;
        }
    }
    const wxXmlNode* type = FindXmlChild(document.GetRoot(), "FixtureType");
    if (type == nullptr)
    {
        return;
    }
    // Names are handed over as they stand in the file, without the cleaning that ParseDocument
    // does for the library.
    info->manufacturer = Attribute(type, "Manufacturer");
    info->name = Attribute(type, "Name");
    EachFrom(FindXmlChild(type, "DMXModes"), "DMXMode",
             [&](const wxXmlNode* mode)
             {
                 int count = 0;
                 EachFrom(FindXmlChild(mode, "DMXChannels"), "DMXChannel",
                          [&](const wxXmlNode* channel)
                          {
                              const wxString offset = Attribute(channel, "Offset");
                              // An offset list holds one number more than it has commas, so "1,2"
                              // counts as 2 channels. Repeated geometries do not multiply the
                              // count here.
                              if (!offset.empty() && offset != "None")
                              {
                                  count += 1 + static_cast<int>(offset.Freq(','));
                              }
                          });
                 // Both lists grow together, also for a mode without channels, which gets a count
                 // of 0. Name and count can thus be matched by position.
                 info->modeNames.Add(Attribute(mode, "Name"));
                 info->channelCounts.push_back(count);
             });
}
