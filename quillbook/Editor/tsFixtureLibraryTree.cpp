/*
 * Holds a fixture library in a tree control, reads it from text files and writes it back.
 * LoadLibrary makes manufacturers and fixtures at once but keeps the lines below a fixture as
 * text; FillItem, called by the child accessors, has Fill turn them into items when somebody first
 * asks. Both paths use HandleLine, with a ReadState that says where the next line belongs. While
 * loading, LayoutReading notes which source lines made which item, and the resulting m_Layout is
 * what SaveInPlace needs. m_PendingCount counts the fixtures still waiting, and m_KeptLines owns
 * the text they point into.
 */
#include "Editor/tsFixtureLibraryTree.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <wx/filename.h>

#include "ConfigFile/tsConfigFile.h"
#include "Dialog/kbAppSignals.h"
#include "Dialog/kbMessageSink.h"
#include "Editor/tsAtomicFileSet.h"
#include "Editor/tsFixtureBodyLines.h"
#include "Editor/tsLibraryLayout.h"
#include "Editor/tsLibraryText.h"
#include "Editor/tsLostLines.h"

tsFixtureLibraryTree::tsFixtureLibraryTree(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(150, 200),
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, wxDefaultValidator,
                 "treeCtrl")
{
    // The children have to exist before the control opens the item. Skip then lets the control's
    // own handling run.
    Bind(wxEVT_TREE_ITEM_EXPANDING,
         [this](wxTreeEvent& event)
         {
             FillItem(event.GetItem());
             event.Skip();
         });
    // Typing a letter finds the next item whose label starts with it, among all items.
    Bind(wxEVT_CHAR,
         [this](wxKeyEvent& event)
         {
             const int c = event.GetKeyCode();
             // Once nothing waits, the count makes this test cheap. Keys with modifiers are left
             // out, since they are not typed text for the search.
             if (m_PendingCount > 0 && !event.HasModifiers() &&
                 ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '_'))
             {
                 FillAll();
             }
             event.Skip();
         });
    NewLibrary();
}

tsFixtureLibraryTree::~tsFixtureLibraryTree()
{
    // The items' data tell this object when they go: empty the tree while it still exists.
    DeleteAllItems();
}

namespace
{
/// Takes the tree's delete notices ahead of its handlers, and only those.
class DeleteNoticeSink final : public wxEvtHandler
{
public:
    // Returning true marks the delete notice as handled, so it goes no further; other events take
    // the normal way along the handler chain.
    bool ProcessEvent(wxEvent& event) override
    {
        return event.GetEventType() == wxEVT_TREE_DELETE_ITEM || wxEvtHandler::ProcessEvent(event);
    }
};
} // namespace

void tsFixtureLibraryTree::DeleteAllItemsQuietly()
{
    // The sink lives on the stack, so it must be popped before this method returns, and false
    // keeps PopEventHandler from deleting it.
    DeleteNoticeSink sink;
    PushEventHandler(&sink);
    DeleteAllItems();
    PopEventHandler(false);
}

// Starts with a single empty manufacturer. The old items go first because a tree control takes
// only one root. Without a layout, SaveInPlace returns false until a library has been loaded.
void tsFixtureLibraryTree::NewLibrary()
{
    DeleteAllItemsQuietly();
    const wxTreeItemId root = AddRoot(wxString());
    AddItem(root, new TreeItem_Manufacturer(this, "New Manufacturer", false, true));
    m_Layout.reset();
    m_Modified = false;
}

int tsFixtureLibraryTree::GetManufacturerCount() const
{
    const wxTreeItemId root = GetRootItem();
    return root.IsOk() ? static_cast<int>(GetChildrenCount(root, false)) : 0;
}

// Null for an invalid id and for an item without data, such as the hidden root; callers use this
// instead of checking the id first.
FixtureLibraryTreeItem* tsFixtureLibraryTree::GetData(const wxTreeItemId& item) const
{
    return item.IsOk() ? dynamic_cast<FixtureLibraryTreeItem*>(GetItemData(item)) : nullptr;
}

int tsFixtureLibraryTree::GetKind(const wxTreeItemId& item) const
{
    const FixtureLibraryTreeItem* data = GetData(item);
    return data != nullptr ? data->GetTypeId() : FixtureLibraryTreeItem::KindNone;
}

// Appends the item and hands its data over to the tree, which deletes it together with the item.
wxTreeItemId tsFixtureLibraryTree::AddItem(const wxTreeItemId& parent, FixtureLibraryTreeItem* data)
{
    // A parameter's label needs its place in the tree; every other label is known before.
    if (data->GetTypeId() != FixtureLibraryTreeItem::KindParameter)
    {
        return AppendItem(parent, data->GetDisplayText(), -1, -1, data);
    }
    // The dash stands in until the item has its place; only then can the display text be worked
    // out.
    const wxTreeItemId item = AppendItem(parent, "-", -1, -1, data);
    SetItemText(item, data->GetDisplayText());
    return item;
}

// An invalid previous means the front: the item goes to position 0 of the parent. Parameters get
// their label after insertion, as in AddItem.
wxTreeItemId tsFixtureLibraryTree::InsertAfter(const wxTreeItemId& parent,
                                               const wxTreeItemId& previous,
                                               FixtureLibraryTreeItem* data)
{
    const bool later = data->GetTypeId() == FixtureLibraryTreeItem::KindParameter;
    const wxString label = later ? wxString("-") : data->GetDisplayText();
    const wxTreeItemId item = previous.IsOk() ? InsertItem(parent, previous, label, -1, -1, data)
                                              : InsertItem(parent, 0, label, -1, -1, data);
    if (later)
    {
        SetItemText(item, data->GetDisplayText());
    }
    return item;
}

// Without previous the fixture goes to the end, or to the front when first is set.
wxTreeItemId tsFixtureLibraryTree::AddFixture(const wxTreeItemId& manufacturer,
                                              TreeItem_Fixture* fixture,
                                              const wxTreeItemId& previous, bool first)
{
    const wxTreeItemId item = previous.IsOk() || first ? InsertAfter(manufacturer, previous, fixture)
                                                       : AddItem(manufacturer, fixture);
    // The order matters: code that looks up a fixture's groups expects the parameters as child 0
    // and the macros as child 1.
    AddItem(item, new TreeItem_ParameterGroup(this));
    AddItem(item, new TreeItem_MacroGroup(this));
    return item;
}

// Counts from 0 and gives an invalid id when there are fewer children. It starts with this class's
// GetFirstChild, so a waiting fixture is filled first.
wxTreeItemId tsFixtureLibraryTree::GetNthChild(const wxTreeItemId& parent, int index) const
{
    wxTreeItemIdValue cookie;
    wxTreeItemId c = GetFirstChild(parent, cookie);
    for (int i = 0; i < index && c.IsOk(); ++i)
    {
        c = GetNextChild(parent, cookie);
    }
    return c;
}

// The copied item is remembered by its data, which knows its own id. ForgetItem clears the
// pointer, so no id of a deleted item comes back.
wxTreeItemId tsFixtureLibraryTree::GetCopiedItem() const
{
    return m_Copied != nullptr ? m_Copied->GetId() : wxTreeItemId();
}

void tsFixtureLibraryTree::SetCopiedItem(const wxTreeItemId& item)
{
    m_Copied = GetData(item);
}

// Drops the pointers kept to this data before it goes. Only addresses are compared; the data
// itself is not looked into.
void tsFixtureLibraryTree::ForgetItem(const FixtureLibraryTreeItem* data)
{
    if (m_Copied == data)
    {
        m_Copied = nullptr;
    }
    if (m_Shown == data)
    {
        m_Shown = nullptr;
    }
}

// ---- reading ----

namespace
{
// The values are positions in kKeys, so both lists must keep the same order. A key word not listed
// there gives -1 and ends in the default branches.
enum Key
{
    KeyManufacturer,
    KeyFixture,
    KeyMode,
    KeyParameter,
    KeyOption,
    KeyDefault,
    KeyHighlight,
    KeyBacklight,
    KeyLimit,
    KeyRange,
    KeyMacro,
    KeyStep,
    KeyColor,
    KeyMatrix
};

// The null pointer ends the list for GetStringIndex.
const wchar_t* const kKeys[] = {L"manufacturer", L"fixture", L"mode",  L"parameter", L"option",
                                L"default",      L"highlight", L"backlight", L"limit", L"range",
                                L"macro",        L"step",    L"color", L"matrix",    nullptr};

/// The flag a flag word item adds, 0 for any other item; compared in place, as the
/// tokenizer holds it (a library has hundreds of thousands of these words).
int FlagOfItem(const tsConfigFile& file, int index)
{
    // The two arrays run in parallel: "fine" is at position 1 and gives the flag at position 1.
    static const wchar_t* const words[] = {L"htp", L"fine", L"snap", L"break", L"skip", nullptr};
    static const int flags[] = {TreeItem_Parameter::FlagHtp, TreeItem_Parameter::FlagFine,
                                TreeItem_Parameter::FlagSnap, TreeItem_Parameter::FlagBreak,
                                TreeItem_Parameter::FlagSkip};
    const int i = file.GetStringIndex(words, index);
    return i >= 0 ? flags[i] : 0;
}

// The position of the word, or -1. The comparison is exact: "ll" in the list of corners gives 2,
// "LL" gives -1.
int IndexOf(const wxString& word, std::initializer_list<const char*> words)
{
    int i = 0;
    for (const char* w : words)
    {
        if (word == w)
        {
            return i;
        }
        ++i;
    }
    return -1;
}
} // namespace

// The place reached in a read: the items that the next line may go under. An invalid id means that
// there is no such parent, and HandleLine then leaves the line out.
struct tsFixtureLibraryTree::ReadState
{
    wxTreeItemId root;
    wxTreeItemId manufacturer;
    wxTreeItemId fixture;
    wxTreeItemId parameterGroup;
    wxTreeItemId macroGroup;
    wxTreeItemId parameter;
    wxTreeItemId macro;
    FixtureLibraryTreeItem* last = nullptr; // where lines the editor does not model go
    // Not reset between fixtures, because a matrix line can still be waiting when the next fixture
    // starts.
    tsFixtureBodyLines::Matrix matrix;
    // The channel of the last parameter made, kept as a running number so that the label needs no
    // search of the tree.
    int channel = 0;

    // The fixture whose lines are being kept for later, and what they have made so far.
    TreeItem_Fixture* keeping = nullptr;
    // These three follow what HandleLine would have done with lines that are only stored for now.
    // They tell whether an unknown line still belongs to the fixture itself.
    bool keptParameter = false;
    bool keptMacro = false;
    bool lastIsFixture = false;
};

// Gathers, during a load, the line at which each manufacturer and fixture starts in its file.
// Finish then cuts the files into spans between these lines. Start must come first, as the opened
// library has to be files[0].
struct tsFixtureLibraryTree::LayoutReading
{
    struct FileAnchors
    {
        std::shared_ptr<tsLibrarySource> source;
        // Line numbers from 0 with the item that starts there. They rise while reading; Finish
        // adds the include lines with a null item and sorts again.
        std::vector<std::pair<size_t, FixtureLibraryTreeItem*>> anchors;
        bool repeated = false;
    };
    std::unique_ptr<tsLibraryLayout> layout = std::make_unique<tsLibraryLayout>();
    std::vector<FileAnchors> files;
    // From the canonical path to the position in files.
    std::map<wxString, size_t> index;
    // The slot of the "Generic" manufacturer that has no line of its own; -1 when there is none.
    int genericSlot = -1;
    // Set when the layout cannot be relied on: a file could not be read again or the load was
    // broken off.
    bool failed = false;
    wxString lastPath;
    size_t lastIndex = 0;
    std::map<wxString, int> stops;

    /// One record per file however its path is spelt.
    static wxString Key(const wxString& path)
    {
        // canonical needs an existing file and resolves links and dots. When it fails, the path
        // serves as its own key.
        std::error_code ec;
        const std::filesystem::path real =
            std::filesystem::canonical(std::filesystem::path(std::string(path.fn_str())), ec);
        return ec ? path : wxString(real.string());
    }
    FileAnchors* FileNamed(const wxString& path)
    {
        // emplace leaves an existing entry alone, so the file is read only the first time it is
        // named. The value is the position that the new record is about to take.
        const auto [it, added] = index.emplace(Key(path), files.size());
        if (added)
        {
            files.emplace_back();
            files.back().source = tsLibrarySource::Read(path);
            failed = failed || files.back().source == nullptr;
        }
        // The pointer holds only until files grows again, which is why Anchor keeps a position
        // instead.
        return &files[it->second];
    }
    void Start(const wxString& path) { FileNamed(path); }
    /// Where the item's line stands; false for a file read again through another include.
    bool Anchor(const tsConfigFile& file, FixtureLibraryTreeItem* item)
    {
        // Most lines come from the file of the line before.
        const wxString path = file.GetInnermostPath();
        if (path != lastPath)
        {
            lastPath = path;
            const FileAnchors* named = FileNamed(path);
            lastIndex = static_cast<size_t>(named - files.data());
        }
        FileAnchors* f = &files[lastIndex];
        // The reader counts lines from 1, the spans from 0; max keeps a line number of 0 from
        // wrapping round.
        const size_t line = static_cast<size_t>(std::max(file.GetLineNumber() - 1, 0));
        if (f->repeated || (!f->anchors.empty() && line <= f->anchors.back().first))
        {
            f->repeated = true;
            return false;
        }
        f->anchors.emplace_back(line, item);
        return true;
    }
    /// The file an include line names, as the reader finds it (empty when it names none).
    static wxString IncludedPath(const tsLibrarySource& from, std::wstring_view line)
    {
        const size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos)
        {
            return wxString();
        }
        // For a line in /lib/fixture.lib with the value "parts\wash.txt" in quotes, the quotes go,
        // the backslash turns and the result is /lib/parts/wash.txt.
        wxString name(std::wstring(line.substr(equals + 1)));
        name.Trim(true).Trim(false);
        // The length test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (name.length() >= 2 && name.StartsWith("\"") && name.EndsWith("\""))
        {
            name = name.Mid(1, name.length() - 2);
        }
        name.Replace("\\", "/");
        if (name.empty())
        {
            return wxString();
        }
        wxFileName path(wxFileName(from.path).GetPath() + "/" + name);
        path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        return path.GetFullPath();
    }
    // Turns the anchors into pieces for each file and gives the items their spans. It may run only
    // after the load has ended its last fixture, because waiting fixtures are treated differently.
    std::unique_ptr<tsLibraryLayout> Finish(const tsFixtureLibraryTree& tree)
    {
        if (failed)
        {
            return nullptr; // a file changed under the reader: no save in place
        }
        // The size is read anew on each round: files added below for includes are visited by this
        // same loop, so nested includes are found too.
        for (size_t fi = 0; fi < files.size(); ++fi)
        {
            // A copy of the pointer, not a reference into files, as FileNamed may move the
            // records.
            const std::shared_ptr<const tsLibrarySource> source = files[fi].source;
            const size_t count = source->LineCount();
            for (size_t i = 0; i < count; ++i)
            {
                if (tsLostLines::IsIncludeLine(source->Line(i)))
                {
                    files[fi].anchors.emplace_back(i, nullptr);
                    // A file that holds only includes is part of the layout too: new
                    // includes may go there (fixture.txt opened through fixture.lib).
                    const wxString included = IncludedPath(*source, source->Line(i));
                    // A file already in the index is not added again, so two files that include
                    // each other do not keep the loop going.
                    if (!included.empty() && index.count(Key(included)) == 0 &&
                        wxFileName::FileExists(included))
                    {
                        FileNamed(included);
                        if (failed)
                        {
                            return nullptr;
                        }
                    }
                }
            }
            // The reference is taken only now, after the last call that could make files grow.
            FileAnchors& f = files[fi];
            std::stable_sort(f.anchors.begin(), f.anchors.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            tsLibraryLayout::File file;
            file.source = source;
            auto span = [&](size_t first, size_t last)
            {
                tsLibrarySpan s;
                s.file = source;
                s.first = first;
                s.last = last;
                return s;
            };
            // Lines ahead of the first anchor belong to no item and become a piece of their own; a
            // file without anchors is one such piece.
            const size_t headEnd = f.anchors.empty() ? count : f.anchors.front().first;
            if (headEnd > 0)
            {
                file.pieces.push_back({tsLibraryLayout::Piece::Kind::Lines, span(0, headEnd), -1});
            }
            // The items of "Generic" have their place in the opened file, after its leading lines.
            if (fi == 0 && genericSlot >= 0)
            {
                file.pieces.push_back({tsLibraryLayout::Piece::Kind::Generic, {}, genericSlot});
            }
            for (size_t k = 0; k < f.anchors.size(); ++k)
            {
                // A span runs up to the next anchor, which is not part of it. Anchors at 3, 5 and
                // 20 in a file of 30 lines give 3 to 5, 5 to 20 and 20 to 30.
                const size_t first = f.anchors[k].first;
                const size_t last = k + 1 < f.anchors.size() ? f.anchors[k + 1].first : count;
                FixtureLibraryTreeItem* item = f.anchors[k].second;
                if (item == nullptr)
                {
                    file.pieces.push_back(
                        {tsLibraryLayout::Piece::Kind::Lines, span(first, last), -1});
                }
                else if (auto* m = dynamic_cast<TreeItem_Manufacturer*>(item))
                {
                    // The head holds the manufacturer's line and what follows up to its first
                    // anchor. The piece names the slot rather than the fixtures that will be
                    // written there.
                    m->Head = span(first, last);
                    m->ReadName = m->Name;
                    file.pieces.push_back(
                        {tsLibraryLayout::Piece::Kind::Manufacturers, {}, m->Slot});
                }
                else if (auto* fixture = dynamic_cast<TreeItem_Fixture*>(item))
                {
                    // No piece is added for a fixture: its lines stay with the item. The values as
                    // read are copied now, when its colour line has been seen too.
                    fixture->Source = span(first, last);
                    fixture->ReadType = fixture->Type;
                    fixture->ReadMode = fixture->Mode;
                    fixture->ReadColour = fixture->DefaultColour;
                    // A fixture that still waits gets its print from Fill, once its children
                    // exist.
                    if (!fixture->Pending.IsWaiting())
                    {
                        fixture->BodyPrint = tsLibraryText::FixtureBodyText(tree, fixture->GetId());
                        fixture->BodyPrinted = true;
                    }
                }
            }
            // 0 stands for a file that was read to its end.
            const auto stop = stops.find(Key(source->path));
            file.stoppedAt = stop != stops.end() ? stop->second : 0;
            layout->files.push_back(std::move(file));
        }
        // The layout is a member, so it has to be moved out; Finish can therefore be called only
        // once.
        return std::move(layout);
    }
};

// Returns 0 when the library was read and -1 when it is too big or cannot be opened. The tree on
// show is left alone until both checks have passed.
int tsFixtureLibraryTree::LoadLibrary(const wxString& path)
{
    tsConfigFileOptions options;
    std::vector<std::pair<wxString, int>> stops; // files whose reading a syntax error ended
    options.reporter = [&stops](const tsConfigFileError& e)
    {
        if (e.fatal)
        {
            stops.emplace_back(e.path, e.line);
        }
        kbShowMessage(
            e.path,
            wxString::Format("Config File Error on Line %d:%d\n%s", e.line, e.column, e.detail),
            wxOK | wxCENTRE);
    };
    // A library many times the size of any real one would hold the window for minutes.
    options.maxTotalBytes = MaxLibraryBytes;
    tsConfigFile file(path, tsConfigFile::ModeKeyed, options);
    if (file.IsTooBig())
    {
        kbShowMessage(
            wxString::Format("%s is larger than %d MB: Quillbook opens libraries of up to "
                             "%d MB.",
                             path, int(MaxLibraryBytes >> 20), int(MaxLibraryBytes >> 20)),
            "Message", wxOK | wxICON_ERROR | wxCENTRE);
        return -1;
    }
    if (!file.IsOpened())
    {
        kbShowMessage("Unable to open Library", "Message", wxOK | wxCENTRE);
        return -1;
    }
    // The old items must be gone before m_KeptLines is cleared, as waiting fixtures point into
    // that text.
    m_Copied = nullptr;
    DeleteAllItemsQuietly();
    m_PendingCount = 0;
    m_KeptLines.clear();
    ReadState state;
    state.root = AddRoot(wxString());
    LayoutReading layout;
    layout.Start(file.GetFullPath());
    // In such a file fixtures may stand before any manufacturer line. They go under "Generic"; in
    // other files a fixture without a manufacturer is left out.
    if (path.EndsWith("fixture.txt"))
    {
        auto* generic = new TreeItem_Manufacturer(this, "Generic", true, true);
        generic->Slot = layout.genericSlot = layout.layout->nextSlot++;
        state.manufacturer = AddItem(state.root, generic);
        state.last = generic;
    }
    size_t lines = 0;
    while (file.ReadLine())
    {
        // A close signal ends the read: the window closes as soon as the load returns.
        if ((++lines & 0xFFF) == 0 && kbCloseRequested())
        {
            // Only part of the library is in the tree now. Marking the layout as failed makes
            // SaveInPlace refuse, so the missing rest is not written away.
            layout.failed = true;
            break;
        }
        const int key = file.GetStringIndex(kKeys, -1);
        // Either key closes the fixture before it, whose kept lines must be stored before state
        // moves on.
        if (key == KeyManufacturer || key == KeyFixture)
        {
            EndFixtureLines(state);
        }
        // A line for later is added to m_Collecting as read; a line that counts at once falls
        // through to HandleLine.
        if (state.keeping != nullptr && Collect(state, key, file) == LineUse::Store)
        {
            const wxString& line = file.GetWholeLine();
            m_Collecting.append(line.wc_str(), line.length());
            m_Collecting.push_back(L'\n');
            continue;
        }
        if (key == KeyFixture)
        {
            // Cleared before the manufacturer is checked: otherwise the lines below a fixture that
            // is left out would land in the one before it.
            state.fixture = state.parameterGroup = state.macroGroup = state.parameter =
                state.macro = wxTreeItemId();
            state.last = nullptr;
            if (!state.manufacturer.IsOk())
            {
                continue;
            }
            auto* f = new TreeItem_Fixture(this, file.GetString(0),
                                           file.GetCount() >= 2 ? file.GetString(1) : wxString(),
                                           true);
            if (const auto* m =
                    dynamic_cast<const TreeItem_Manufacturer*>(GetData(state.manufacturer)))
            {
                // Remembers under which manufacturer the fixture was read, even if it is moved in
                // the tree later.
                f->ReadSlot = m->Slot;
            }
            layout.Anchor(file, f);
            state.fixture = AddItem(state.manufacturer, f);
            state.last = f;
            state.keeping = f;
            // Fill starts from the matrix state as it was here, not as it is at the end of the
            // load.
            f->Pending.matrix = state.matrix;
            m_Collecting.clear();
            state.keptParameter = state.keptMacro = false;
            state.lastIsFixture = true;
            continue;
        }
        HandleLine(state, key, file);
        if (key == KeyManufacturer)
        {
            // HandleLine has just made this item, so the cast needs no check.
            auto* m = static_cast<TreeItem_Manufacturer*>(GetData(state.manufacturer));
            m->Slot = layout.layout->nextSlot++;
            if (!layout.Anchor(file, m))
            {
                // The file came by a second time, so this manufacturer has no place of its own in
                // the layout.
                m->Slot = tsLibraryLayout::RepeatedSlot;
            }
        }
    }
    // No further line closes the last fixture. Finish looks at whether a fixture waits, so this
    // has to come before it.
    EndFixtureLines(state);
    for (const auto& [stopped, line] : stops)
    {
        // The reader's spelling of a path may differ from the layout's, so both sides go through
        // Key.
        layout.stops[LayoutReading::Key(stopped)] = line;
    }
    m_Layout = layout.Finish(*this);
    m_Modified = false;
    return 0;
}

// Decides for a line below a fixture whether HandleLine acts on it now or whether its text is
// stored for Fill.
tsFixtureLibraryTree::LineUse tsFixtureLibraryTree::Collect(ReadState& state, int key,
                                                            const tsConfigFile& file)
{
    // Only what the fixture itself takes acts now; the matrix state is followed as well,
    // since a matrix line of one fixture can reach the first parameter of the next.
    switch (key)
    {
    case KeyColor:
        return LineUse::Now;
    // Handled and stored: the state is needed for the fixtures that follow, and Fill meets the
    // same line again from the earlier state.
    case KeyMatrix:
        HandleLine(state, key, file);
        return LineUse::Store;
    case KeyParameter:
        // A parameter uses up a waiting matrix line, just as it does in HandleLine.
        state.matrix.pending = false;
        state.keptParameter = true;
        state.lastIsFixture = false;
        return LineUse::Store;
    case KeyMacro:
        state.keptMacro = true;
        state.lastIsFixture = false;
        return LineUse::Store;
    case KeyRange:
        // A range with no parameter before it makes no item, so the fixture goes on owning the
        // unknown lines after it. The same holds for a step without a macro.
        state.lastIsFixture = state.lastIsFixture && !state.keptParameter;
        return LineUse::Store;
    case KeyStep:
        state.lastIsFixture = state.lastIsFixture && !state.keptMacro;
        return LineUse::Store;
    case KeyOption:
    case KeyDefault:
    case KeyHighlight:
    case KeyBacklight:
    case KeyLimit:
        return LineUse::Store;
    default:
        // A line the editor does not model belongs to the fixture until a child is read.
        return state.lastIsFixture ? LineUse::Now : LineUse::Store;
    }
}

// Closes the fixture being kept, if there is one. With no lines it gets its two empty groups at
// once; otherwise its text is stored and it starts to wait.
void tsFixtureLibraryTree::EndFixtureLines(ReadState& state)
{
    if (state.keeping == nullptr)
    {
        return;
    }
    if (m_Collecting.empty())
    {
        state.keeping->Pending = tsFixtureBodyLines();
        AddItem(state.fixture, new TreeItem_ParameterGroup(this));
        AddItem(state.fixture, new TreeItem_MacroGroup(this));
    }
    else
    {
        // Many short bodies share one block; a body longer than this gets a block of its own size.
        constexpr size_t blockLength = 16 * 1024;
        // Text is added only where the reserved room is enough. If append had to grow the string,
        // the pointers of fixtures already stored in this block would dangle.
        if (m_KeptLines.empty() ||
            m_KeptLines.back().capacity() - m_KeptLines.back().size() < m_Collecting.size())
        {
            m_KeptLines.emplace_back();
            m_KeptLines.back().reserve(std::max(blockLength, m_Collecting.size()));
        }
        std::wstring& block = m_KeptLines.back();
        const size_t offset = block.size();
        block.append(m_Collecting);
        state.keeping->Pending.text = block.data() + offset;
        state.keeping->Pending.length = m_Collecting.size();
        // Shows an expander although there are no children yet. FillItem recognises a waiting
        // fixture by just this combination.
        SetItemHasChildren(state.fixture, true);
        ++m_PendingCount;
    }
    state.keeping = nullptr;
}

// Makes the item for one line and moves state on to it. It serves both the load and Fill, so that
// a late reading gives the same items as a reading at once.
void tsFixtureLibraryTree::HandleLine(ReadState& state, int key, const tsConfigFile& file)
{
    auto currentParameter = [&]() -> TreeItem_Parameter*
    { return dynamic_cast<TreeItem_Parameter*>(GetData(state.parameter)); };
    switch (key)
    {
    case KeyManufacturer:
    {
        auto* m = new TreeItem_Manufacturer(this, file.GetString(0), false, true);
        state.manufacturer = AddItem(state.root, m);
        // A new manufacturer starts afresh: nothing after it belongs to an earlier fixture.
        state.fixture = state.parameterGroup = state.macroGroup = state.parameter = state.macro =
            wxTreeItemId();
        state.last = m;
        break;
    }
    case KeyParameter:
    {
        // Only Fill sets the group ids. A parameter line outside a fixture comes here without one,
        // and unknown lines after it have no owner.
        if (!state.parameterGroup.IsOk())
        {
            state.last = nullptr;
            break;
        }
        auto* p = new TreeItem_Parameter(this, file.GetString(0));
        for (int i = 1; i < file.GetCount(); ++i)
        {
            p->Flags += FlagOfItem(file, i);
        }
        // The waiting matrix line goes to this one parameter. The raw line is kept with the four
        // values it gave, some of which may come from an earlier matrix line.
        if (state.matrix.pending)
        {
            p->HorizontalCells = state.matrix.h;
            p->VerticalCells = state.matrix.v;
            p->StartPoint = state.matrix.corner;
            p->Direction = state.matrix.direction;
            p->IsStartOfMatrix = true;
            p->MatrixLine = state.matrix.line;
            p->MatrixLineFields[0] = state.matrix.h;
            p->MatrixLineFields[1] = state.matrix.v;
            p->MatrixLineFields[2] = state.matrix.corner;
            p->MatrixLineFields[3] = state.matrix.direction;
            state.matrix.pending = false;
        }
        // The channel follows the previous parameter, as the label numbering counts it.
        const auto* previous = currentParameter();
        // The first parameter has channel 1, and counting starts again after one with the break
        // flag: three parameters with the flag on the second get 1, 2, 1.
        state.channel = previous == nullptr                                   ? 1
                        : (previous->Flags & TreeItem_Parameter::FlagBreak) != 0 ? 1
                                                                                 : state.channel + 1;
        // AddItem is passed over because the running channel already gives the label.
        // state.parameter changes only here, after the previous one has been looked at.
        state.parameter =
            AppendItem(state.parameterGroup, p->LabelForChannel(state.channel), -1, -1, p);
        state.last = p;
        break;
    }
    case KeyOption:
        if (TreeItem_Parameter* p = currentParameter())
        {
            for (int i = 0; i < file.GetCount(); ++i)
            {
                p->Flags += FlagOfItem(file, i);
            }
            SetItemText(state.parameter, p->GetDisplayText());
        }
        break;
    case KeyDefault:
    case KeyHighlight:
    case KeyBacklight:
    case KeyLimit:
        if (TreeItem_Parameter* p = currentParameter())
        {
            // Anything that is not a number counts as 0. The chained conditions below yield the
            // field itself, so the assignment reaches the chosen member.
            const std::int32_t value =
                file.GetType(0) == tsConfigFile::TypeNumber ? file.GetInt(0) : 0;
            (key == KeyDefault     ? p->Default
             : key == KeyHighlight ? p->Highlight
             : key == KeyBacklight ? p->Backlight
                                   : p->Limit) = value;
        }
        break;
    case KeyRange:
        if (state.parameter.IsOk())
        {
            auto* r = new TreeItem_Range(this, file);
            AddItem(state.parameter, r);
            state.last = r;
        }
        break;
    case KeyMacro:
        if (state.macroGroup.IsOk())
        {
            auto* m = new TreeItem_Macro(this, file.GetString(0));
            state.macro = AddItem(state.macroGroup, m);
            state.last = m;
        }
        break;
    case KeyStep:
        if (state.macro.IsOk())
        {
            auto* s = new TreeItem_Step(this, file);
            AddItem(state.macro, s);
            state.last = s;
        }
        break;
    case KeyColor:
        // Without a fixture the cast gives null and the colour is left out. The 255 makes the
        // colour opaque.
        if (auto* f = dynamic_cast<TreeItem_Fixture*>(GetData(state.fixture)))
        {
            f->DefaultColour.Set(static_cast<unsigned char>(file.GetInt(0) & 0xFF),
                                 static_cast<unsigned char>(file.GetInt(1) & 0xFF),
                                 static_cast<unsigned char>(file.GetInt(2) & 0xFF), 255);
        }
        break;
    case KeyMatrix:
    {
        state.matrix.h = file.GetInt(0);
        state.matrix.v = file.GetInt(1);
        const int corner = IndexOf(file.GetString(2), {"ul", "ur", "ll", "lr"});
        const int direction = IndexOf(file.GetString(3), {"h", "v", "z"});
        // A missing or unknown word leaves the value of the matrix line before, while both cell
        // counts are taken anew from each line.
        if (corner >= 0)
        {
            state.matrix.corner = corner;
        }
        if (direction >= 0)
        {
            state.matrix.direction = direction;
        }
        state.matrix.line = file.GetWholeLine();
        state.matrix.line.Trim(true).Trim(false);
        // A second matrix line before the next parameter replaces the first one.
        state.matrix.pending = true;
        break;
    }
    // With no owner the line is dropped.
    default:
        // "mode", the main program's "matrixpos", anything newer: kept for the writer.
        if (state.last != nullptr)
        {
            wxString line = file.GetWholeLine();
            state.last->ExtraLines.Add(line.Trim(true).Trim(false));
        }
        break;
    }
}

// ---- children made when first needed ----

void tsFixtureLibraryTree::ForgetPending()
{
    // The blocks are shared between fixtures, so their text can go only when the last one has
    // stopped waiting.
    if (m_PendingCount > 0 && --m_PendingCount == 0)
    {
        m_KeptLines.clear();
    }
}

// Makes the children of a waiting fixture and does nothing for other items. The base class is
// asked by name, because this class's own GetChildrenCount calls FillItem and would go round in
// circles.
void tsFixtureLibraryTree::FillItem(const wxTreeItemId& item) const
{
    // A waiting fixture shows an expander with nothing under it yet; every other item is
    // passed over before its data is looked at, as a walk of the tree asks at every item.
    if (m_PendingCount == 0 || !item.IsOk() || !wxTreeCtrl::ItemHasChildren(item) ||
        wxTreeCtrl::GetChildrenCount(item, false) != 0)
    {
        return;
    }
    auto* fixture = dynamic_cast<TreeItem_Fixture*>(GetItemData(item));
    if (fixture != nullptr && fixture->Pending.IsWaiting())
    {
        // The children are part of the library from its reading on; making them real
        // changes nothing a caller of a const method could tell apart.
        const_cast<tsFixtureLibraryTree*>(this)->Fill(item, fixture);
    }
}

// Makes the two groups and reads the kept lines again through HandleLine, starting from the state
// the load had at the fixture's first line.
void tsFixtureLibraryTree::Fill(const wxTreeItemId& item, TreeItem_Fixture* fixture)
{
    const tsFixtureBodyLines body = std::move(fixture->Pending);
    // Moving leaves the plain text pointer as it was, so it is reset by hand. This comes first: a
    // child lookup during the work below must not find the fixture waiting and fill it twice.
    fixture->Pending = tsFixtureBodyLines();
    ReadState state;
    state.root = GetRootItem();
    state.manufacturer = wxTreeCtrl::GetItemParent(item);
    state.fixture = item;
    state.parameterGroup = AddItem(item, new TreeItem_ParameterGroup(this));
    state.macroGroup = AddItem(item, new TreeItem_MacroGroup(this));
    // Unknown lines found before any child were given to the fixture by the load and are not in
    // this text.
    state.last = fixture;
    state.matrix = body.matrix;
    // The lines were read once and reported then: read again, they are read in silence.
    if (m_KeptReader == nullptr)
    {
        // One reader is made on first use and then restarted for each fixture.
        m_KeptReader = tsConfigFile::FromText(std::wstring(), wxString());
    }
    m_KeptReader->RestartWithText(body.text, body.length);
    while (m_KeptReader->ReadLine())
    {
        HandleLine(state, m_KeptReader->GetStringIndex(kKeys, -1), *m_KeptReader);
    }
    // May free the block that body.text points into, so it must stay after the last ReadLine.
    ForgetPending();
    if (fixture->Source.IsSet())
    {
        // What its lines as read make: while it still holds that, they are written as read.
        fixture->BodyPrint = tsLibraryText::FixtureBodyText(*this, item);
        fixture->BodyPrinted = true;
    }
}

// Fills the item and all below it, in tree order, and stops as soon as nothing waits any more. It
// walks with the base class's methods because each item is filled here already.
void tsFixtureLibraryTree::FillBelow(const wxTreeItemId& item) const
{
    if (m_PendingCount == 0 || !item.IsOk())
    {
        return;
    }
    FillItem(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = wxTreeCtrl::GetFirstChild(item, cookie); c.IsOk() && m_PendingCount > 0;
         c = wxTreeCtrl::GetNextChild(item, cookie))
    {
        FillBelow(c);
    }
}

void tsFixtureLibraryTree::FillAll() const
{
    FillBelow(GetRootItem());
}

// A waiting fixture is filled before the control is asked, so callers walking the tree need not
// know that children are made late.
wxTreeItemId tsFixtureLibraryTree::GetFirstChild(const wxTreeItemId& item,
                                                 wxTreeItemIdValue& cookie) const
{
    FillItem(item);
    return wxTreeCtrl::GetFirstChild(item, cookie);
}

wxTreeItemId tsFixtureLibraryTree::GetLastChild(const wxTreeItemId& item) const
{
    FillItem(item);
    return wxTreeCtrl::GetLastChild(item);
}

// A full count needs all fixtures below to have their children; a count of direct children fills
// this item alone. Counting the manufacturers therefore makes no fixture bodies.
size_t tsFixtureLibraryTree::GetChildrenCount(const wxTreeItemId& item, bool recursively) const
{
    if (recursively)
    {
        FillBelow(item);
    }
    else
    {
        FillItem(item);
    }
    return wxTreeCtrl::GetChildrenCount(item, recursively);
}

// ---- writing ----

bool tsFixtureLibraryTree::WriteLibrary(const wxString& path, bool single)
{
    // Every item is written: made first, all together, they lie as a reading at once would
    // have put them rather than among the writer's own passing allocations, which would
    // slow every later walk of the tree.
    FillAll();
    // All files are first built in memory. Nothing on disk changes before Commit, so an error or a
    // refusal up to there costs nothing.
    tsAtomicFileSet files;
    wxString error;
    bool ok = tsLibraryText::BuildFiles(*this, path, single, files, error);
    if (ok)
    {
        // A file that would come out as it is stays untouched.
        files.DropUnchanged();
        // Asked after DropUnchanged, so the question concerns only files that would really change.
        // On a refusal m_Modified keeps its value.
        if (!tsLostLines::Confirm(files))
        {
            return false; // the user keeps the files as they are
        }
        ok = files.Commit(error);
    }
    if (!ok)
    {
        kbShowMessage("The library was not saved.\n" + error, "Error", wxOK | wxICON_ERROR | wxCENTRE);
        return false;
    }
    m_Modified = false;
    return true;
}

// Writes the library back into the files it was read from, using the layout of the load. False
// covers three cases: no layout, a refusal by the user and a failed write; a message is shown only
// for the last.
bool tsFixtureLibraryTree::SaveInPlace()
{
    if (m_Layout == nullptr)
    {
        return false;
    }
    tsAtomicFileSet files;
    std::vector<wxString> changes;
    // Filled by BuildInPlace but not yet applied to the tree or the layout.
    tsLibraryLayoutUpdate update;
    wxString error;
    bool ok = tsLibraryText::BuildInPlace(*this, *m_Layout, files, changes, update, error);
    if (ok)
    {
        files.DropUnchanged();
        if (!tsLostLines::Confirm(files, changes))
        {
            return false; // the user keeps the files as they are
        }
        ok = files.Commit(error);
    }
    if (!ok)
    {
        kbShowMessage("The library was not saved.\n" + error, "Error",
                      wxOK | wxICON_ERROR | wxCENTRE);
        return false;
    }
    // Only now do the files hold the new text. Applied earlier, a failed Commit would leave the
    // items and the layout describing files that were never written.
    tsLibraryText::ApplyUpdate(*this, update, *m_Layout);
    m_Modified = false;
    return true;
}
