/*
 * Reads manufacturers, fixtures, modes, parameter categories and test macros out of keyed text
 * files and merges up to three libraries: main, custom and GDTF. The readers open their file
 * through OpenConfigFile; those after one manufacturer or fixture let SeekFixture position it and
 * read on from there. A lookup without a target goes through the cache, then the remembered
 * misses, then the files, and a hit joins the cache. The fixture index is built on first use and
 * dropped by Reload. Library paths are read through virtual getters, so a subclass can supply its
 * own.
 */
#include "FixtureLibrary/kbFixtureLibrary.h"

#include <fstream>
#include <sstream>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "Dialog/kbMessageSink.h"
#include "platform/FileWrite.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbFixtureLibrary, kbObject);

namespace
{
// Same order as FileKey below, because the index GetStringIndex returns is compared with those
// values. A new key needs a place in both, ahead of the closing nullptr.
const wchar_t* const kFileKeys[] = {L"manufacturer", L"fixture", L"parameter", nullptr};
enum FileKey
{
    FileKeyManufacturer,
    FileKeyFixture,
    FileKeyParameter
};

// Serves both as a list element that opens a group and as the joint between the fields of an index
// entry. Its length and character are also written out in FindFixtureFromString and
// IndexLibraryFolder, so a change here must be made there too.
const char* const kSeparator = "~~~";
const char* const kGdtfPrefix = "[GDTF] ";

void ShowMessage(const wxString& text)
{
    kbShowMessage(text, "Message", wxOK | wxCENTRE);
}

// Compares with case and keeps the first occurrence, so the order in which libraries are read
// decides the order of the merged list.
void AddUnique(wxArrayString& list, const wxString& text)
{
    if (list.Index(text, true) == wxNOT_FOUND)
    {
        list.Add(text);
    }
}

// A file next to a library's main file; empty when there is no library path.
wxString SideFile(const wxString& libraryPath, const wxString& name)
{
    if (libraryPath.empty())
    {
        return wxString();
    }
    const wxString folder = kbFixtureLibrary::FolderOf(libraryPath);
    return folder.empty() ? wxString() : folder + wxFileName::GetPathSeparator() + name;
}

void Trace(const wxString& heading, const wxArrayString& list)
{
    DebugPrint(heading + "\n");
    for (const wxString& s : list)
    {
        DebugPrint(s + "\n");
    }
}

// Appends the group of that name from a list: the first entry equal to the name and the
// entries after it up to the next separator, skipping texts already collected.
void CopyFixtureGroup(const wxArrayString& list, const wxString& name, wxArrayString& into)
{
    const int start = list.Index(name, true);
    if (start == wxNOT_FOUND)
    {
        return;
    }
    // Starts at the name itself, so on the first call the name becomes the head of the group. A
    // second call for another list finds it already present and adds just the further modes.
    for (size_t i = static_cast<size_t>(start); i < list.size(); ++i)
    {
        if (list[i] == kSeparator)
        {
            break;
        }
        AddUnique(into, list[i]);
    }
}
} // namespace

kbFixtureLibrary::kbFixtureLibrary(wxWindow* mainWindow)
    : m_DefaultFixtureColour(255, 255, 255), m_MainWindow(mainWindow)
{
}

kbFixtureLibrary::~kbFixtureLibrary() = default;

void kbFixtureLibrary::StoreLibraryPaths() {}

wxBitmap kbFixtureLibrary::GetMessageBitmap()
{
    return wxBitmap();
}

wxString kbFixtureLibrary::GetLibraryPath() const
{
    return m_LibraryPath;
}

void kbFixtureLibrary::SetLibraryPath(const wxString& path)
{
    m_LibraryPath = path;
}

wxString kbFixtureLibrary::GetCustomLibraryPath() const
{
    return m_CustomLibraryPath;
}

void kbFixtureLibrary::SetCustomLibraryPath(const wxString& path)
{
    m_CustomLibraryPath = path;
}

// Does not return null: a file that cannot be opened still gives an object, and callers find out
// through IsOpened. The counter therefore counts attempts, not successes.
std::unique_ptr<tsConfigFile> kbFixtureLibrary::OpenConfigFile(const wxString& path, bool includes)
{
    ++m_FilesOpened;
    tsConfigFileOptions options;
    options.includes = includes;
    // Captures nothing, so the reporter does not depend on this library's lifetime.
    options.reporter = [](const tsConfigFileError& e)
    {
        kbShowMessage(
            e.path,
            wxString::Format("Config File Error on Line %d:%d\n%s", e.line, e.column, e.detail),
            wxOK | wxCENTRE);
    };
    return std::make_unique<tsConfigFile>(path, tsConfigFile::ModeKeyed, options);
}

// Rewrites fileName even when normalising fails; an empty name is refused and left untouched.
// Callers that must keep their path pass a copy.
bool kbFixtureLibrary::NormalizePath(wxString& fileName)
{
    if (fileName.empty())
    {
        return false;
    }
    wxFileName name(fileName);
    const bool ok = name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE |
                                   wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    fileName = name.GetFullPath();
    return ok;
}

bool kbFixtureLibrary::LibraryExists(const wxString& path)
{
    wxString p = path;
    if (!NormalizePath(p))
    {
        return false;
    }
    return wxFileName::FileExists(p);
}

wxString kbFixtureLibrary::FolderOf(const wxString& path)
{
    wxString p = path;
    NormalizePath(p);
    return wxFileName(p).GetPath();
}

// The GDTF library has the main file's name one folder further down: /lib/fixture.txt gives
// /lib/GDTF/fixture.txt.
wxString kbFixtureLibrary::GetGdtfLibraryPath() const
{
    const wxString library = GetLibraryPath();
    if (library.empty())
    {
        return wxString();
    }
    const wxString sep(wxFileName::GetPathSeparator());
    return FolderOf(library) + sep + "GDTF" + sep + wxFileName(library).GetFullName();
}

void kbFixtureLibrary::Load()
{
    // Comes first because it may put a library in place, which the two readers after it then find.
    FindLibrary(GetLibraryPath());
    ReadParameterCategories();
    LoadTestMacros();
}

void kbFixtureLibrary::Reload()
{
    Load();
    // Both containers must be cleared together. If m_Indexed kept its entries, AddIndexEntry would
    // reject them as known and the rebuilt index would lack them.
    m_FixtureIndex.clear();
    m_Indexed.clear();
}

void kbFixtureLibrary::ClearFixtures()
{
    m_Fixtures.clear();
}

void kbFixtureLibrary::AddFixture(std::shared_ptr<kbLibFixture> fixture)
{
    m_Fixtures.push_back(std::move(fixture));
}

// Main library first, then custom, then GDTF. This is the order of the list alone; when a fixture
// is looked up, the custom library is asked before the main one.
wxArrayString kbFixtureLibrary::GetManufacturers()
{
    FindLibrary(GetLibraryPath());
    wxArrayString list;
    ReadManufacturers(GetLibraryPath(), list);
    if (LibraryExists(GetCustomLibraryPath()))
    {
        ReadManufacturers(GetCustomLibraryPath(), list);
    }
    if (LibraryExists(GetGdtfLibraryPath()))
    {
        ReadManufacturers(GetGdtfLibraryPath(), list);
    }
    return list;
}

wxArrayString kbFixtureLibrary::GetFixturesOfManufacturer(const wxString& manufacturer)
{
    FindLibrary(GetLibraryPath());
    wxArrayString list;
    ReadFixtureNames(GetLibraryPath(), manufacturer, list);
    if (LibraryExists(GetCustomLibraryPath()))
    {
        ReadFixtureNames(GetCustomLibraryPath(), manufacturer, list);
    }
    if (LibraryExists(GetGdtfLibraryPath()))
    {
        ReadFixtureNames(GetGdtfLibraryPath(), manufacturer, list);
    }
    return list;
}

// Entries carry the channel count, as in "Basic (12)", and duplicates are judged by the whole
// text. The same mode with a different count in a second library is therefore listed as well.
wxArrayString kbFixtureLibrary::GetModes(const wxString& manufacturer, const wxString& name)
{
    wxArrayString list;
    ReadModes(GetLibraryPath(), manufacturer, name, list);
    for (const wxString& mode : list)
    {
        DebugPrint("Modes: " + mode + "\n");
    }
    if (LibraryExists(GetCustomLibraryPath()))
    {
        ReadModes(GetCustomLibraryPath(), manufacturer, name, list);
    }
    if (LibraryExists(GetGdtfLibraryPath()))
    {
        ReadModes(GetGdtfLibraryPath(), manufacturer, name, list);
    }
    return list;
}

// Each merge takes the result so far as its first list, so main library groups stay in front and
// modes from the later libraries are appended to them.
wxArrayString kbFixtureLibrary::ListFixturesOfManufacturer(const wxString& manufacturer)
{
    FindLibrary(GetLibraryPath());
    wxArrayString groups = ReadFixturesWithModes(GetLibraryPath(), manufacturer);
    if (LibraryExists(GetCustomLibraryPath()))
    {
        groups =
            MergeFixtureLists(groups, ReadFixturesWithModes(GetCustomLibraryPath(), manufacturer));
    }
    if (LibraryExists(GetGdtfLibraryPath()))
    {
        groups =
            MergeFixtureLists(groups, ReadFixturesWithModes(GetGdtfLibraryPath(), manufacturer));
    }
    return groups;
}

wxArrayString kbFixtureLibrary::GetFixtureList()
{
    // An empty index counts as not built, so a library without fixtures is read again on each
    // call.
    if (m_FixtureIndex.empty())
    {
        IndexLibraryFolder(GetLibraryPath());
        if (LibraryExists(GetCustomLibraryPath()))
        {
            IndexLibraryFolder(GetCustomLibraryPath());
        }
        if (LibraryExists(GetGdtfLibraryPath()))
        {
            IndexLibraryFolder(GetGdtfLibraryPath());
        }
    }
    wxArrayString copy;
    copy.Alloc(m_FixtureIndex.size());
    for (const wxString& entry : m_FixtureIndex)
    {
        copy.Add(entry);
    }
    return copy;
}

// The file comes back positioned on the fixture's line, ready for the kbLibFixture constructor,
// and the caller owns it.
std::unique_ptr<tsConfigFile> kbFixtureLibrary::SeekInLibraries(const wxString& manufacturer,
                                                                const wxString& name,
                                                                const wxString& mode)
{
    if (LibraryExists(GetCustomLibraryPath()))
    {
        auto file = OpenConfigFile(GetCustomLibraryPath());
        if (SeekFixture(*file, manufacturer, name, mode))
        {
            return file;
        }
    }
    auto file = OpenConfigFile(GetLibraryPath());
    if (SeekFixture(*file, manufacturer, name, mode))
    {
        return file;
    }
    return nullptr;
}

// The returned pointer is owned by the cache, or is the target itself. Null means that the fixture
// was not found.
kbLibFixture* kbFixtureLibrary::FindFixture(const wxString& manufacturer, const wxString& name,
                                            const wxString& mode, kbLibFixture* target)
{
    if (target == nullptr)
    {
        // Newest first, so of two cached fixtures with the same identity the one added last is
        // returned. A target skips this search because it is to be refreshed from the file.
        for (auto it = m_Fixtures.rbegin(); it != m_Fixtures.rend(); ++it)
        {
            const kbLibFixture& f = **it;
            if (f.GetManufacturer() == manufacturer && f.GetName() == name && f.GetMode() == mode)
            {
                return it->get();
            }
        }
    }
    // Manufacturer, name and mode joined into one key, so a fixture missed once is answered
    // without opening a file, with or without a target.
    const wxString key = manufacturer + kSeparator + name + kSeparator + mode;
    if (m_NotFound.Index(key, true) != wxNOT_FOUND)
    {
        return nullptr;
    }
    std::unique_ptr<tsConfigFile> file;
    // The prefix alone decides the library: such names are sought only in the GDTF file, and the
    // others never there.
    if (manufacturer.StartsWith(kGdtfPrefix))
    {
        const wxString gdtf = GetGdtfLibraryPath();
        if (!LibraryExists(gdtf))
        {
            return nullptr; // not remembered: a later import may bring it
        }
        file = OpenConfigFile(gdtf);
        if (!SeekFixture(*file, manufacturer, name, mode))
        {
            file.reset();
        }
    }
    else
    {
        file = SeekInLibraries(manufacturer, name, mode);
    }
    if (!file)
    {
        m_NotFound.Add(key);
        return nullptr;
    }
    auto fixture = std::make_shared<kbLibFixture>(*file, manufacturer, name, mode, this);
    if (target != nullptr)
    {
        // Copies into the caller's object instead of replacing it, so pointers to that object stay
        // valid.
        target->CopyFrom(*fixture);
        return target;
    }
    m_Fixtures.push_back(fixture);
    return fixture.get();
}

// Takes apart an entry of GetFixtureList. "Acme~~~Spot~~~Basic~~~(12)" becomes Acme, Spot and
// Basic; "Acme~~~Spot~~~(12)" has no mode field and gives an empty mode.
kbLibFixture* kbFixtureLibrary::FindFixtureFromString(const wxString& entry)
{
    DebugPrint("Lib Fix From Library String: " + entry + "\n");
    wxString text = entry;
    // Each pass cuts at the last "~": the first removes "(12)" with one of them, the other two
    // remove the rest of that separator.
    for (int i = 0; i < 3; ++i)
    {
        text = text.BeforeLast('~');
    }
    const int first = text.Find(kSeparator);
    const wxString manufacturer = first == wxNOT_FOUND ? text : text.Left(first);
    const wxString rest = first == wxNOT_FOUND ? wxString() : text.Mid(first + 3);
    wxString name = rest;
    wxString mode;
    const int second = rest.Find(kSeparator);
    if (second != wxNOT_FOUND)
    {
        name = rest.Left(second);
        mode = rest.Mid(second + 3);
    }
    return FindFixture(manufacturer, name, mode);
}

bool kbFixtureLibrary::ContainsFixture(kbLibFixture* fixture)
{
    if (fixture == nullptr)
    {
        return false;
    }
    const wxString manufacturer = fixture->GetManufacturer();
    const wxString name = fixture->GetName();
    const wxString mode = fixture->GetMode();
    // Passing the fixture as target makes this a refresh and keeps the cache out of it, so the
    // answer does not come from a cached copy.
    return FindFixture(manufacturer, name, mode, fixture) != nullptr;
}

// Overwrites the cached objects in place, so pointers already handed out stay valid and show the
// new data. A fixture found in neither the custom nor the main library keeps its old data.
void kbFixtureLibrary::LoadAllFixtures()
{
    for (const auto& cached : m_Fixtures)
    {
        const wxString manufacturer = cached->GetManufacturer();
        const wxString name = cached->GetName();
        const wxString mode = cached->GetMode();
        auto file = SeekInLibraries(manufacturer, name, mode);
        if (file)
        {
            kbLibFixture fresh(*file, manufacturer, name, mode, this);
            cached->CopyFrom(fresh);
        }
    }
}

kbLibMacro* kbFixtureLibrary::GetTestMacro(int position) const
{
    // The lower bound must be tested before the cast below, which would turn -1 into a huge index.
    if (position < 0 || position >= GetTestMacroCount())
    {
        return nullptr;
    }
    return m_TestMacros[static_cast<size_t>(position)].get();
}

void kbFixtureLibrary::LoadTestMacros()
{
    // ReadTestFile skips names it already knows, so a list left over from an earlier load would
    // suppress those macros.
    m_TestMacroNames.Clear();
    m_TestMacros.clear();
    // The custom file is read first, and since a known name is ignored later, its macro wins over
    // one of the same name in the main library.
    if (LibraryExists(GetCustomLibraryPath()))
    {
        ReadTestFile(SideFile(GetCustomLibraryPath(), "test.txt"));
    }
    ReadTestFile(SideFile(GetLibraryPath(), "test.txt"));
}

// With the library /lib/fixture.txt, the name show/a.gdtf ends up as
// /lib/GDTF/OriginalFiles/a.gdtf. An empty name falls back to the source's own file name.
wxString kbFixtureLibrary::CopyGdtfToLibrary(const wxString& sourcePath, const wxString& name,
                                             wxString* error)
{
    // Only a file name is taken from the caller, so the copy cannot land elsewhere.
    const wxString fileName = wxFileName(name.empty() ? sourcePath : name).GetFullName();
    const wxString library = GetLibraryPath();
    // This return and the one for an unopened source leave error untouched; it is filled only when
    // writing fails.
    if (fileName.empty() || library.empty())
    {
        return wxString();
    }
    const wxString sep(wxFileName::GetPathSeparator());
    const wxString destination =
        FolderOf(library) + sep + "GDTF" + sep + "OriginalFiles" + sep + fileName;
    // Read whole and written through the checked writer: a full disk never leaves half a
    // file there, and the reason names the destination.
    std::ifstream in(sourcePath.fn_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in.is_open() || in.bad())
    {
        return wxString();
    }
    int code = 0;
    if (platform::ReplaceFile(std::string(destination.fn_str()), bytes.str(), &code))
    {
        return destination;
    }
    if (error != nullptr)
    {
        *error = "Could not write \"" + destination +
                 "\": " + wxString::FromUTF8(platform::WriteErrorText(code));
    }
    return wxString();
}

// Reads forward and stops on the matching line, so GetString still yields that line and the next
// ReadLine what follows it. The search starts at the file's current position, which is why callers
// pass a freshly opened file.
bool kbFixtureLibrary::SeekFixture(tsConfigFile& file, const wxString& manufacturer,
                                   const wxString& name, const wxString& mode)
{
    if (!file.IsOpened())
    {
        ShowMessage("Unable to find the Fixture Library");
        return false;
    }
    if (manufacturer.empty())
    {
        return true;
    }
    const bool generic = manufacturer == "Generic";
    // Generic fixtures are expected from the top of the file, so there is no line to seek and the
    // reader starts with the first one.
    if (generic && name.empty())
    {
        return true;
    }
    // Fixtures ahead of the first manufacturer line count as Generic. For another manufacturer
    // current starts empty, so nothing matches before that manufacturer's own line.
    wxString current = generic ? wxString("Generic") : wxString();
    while (file.ReadLine())
    {
        switch (file.GetStringIndex(kFileKeys, -1))
        {
        case FileKeyManufacturer:
            current = file.GetString(0);
            if (!generic && current == manufacturer && name.empty() && mode.empty())
            {
                return true;
            }
            break;
        case FileKeyFixture:
            // For Generic the name alone decides; the mode is compared only for the other
            // manufacturers, and there an empty mode accepts the first one of that name.
            if (generic)
            {
                if (current == "Generic" && file.GetString(0) == name)
                {
                    return true;
                }
            }
            else if (!name.empty() && file.GetString(0) == name && current == manufacturer &&
                     (mode.empty() || file.GetString(1) == mode))
            {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// Each mode is a fixture line of its own, followed by its parameter lines. The channel count is
// known only when the next fixture, the next manufacturer or the end of the file is reached, so a
// mode is held in pending until then.
void kbFixtureLibrary::ReadModes(const wxString& path, const wxString& manufacturer,
                                 const wxString& name, wxArrayString& list)
{
    if (!LibraryExists(path))
    {
        return;
    }
    auto file = OpenConfigFile(path);
    if (!SeekFixture(*file, manufacturer, name, wxString()))
    {
        return;
    }
    // SeekFixture stopped on the first mode's line, so its mode name is taken here, before
    // ReadLine moves on.
    wxString pending = file->GetString(1);
    wxString parts = " (";
    int count = 0;
    auto emit = [&]()
    {
        // A fixture line without a mode name adds nothing to the list.
        if (!pending.empty())
        {
            AddUnique(list, pending + parts + wxString::Format("%d)", count));
        }
    };
    while (file->ReadLine())
    {
        switch (file->GetStringIndex(kFileKeys, -1))
        {
        case FileKeyParameter:
            // A break closes one run of channels and is itself the first channel of the next.
            // Three parameters, a break and two more give count 3, then parts " (3+" and count 1,
            // then count 3: "Basic (3+3)".
            if (file->GetString(1).EndsWith("break"))
            {
                parts += wxString::Format("%d+", count);
                count = 1;
            }
            else
            {
                ++count;
            }
            break;
        case FileKeyFixture:
            emit();
            // The modes of a fixture must stand together: the first line with another name ends
            // the search, even if the name returns later.
            if (file->GetString(0) != name)
            {
                return;
            }
            pending = file->GetString(1);
            parts = " (";
            count = 0;
            break;
        case FileKeyManufacturer:
            emit();
            return;
        default:
            break;
        }
    }
    // The last mode of the file has no following line to trigger it.
    emit();
}

// Gives a flat list such as "~~~", "Spot", "Basic", "Extended", "~~~", "Wash", "Basic", the form
// that MergeFixtureLists expects.
wxArrayString kbFixtureLibrary::ReadFixturesWithModes(const wxString& path,
                                                      const wxString& manufacturer)
{
    wxArrayString result;
    auto file = OpenConfigFile(path);
    if (!SeekFixture(*file, manufacturer, wxString(), wxString()))
    {
        return result;
    }
    wxString previous;
    bool first = true;
    while (file->ReadLine())
    {
        const int key = file->GetStringIndex(kFileKeys, -1);
        if (key == FileKeyManufacturer)
        {
            break;
        }
        if (key != FileKeyFixture)
        {
            continue;
        }
        const wxString fixture = file->GetString(0);
        // Only neighbouring lines with the same name share a group. The first flag lets the very
        // first fixture open one even if its name is empty, like previous at that point.
        if (first || fixture != previous)
        {
            result.Add(kSeparator);
            result.Add(fixture);
            if (file->GetCount() > 1)
            {
                result.Add(file->GetString(1));
            }
        }
        else
        {
            result.Add(file->GetString(1));
        }
        previous = fixture;
        first = false;
    }
    return result;
}

void kbFixtureLibrary::ReadFixtureNames(const wxString& path, const wxString& manufacturer,
                                        wxArrayString& list)
{
    if (!LibraryExists(path))
    {
        return;
    }
    auto file = OpenConfigFile(path);
    if (!SeekFixture(*file, manufacturer, wxString(), wxString()))
    {
        return;
    }
    while (file->ReadLine())
    {
        const int key = file->GetStringIndex(kFileKeys, -1);
        // The next manufacturer line ends this manufacturer's section, so a second section of the
        // same name further down is not read.
        if (key == FileKeyManufacturer)
        {
            break;
        }
        if (key == FileKeyFixture)
        {
            AddUnique(list, file->GetString(0));
        }
    }
}

void kbFixtureLibrary::ReadManufacturers(const wxString& path, wxArrayString& list)
{
    if (!LibraryExists(path))
    {
        return;
    }
    auto file = OpenConfigFile(path);
    // Offered even when no line names it, because fixtures ahead of the first manufacturer line
    // belong to it.
    AddUnique(list, "Generic");
    while (file->ReadLine())
    {
        if (file->GetStringIndex(kFileKeys, -1) == FileKeyManufacturer)
        {
            AddUnique(list, file->GetString(0));
        }
    }
}

void kbFixtureLibrary::AddIndexEntry(std::wstring entry)
{
    // The set rejects an entry that is already indexed, channel count included, while the vector
    // keeps the order of arrival. The text is read back from the set because entry has been moved
    // from.
    auto inserted = m_Indexed.insert(std::move(entry));
    if (inserted.second)
    {
        m_FixtureIndex.emplace_back(*inserted.first);
    }
}

// Builds one entry per fixture line, completed only when the next fixture line or the end of the
// file shows that its parameters have all been counted.
void kbFixtureLibrary::IndexLibraryFolder(const wxString& path)
{
    wxString libraryPath = path;
    if (!LibraryExists(libraryPath))
    {
        FindLibrary(GetLibraryPath());
        libraryPath = GetLibraryPath();
    }
    if (libraryPath.empty())
    {
        ShowMessage("You need to have a Fixture Library to add Fixtures.");
        return;
    }
    auto file = OpenConfigFile(libraryPath);
    if (!file->IsOpened())
    {
        ShowMessage("Unable to find the Fixture Library");
        return;
    }
    wxString current = "Generic";
    wxString pending;
    wxString previous;
    wxString previousManufacturer;
    bool hasPending = false;
    bool hasPrevious = false;
    int count = 0;
    // Writes the fixture collected so far, under the manufacturer it was read under. Before the
    // first fixture line there is none, and nothing is added.
    auto enter = [&]()
    {
        if (!hasPending && !hasPrevious)
        {
            return;
        }
        std::wstring entry = (hasPending ? current : previousManufacturer).ToStdWstring();
        entry += L"~~~";
        entry += (hasPending ? pending : previous).ToStdWstring();
        entry += L"~~~(";
        entry += std::to_wstring(count);
        entry += L')';
        AddIndexEntry(std::move(entry));
    };
    while (file->ReadLine())
    {
        switch (file->GetStringIndex(kFileKeys, -1))
        {
        case FileKeyManufacturer:
            // The finished fixture is still unwritten when the manufacturer changes, so it is put
            // aside with its old manufacturer. With Acme, Spot, two parameters, then Beta and
            // Wash, the line for Wash writes "Acme~~~Spot~~~(2)". A second manufacturer line in a
            // row leaves what was put aside alone.
            if (hasPending)
            {
                previous = pending;
                previousManufacturer = current;
                hasPrevious = true;
                hasPending = false;
            }
            current = file->GetString(0);
            break;
        case FileKeyFixture:
            enter();
            pending = file->GetString(0);
            if (file->GetCount() > 1)
            {
                pending += kSeparator + file->GetString(1);
            }
            hasPending = true;
            // Set only after enter has written the fixture that was put aside, which must not be
            // written again.
            hasPrevious = false;
            count = 0;
            break;
        case FileKeyParameter:
            ++count;
            break;
        default:
            break;
        }
    }
    enter();
}

wxString kbFixtureLibrary::FindManufacturerFile(const wxString& manufacturer, const wxString& path)
{
    if (!LibraryExists(path))
    {
        return wxString();
    }
    auto file = OpenConfigFile(path);
    while (file->ReadLine())
    {
        if (file->GetStringIndex(kFileKeys, -1) == FileKeyManufacturer)
        {
            const wxString name = file->GetString(0);
            DebugPrint(name + "\n");
            if (name == manufacturer)
            {
                // Includes are followed while reading, so this can be an included file and not the
                // one passed in. The first match wins.
                return file->GetInnermostPath();
            }
        }
    }
    return wxString();
}

void kbFixtureLibrary::ReadParameterCategories()
{
    // Cleared before the file is looked for, so a library without parameter.txt leaves empty lists
    // and not those of the previous library.
    m_BasicNames.Clear();
    m_ColourNames.Clear();
    m_BeamNames.Clear();
    const wxString path = SideFile(GetLibraryPath(), "parameter.txt");
    if (!LibraryExists(path))
    {
        return;
    }
    static const wchar_t* const keys[] = {L"basic", L"colour", L"beam", nullptr};
    auto file = OpenConfigFile(path);
    while (file->ReadLine())
    {
        switch (file->GetStringIndex(keys, -1))
        {
        case 0:
            m_BasicNames.Add(file->GetString(0));
            break;
        case 1:
            m_ColourNames.Add(file->GetString(0));
            break;
        case 2:
            m_BeamNames.Add(file->GetString(0));
            break;
        default:
            break;
        }
    }
}

// Adds to the macros already loaded, so it can run once per library. Step lines belong to the
// macro line above them; steps ahead of any macro are ignored.
void kbFixtureLibrary::ReadTestFile(const wxString& path)
{
    auto file = OpenConfigFile(path);
    if (!file->IsOpened())
    {
        ShowMessage("Unable to find the test.txt");
        return;
    }
    static const wchar_t* const keys[] = {L"macro", L"step", nullptr};
    kbLibMacro* current = nullptr;
    while (file->ReadLine())
    {
        switch (file->GetStringIndex(keys, -1))
        {
        case 0:
        {
            const wxString name = file->GetString(0);
            if (m_TestMacroNames.Index(name, true) != wxNOT_FOUND)
            {
                current = nullptr; // a known name: this one and its steps are ignored
                break;
            }
            m_TestMacroNames.Add(name);
            auto macro = std::make_shared<kbLibMacro>(*file);
            // A plain pointer is enough: the list below shares ownership, and its growth moves the
            // shared pointers but not the macro.
            current = macro.get();
            m_TestMacros.push_back(std::move(macro));
            break;
        }
        case 1:
            if (current != nullptr)
            {
                current->AddStep(*file);
            }
            break;
        default:
            break;
        }
    }
}

// Groups of the first list come first, each extended by the second list's modes for that name;
// groups found only in the second follow. Spot with Basic, merged with Spot with Extended and Wash
// with Basic, gives Spot with Basic and Extended, then Wash with Basic.
wxArrayString kbFixtureLibrary::MergeFixtureLists(const wxArrayString& first,
                                                  const wxArrayString& second)
{
    wxArrayString result;
    // Written as i + 1 < size because size - 1 would wrap around on an empty list; it also keeps
    // the name after a separator within range.
    for (size_t i = 0; i + 1 < first.size(); ++i)
    {
        if (first[i] != kSeparator)
        {
            continue;
        }
        wxArrayString group;
        CopyFixtureGroup(first, first[i + 1], group);
        CopyFixtureGroup(second, first[i + 1], group);
        result.Add(kSeparator);
        for (const wxString& s : group)
        {
            result.Add(s);
        }
    }
    for (size_t i = 0; i + 1 < second.size(); ++i)
    {
        // A name already in the result was merged by the first loop and must not open a second
        // group.
        if (second[i] != kSeparator || result.Index(second[i + 1], true) != wxNOT_FOUND)
        {
            continue;
        }
        wxArrayString group;
        CopyFixtureGroup(second, second[i + 1], group);
        result.Add(kSeparator);
        for (const wxString& s : group)
        {
            result.Add(s);
        }
    }
    Trace("----- Array 1 -----", first);
    Trace("----- Array 2 -----", second);
    Trace("----- Result -----", result);
    return result;
}
