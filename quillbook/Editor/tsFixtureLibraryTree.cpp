#include "Editor/tsFixtureLibraryTree.h"

#include <map>
#include <vector>

#include <wx/filename.h>

#include "ConfigFile/tsConfigFile.h"
#include "Dialog/kbMessageSink.h"
#include "Editor/tsAtomicFileSet.h"
#include "Editor/tsLibraryText.h"

tsFixtureLibraryTree::tsFixtureLibraryTree(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(150, 200),
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, wxDefaultValidator,
                 "treeCtrl")
{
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
    bool ProcessEvent(wxEvent& event) override
    {
        return event.GetEventType() == wxEVT_TREE_DELETE_ITEM || wxEvtHandler::ProcessEvent(event);
    }
};
} // namespace

void tsFixtureLibraryTree::DeleteAllItemsQuietly()
{
    DeleteNoticeSink sink;
    PushEventHandler(&sink);
    DeleteAllItems();
    PopEventHandler(false);
}

void tsFixtureLibraryTree::NewLibrary()
{
    DeleteAllItemsQuietly();
    const wxTreeItemId root = AddRoot(wxString());
    AddItem(root, new TreeItem_Manufacturer(this, "New Manufacturer", false, true));
    m_Modified = false;
}

int tsFixtureLibraryTree::GetManufacturerCount() const
{
    const wxTreeItemId root = GetRootItem();
    return root.IsOk() ? static_cast<int>(GetChildrenCount(root, false)) : 0;
}

FixtureLibraryTreeItem* tsFixtureLibraryTree::GetData(const wxTreeItemId& item) const
{
    return item.IsOk() ? dynamic_cast<FixtureLibraryTreeItem*>(GetItemData(item)) : nullptr;
}

int tsFixtureLibraryTree::GetKind(const wxTreeItemId& item) const
{
    const FixtureLibraryTreeItem* data = GetData(item);
    return data != nullptr ? data->GetTypeId() : FixtureLibraryTreeItem::KindNone;
}

wxTreeItemId tsFixtureLibraryTree::AddItem(const wxTreeItemId& parent, FixtureLibraryTreeItem* data)
{
    // A parameter's label needs its place in the tree; every other label is known before.
    if (data->GetTypeId() != FixtureLibraryTreeItem::KindParameter)
    {
        return AppendItem(parent, data->GetDisplayText(), -1, -1, data);
    }
    const wxTreeItemId item = AppendItem(parent, "-", -1, -1, data);
    SetItemText(item, data->GetDisplayText());
    return item;
}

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

wxTreeItemId tsFixtureLibraryTree::AddFixture(const wxTreeItemId& manufacturer,
                                              TreeItem_Fixture* fixture,
                                              const wxTreeItemId& previous, bool first)
{
    const wxTreeItemId item = previous.IsOk() || first ? InsertAfter(manufacturer, previous, fixture)
                                                       : AddItem(manufacturer, fixture);
    AddItem(item, new TreeItem_ParameterGroup(this));
    AddItem(item, new TreeItem_MacroGroup(this));
    return item;
}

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

wxTreeItemId tsFixtureLibraryTree::GetCopiedItem() const
{
    return m_Copied != nullptr ? m_Copied->GetId() : wxTreeItemId();
}

void tsFixtureLibraryTree::SetCopiedItem(const wxTreeItemId& item)
{
    m_Copied = GetData(item);
}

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

const wchar_t* const kKeys[] = {L"manufacturer", L"fixture", L"mode",  L"parameter", L"option",
                                L"default",      L"highlight", L"backlight", L"limit", L"range",
                                L"macro",        L"step",    L"color", L"matrix",    nullptr};

int FlagOfWord(const wxString& word)
{
    if (word == L"htp")
    {
        return TreeItem_Parameter::FlagHtp;
    }
    if (word == L"fine")
    {
        return TreeItem_Parameter::FlagFine;
    }
    if (word == L"snap")
    {
        return TreeItem_Parameter::FlagSnap;
    }
    if (word == L"break")
    {
        return TreeItem_Parameter::FlagBreak;
    }
    if (word == L"skip")
    {
        return TreeItem_Parameter::FlagSkip;
    }
    return 0;
}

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

int tsFixtureLibraryTree::LoadLibrary(const wxString& path)
{
    tsConfigFileOptions options;
    options.reporter = [](const tsConfigFileError& e)
    {
        kbShowMessage(
            e.path,
            wxString::Format("Config File Error on Line %d:%d\n%s", e.line, e.column, e.detail),
            wxOK | wxCENTRE);
    };
    tsConfigFile file(path, tsConfigFile::ModeKeyed, options);
    if (!file.IsOpened())
    {
        kbShowMessage("Unable to open Library", "Message", wxOK | wxCENTRE);
        return -1;
    }
    m_Copied = nullptr;
    DeleteAllItemsQuietly();
    const wxTreeItemId root = AddRoot(wxString());
    wxTreeItemId manufacturer;
    wxTreeItemId fixture;
    wxTreeItemId parameterGroup;
    wxTreeItemId macroGroup;
    wxTreeItemId parameter;
    wxTreeItemId macro;
    FixtureLibraryTreeItem* last = nullptr; // where lines the editor does not model go
    struct
    {
        std::int32_t h = 0;
        std::int32_t v = 0;
        int corner = 0;
        int direction = 0;
        bool pending = false;
        wxString line;
    } matrix;
    if (path.EndsWith("fixture.txt"))
    {
        auto* generic = new TreeItem_Manufacturer(this, "Generic", true, true);
        manufacturer = AddItem(root, generic);
        last = generic;
    }
    int channel = 0;
    auto currentParameter = [&]() -> TreeItem_Parameter*
    { return dynamic_cast<TreeItem_Parameter*>(GetData(parameter)); };

    while (file.ReadLine())
    {
        switch (file.GetStringIndex(kKeys, -1))
        {
        case KeyManufacturer:
        {
            auto* m = new TreeItem_Manufacturer(this, file.GetString(0), false, true);
            manufacturer = AddItem(root, m);
            // A new manufacturer starts afresh: nothing after it belongs to an earlier fixture.
            fixture = parameterGroup = macroGroup = parameter = macro = wxTreeItemId();
            last = m;
            break;
        }
        case KeyFixture:
        {
            fixture = parameterGroup = macroGroup = parameter = macro = wxTreeItemId();
            last = nullptr;
            if (!manufacturer.IsOk())
            {
                break;
            }
            auto* f = new TreeItem_Fixture(this, file.GetString(0),
                                           file.GetCount() >= 2 ? file.GetString(1) : wxString(),
                                           true);
            fixture = AddFixture(manufacturer, f);
            parameterGroup = GetNthChild(fixture, 0);
            macroGroup = GetNthChild(fixture, 1);
            last = f;
            break;
        }
        case KeyParameter:
        {
            if (!parameterGroup.IsOk())
            {
                last = nullptr;
                break;
            }
            auto* p = new TreeItem_Parameter(this, file.GetString(0));
            for (int i = 1; i < file.GetCount(); ++i)
            {
                p->Flags += FlagOfWord(file.GetString(i));
            }
            if (matrix.pending)
            {
                p->HorizontalCells = matrix.h;
                p->VerticalCells = matrix.v;
                p->StartPoint = matrix.corner;
                p->Direction = matrix.direction;
                p->IsStartOfMatrix = true;
                p->MatrixLine = matrix.line;
                p->MatrixLineFields[0] = matrix.h;
                p->MatrixLineFields[1] = matrix.v;
                p->MatrixLineFields[2] = matrix.corner;
                p->MatrixLineFields[3] = matrix.direction;
                matrix.pending = false;
            }
            // The channel follows the previous parameter, as the label numbering counts it.
            const auto* previous = currentParameter();
            channel = previous == nullptr ? 1
                      : (previous->Flags & TreeItem_Parameter::FlagBreak) != 0 ? 1
                                                                              : channel + 1;
            parameter = AppendItem(parameterGroup, p->LabelForChannel(channel), -1, -1, p);
            last = p;
            break;
        }
        case KeyOption:
            if (TreeItem_Parameter* p = currentParameter())
            {
                for (int i = 0; i < file.GetCount(); ++i)
                {
                    p->Flags += FlagOfWord(file.GetString(i));
                }
                SetItemText(parameter, p->GetDisplayText());
            }
            break;
        case KeyDefault:
        case KeyHighlight:
        case KeyBacklight:
        case KeyLimit:
            if (TreeItem_Parameter* p = currentParameter())
            {
                const std::int32_t value =
                    file.GetType(0) == tsConfigFile::TypeNumber ? file.GetInt(0) : 0;
                const int key = file.GetStringIndex(kKeys, -1);
                (key == KeyDefault     ? p->Default
                 : key == KeyHighlight ? p->Highlight
                 : key == KeyBacklight ? p->Backlight
                                       : p->Limit) = value;
            }
            break;
        case KeyRange:
            if (parameter.IsOk())
            {
                auto* r = new TreeItem_Range(this, file);
                AddItem(parameter, r);
                last = r;
            }
            break;
        case KeyMacro:
            if (macroGroup.IsOk())
            {
                auto* m = new TreeItem_Macro(this, file.GetString(0));
                macro = AddItem(macroGroup, m);
                last = m;
            }
            break;
        case KeyStep:
            if (macro.IsOk())
            {
                auto* s = new TreeItem_Step(this, file);
                AddItem(macro, s);
                last = s;
            }
            break;
        case KeyColor:
            if (auto* f = dynamic_cast<TreeItem_Fixture*>(GetData(fixture)))
            {
                f->DefaultColour.Set(static_cast<unsigned char>(file.GetInt(0) & 0xFF),
                                     static_cast<unsigned char>(file.GetInt(1) & 0xFF),
                                     static_cast<unsigned char>(file.GetInt(2) & 0xFF), 255);
            }
            break;
        case KeyMatrix:
        {
            matrix.h = file.GetInt(0);
            matrix.v = file.GetInt(1);
            const int corner = IndexOf(file.GetString(2), {"ul", "ur", "ll", "lr"});
            const int direction = IndexOf(file.GetString(3), {"h", "v", "z"});
            if (corner >= 0)
            {
                matrix.corner = corner;
            }
            if (direction >= 0)
            {
                matrix.direction = direction;
            }
            matrix.line = file.GetWholeLine();
            matrix.line.Trim(true).Trim(false);
            matrix.pending = true;
            break;
        }
        default:
            // "mode", the main program's "matrixpos", anything newer: kept for the writer.
            if (last != nullptr)
            {
                wxString line = file.GetWholeLine();
                last->ExtraLines.Add(line.Trim(true).Trim(false));
            }
            break;
        }
    }
    m_Modified = false;
    return 0;
}

// ---- writing ----

bool tsFixtureLibraryTree::WriteLibrary(const wxString& path, bool single)
{
    tsAtomicFileSet files;
    wxString error;
    bool ok = tsLibraryText::BuildFiles(*this, path, single, files, error);
    if (ok)
    {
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
