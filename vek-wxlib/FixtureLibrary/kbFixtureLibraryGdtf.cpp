// The GDTF library: the text writer for converted fixtures and the GDTF import.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/file.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbGDTF.h"
#include "FixtureLibrary/kbLibMacroStep.h"
#include "platform/FileWrite.h"

namespace
{
// The tokenizer keeps 130 characters of a line. With the longest keys and numbers around
// them, these caps keep every written line inside.
constexpr size_t kNameCap = 100;
constexpr size_t kFixtureCap = 57; // name and mode share one line
constexpr size_t kFileNameCap = 100;
// A real description has a few dozen modes; the library is held in memory whole.
constexpr size_t kModeCap = kbGDTF::MaxModes;
constexpr size_t kLibraryCap = 200000;

std::string RealPath(const wxString& path)
{
    char* real = ::realpath(path.fn_str(), nullptr);
    if (real == nullptr)
    {
        return std::string();
    }
    std::string out(real);
    std::free(real);
    return out;
}

// A file we may write: directly in the GDTF folder, and either absent or a regular file
// (never a link that leads elsewhere).
bool WritableInside(const wxString& file, const std::string& gdtfFolder)
{
    if (gdtfFolder.empty() || RealPath(wxFileName(file).GetPath()) != gdtfFolder)
    {
        return false;
    }
    struct stat st{};
    if (::lstat(file.fn_str(), &st) != 0)
    {
        return true;
    }
    return S_ISREG(st.st_mode);
}

std::string ReadWhole(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the file by its old bytes and the addition in one rename; the reason, naming the
// file, when it could not.
bool AppendWhole(const wxString& path, const std::string& addition, wxString* error = nullptr)
{
    const std::string text =
        (wxFileName::FileExists(path) ? ReadWhole(path) : std::string()) + addition;
    int code = 0;
    if (platform::ReplaceFile(std::string(path.fn_str()), text, &code))
    {
        return true;
    }
    if (error != nullptr)
    {
        *error = "Could not write the library file \"" + path + "\": " +
                 wxString::FromUTF8(platform::WriteErrorText(code));
    }
    return false;
}

// The library's lines are built as UTF-8 bytes: thousands of them per file.
void Quoted(std::string& out, const wxString& text, size_t limit)
{
    out += '"';
    out += kbFixtureLibrary::LibraryText(text, limit).utf8_string();
    out += '"';
}

std::string QuotedText(const wxString& text)
{
    std::string out;
    Quoted(out, text, std::string::npos);
    return out;
}

std::string FixtureBlock(const kbLibFixture& fixture)
{
    std::string t = "\n\nfixture = ";
    Quoted(t, fixture.GetName(), kFixtureCap);
    t += ", ";
    Quoted(t, fixture.GetMode(), kFixtureCap);
    t += "\ncolor = 150,150,150\n\n";
    for (const auto& p : fixture.GetParameters())
    {
        t += "parameter = ";
        Quoted(t, p->GetName(), kNameCap);
        t += p->IsFine() ? ", fine\n" : "\n";
        if (p->GetDefault() != 0)
        {
            t += "default = " + std::to_string(p->GetDefault()) + "\n";
        }
        if (p->GetHighlight() != -1)
        {
            t += "highlight = " + std::to_string(p->GetHighlight()) + "\n";
        }
        if (p->IsSkip())
        {
            t += "option = skip\n";
        }
        for (const auto& r : p->GetRanges())
        {
            t += "range = " + std::to_string(r->GetStart()) + ", " + std::to_string(r->GetEnd()) +
                 ", ";
            Quoted(t, r->GetName(), kNameCap);
            t += "\n";
        }
    }
    for (const auto& m : fixture.GetMacros())
    {
        t += "\nmacro = ";
        Quoted(t, m->GetName(), kNameCap);
        t += "\n";
        for (const auto& s : m->GetSteps())
        {
            switch (s->GetKind())
            {
            case kbLibMacroStep::KindSet:
                t += "step = set, ";
                Quoted(t, s->GetParameterName(), kNameCap);
                t += ", " + std::to_string(s->GetValue()) + "\n";
                break;
            case kbLibMacroStep::KindDelay:
                t += "step = delay, " + std::to_string(s->GetValue()) + "\n";
                break;
            case kbLibMacroStep::KindReleaseAll:
                t += "step = release, all\n";
                break;
            default:
                break;
            }
        }
    }
    return t;
}

wxString FixtureKey(const kbLibFixture& fixture)
{
    return kbFixtureLibrary::LibraryText(fixture.GetName(), kFixtureCap) + "~~~" +
           kbFixtureLibrary::LibraryText(fixture.GetMode(), kFixtureCap);
}
} // namespace

kbLibFixture* kbFixtureLibrary::FindImportedGdtf(const kbGDTFFixtureInfo& info,
                                                const wxString& mode)
{
    wxString manufacturer;
    wxString name;
    wxString libraryMode;
    kbGDTF::LibraryNames(info.manufacturer, info.name,
                         kbGDTF::RevisionFromPath(wxFileName(info.fileName).GetFullName()), mode, manufacturer, name, libraryMode);
    if (info.manufacturer.empty() || info.name.empty() || info.modeNames.Index(mode) == wxNOT_FOUND)
    {
        return nullptr;
    }
    return FindFixture(LibraryText(manufacturer, kNameCap), LibraryText(name, kFixtureCap),
                       LibraryText(libraryMode, kFixtureCap));
}

wxString kbFixtureLibrary::LibraryText(const wxString& text, size_t limit)
{
    wxString out;
    out.reserve(std::min(text.length(), limit));
    for (wxUniChar c : text)
    {
        const auto v = c.GetValue();
        if (v == '"' || v < 0x20 || v == 0x7F || (v >= 0x80 && v < 0xA0))
        {
            continue;
        }
        if (out.length() >= limit)
        {
            break;
        }
        out += c;
    }
    return out;
}

wxString kbFixtureLibrary::ManufacturerFileName(const wxString& manufacturer)
{
    wxString out;
    for (wxUniChar c : manufacturer)
    {
        const auto v = c.GetValue();
        const bool keep = (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') ||
                          (v >= '0' && v <= '9') || v == '-' || v == '_' || v == '[' || v == ']';
        out += keep ? c : wxUniChar('_');
        if (out.length() >= kFileNameCap)
        {
            break;
        }
    }
    return (out.empty() ? wxString("_") : out) + ".txt";
}

bool kbFixtureLibrary::WriteTextFixture(const kbFixtureList& list, wxString* error)
{
    if (list.empty() || GetLibraryPath().empty())
    {
        return true;
    }
    const wxString mainFile = GetGdtfLibraryPath();
    const wxString gdtf = wxFileName(mainFile).GetPath();
    const std::string realGdtf = RealPath(gdtf);
    if (realGdtf.empty() || !WritableInside(mainFile, realGdtf))
    {
        return true; // no GDTF folder (or a main file that leads elsewhere): nothing to write to
    }
    const wxString manufacturer = LibraryText(list.front()->GetManufacturer(), kNameCap);
    const wxString sep(wxFileName::GetPathSeparator());

    wxString fileName;
    const wxString found = FindManufacturerFile(manufacturer, mainFile);
    const bool declared = !found.empty();
    if (declared)
    {
        fileName = wxFileName(found).GetFullName();
    }
    else
    {
        // Two names that map to one file name must not share it: the file of another
        // manufacturer gets a number after it.
        const wxString made = ManufacturerFileName(manufacturer);
        fileName = made;
        for (int n = 2; wxFileName::FileExists(gdtf + sep + fileName) &&
                        FindManufacturerFile(manufacturer, gdtf + sep + fileName).empty();
             ++n)
        {
            fileName = made.Left(made.length() - 4) + wxString::Format("_%d.txt", n);
        }
    }
    const wxString manufacturerFile = gdtf + sep + fileName;
    if (!WritableInside(manufacturerFile, realGdtf))
    {
        return true;
    }

    std::set<wxString> keys;
    const wxArrayString listed =
        declared ? ReadFixturesWithModes(mainFile, manufacturer) : wxArrayString();
    wxString current;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        if (listed[i] == "~~~")
        {
            if (i + 1 < listed.size())
            {
                current = listed[++i];
            }
            continue;
        }
        keys.insert(current + "~~~" + listed[i]);
    }

    std::string addition;
    const bool fresh = !wxFileName::FileExists(manufacturerFile);
    if (fresh)
    {
        addition += "manufacturer = " + QuotedText(manufacturer) + "\n";
    }
    for (const auto& fixture : list)
    {
        const wxString key = FixtureKey(*fixture);
        if (!keys.insert(key).second)
        {
            DebugPrint("Aready in this lib: " + fixture->GetName() + "\n");
            continue;
        }
        addition += FixtureBlock(*fixture);
    }
    if (!addition.empty() && !AppendWhole(manufacturerFile, addition, error))
    {
        return false;
    }
    if (!declared && !AppendWhole(mainFile, "#include = " + QuotedText(fileName) + "\n", error))
    {
        // A manufacturer file that no include names is no part of the library.
        if (fresh)
        {
            wxLogNull quiet;
            wxRemoveFile(manufacturerFile);
        }
        return false;
    }
    return true;
}

wxArrayString kbFixtureLibrary::ImportGdtf(const wxString& path, wxString* message)
{
    wxArrayString result;
    auto fail = [&](const wxString& text)
    {
        if (message != nullptr && message->empty())
        {
            *message = text;
        }
        return wxArrayString();
    };
    if (GetLibraryPath().empty())
    {
        return fail("No fixture library is set.");
    }
    // A fresh or downloaded library has no GDTF folder yet; the import makes it.
    const wxString sep(wxFileName::GetPathSeparator());
    const wxString originals = FolderOf(GetLibraryPath()) + sep + "GDTF" + sep + "OriginalFiles";
    {
        wxLogNull quiet;
        if (!wxFileName::DirExists(originals))
        {
            wxFileName::Mkdir(originals, 0755, wxPATH_MKDIR_FULL);
        }
    }
    wxString copyError;
    const wxString copy = CopyGdtfToLibrary(path, wxString(), &copyError);
    if (copy.empty())
    {
        return fail("Could not copy the GDTF file into the fixture library." +
                    (copyError.empty() ? wxString() : "\n" + copyError));
    }
    // A file that gives nothing is not kept among the originals.
    struct RemoveUnlessKept
    {
        wxString path;
        bool keep = false;
        ~RemoveUnlessKept()
        {
            if (!keep)
            {
                wxLogNull quiet;
                wxRemoveFile(path);
            }
        }
    } original{copy};
    kbFixtureList list;
    std::size_t modes = 0;
    {
        kbGDTFWorkFolder work;
        const wxString description = kbGDTF::ExtractDescription(copy, work.GetPath(), message);
        if (description.empty())
        {
            return fail("The GDTF file could not be read.");
        }
        // The revision comes from the file's own name, not from folders above it.
        kbGDTF::ParseDescription(description, list,
                                 kbGDTF::RevisionFromPath(wxFileName(path).GetFullName()),
                                 &modes);
    }
    if (modes > kModeCap)
    {
        return fail(wxString::Format("The GDTF file holds %zu modes, more than %zu.", modes,
                                     kModeCap));
    }
    if (list.empty())
    {
        return fail("The GDTF file holds no fixture.");
    }
    if (list.size() > kModeCap)
    {
        return fail(wxString::Format("The GDTF file holds %zu modes, more than %zu.",
                                     list.size(), kModeCap));
    }
    if (GetFixtures().size() + list.size() > kLibraryCap)
    {
        return fail(wxString::Format("The fixture library would hold more than %zu fixtures.",
                                     kLibraryCap));
    }
    for (auto& fixture : list)
    {
        fixture->SetManufacturer(LibraryText(fixture->GetManufacturer(), kNameCap));
        fixture->SetName(LibraryText(fixture->GetName(), kFixtureCap));
        fixture->SetMode(LibraryText(fixture->GetMode(), kFixtureCap));
    }
    original.keep = true;
    // A fresh location has no main file yet: an empty one makes the imported types usable at
    // once (the GDTF library beside it is read with it).
    wxString error;
    const bool madeMain = !wxFileName::FileExists(GetLibraryPath());
    if ((madeMain && !AppendWhole(GetLibraryPath(), std::string(), &error)) ||
        !WriteTextFixture(list, &error))
    {
        // Nothing of a failed import stays: no original, no empty main file.
        original.keep = false;
        if (madeMain)
        {
            wxLogNull quiet;
            wxRemoveFile(GetLibraryPath());
        }
        return fail(error);
    }
    for (const auto& fixture : list)
    {
        wxString entry = fixture->GetManufacturer() + " " + fixture->GetName();
        if (!fixture->GetMode().empty())
        {
            entry += " " + fixture->GetMode();
        }
        result.Add(entry);
    }
    // Only the fixtures changed: the index is built again and earlier misses are forgotten;
    // the side files (parameters, test macros) are left as they were read.
    m_FixtureIndex.clear();
    m_Indexed.clear();
    m_NotFound.Clear();
    return result;
}
