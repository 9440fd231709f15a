/*
 * Holds the data behind the items of a fixture library tree: manufacturers, fixtures, parameter
 * and macro groups, parameters, ranges, macros and steps. ShowProperties fills a property grid
 * from an item and ApplyProperties reads it back by label, so the labels of the two must agree.
 * Copying runs down the tree: CloneInto makes one object, AttachCopy hangs it on the new item, and
 * CloneChildren calls CloneInto for what lies below. Parameter labels carry a channel number that
 * depends on the siblings before them, so a change to one can make later labels stale.
 */
#include "Editor/FixtureLibraryTreeItem.h"

#include <string>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "ConfigFile/tsConfigFile.h"
#include "Editor/tsFixtureLibraryTree.h"
#include "Editor/tsLibraryText.h"

namespace
{
// DMX values: -1 means not set.
constexpr long kDmxMin = -1;
constexpr long kDmxMax = 255;

wxPGProperty* Find(wxPropertyGrid* grid, const wxString& label)
{
    return grid != nullptr ? grid->GetPropertyByLabel(label) : nullptr;
}

// False means the label is not in the grid or its value is unspecified; out then keeps what it
// held. The two readers below follow the same rule, so an apply leaves such fields as they are.
bool ReadString(wxPropertyGrid* grid, const wxString& label, wxString& out)
{
    wxPGProperty* p = Find(grid, label);
    if (p == nullptr || p->IsValueUnspecified())
    {
        return false;
    }
    out = p->GetValueAsString();
    return true;
}

// Enum and flags rows also hold a long, so one reader serves numbers, choices and option bits
// alike.
template <typename T>
bool ReadLong(wxPropertyGrid* grid, const wxString& label, T& out)
{
    wxPGProperty* p = Find(grid, label);
    if (p == nullptr || p->IsValueUnspecified())
    {
        return false;
    }
    out = static_cast<T>(p->GetValue().GetLong());
    return true;
}

bool ReadBool(wxPropertyGrid* grid, const wxString& label, bool& out)
{
    wxPGProperty* p = Find(grid, label);
    if (p == nullptr || p->IsValueUnspecified())
    {
        return false;
    }
    out = p->GetValue().GetBool();
    return true;
}

wxPGProperty* AddInt(wxPropertyGrid* grid, const wxString& label, long value, long min, long max)
{
    wxPGProperty* p = grid->Append(new wxIntProperty(label, wxPG_LABEL, value));
    p->SetAttribute(wxPG_ATTR_MIN, min);
    p->SetAttribute(wxPG_ATTR_MAX, max);
    return p;
}

wxPGProperty* AddBool(wxPropertyGrid* grid, const wxString& label, bool value)
{
    wxPGProperty* p = grid->Append(new wxBoolProperty(label, wxPG_LABEL, value));
    p->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    return p;
}

// The label is fixed to Options, the name under which parameters and ranges read their bits back.
// labels and values pair up by position.
wxPGProperty* AddFlags(wxPropertyGrid* grid, const wxArrayString& labels, const wxArrayInt& values,
                       int flags)
{
    wxPGProperty* p =
        grid->Append(new wxFlagsProperty("Options", wxPG_LABEL, labels, values, flags));
    p->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    return p;
}

wxArrayString Strings(std::initializer_list<const char*> list)
{
    wxArrayString out;
    for (const char* s : list)
    {
        out.Add(s);
    }
    return out;
}

wxArrayInt Ints(std::initializer_list<int> list)
{
    wxArrayInt out;
    for (int v : list)
    {
        out.Add(v);
    }
    return out;
}
} // namespace

// Built once, on the first call, and shared; a caller that wants another entry has to add it to a
// copy.
const wxArrayString& ParameterTypeChoices()
{
    static const wxArrayString list = Strings(
        {"Intensity",   "Shutter",     "Pan",      "Tilt",        "Cyan",          "Magenta",
         "Yellow",      "Red",         "Green",    "Blue",        "Colour 1",      "Colour 1 Mode",
         "Colour 1 <>", "Colour 2",    "Colour 2 Mode", "Colour 2 <>", "CTO",      "CTB",
         "Gobo 1",      "Gobo 1 Mode", "Gobo 1 <>", "Gobo 2",     "Gobo 2 Mode",   "Gobo 2 <>",
         "Iris",        "Effect",      "Effect Mode", "Effect <>", "Zoom",         "Focus",
         "Frost",       "Shape 1a",    "Shape 1b", "Shape 2a",    "Shape 2b",      "Shape 3a",
         "Shape 3b",    "Shape 4a",    "Shape 4b", "Shape <>",    "Control"});
    return list;
}

const wxArrayString& MacroActionChoices()
{
    static const wxArrayString list =
        Strings({"Reset", "Lamp On", "Lamp Off", "Display On", "Display Off", "Display Dim"});
    return list;
}

// ---- base ----

FixtureLibraryTreeItem::FixtureLibraryTreeItem(tsFixtureLibraryTree* tree, const wxString& name)
    : Name(name), Tree(tree)
{
}

FixtureLibraryTreeItem::~FixtureLibraryTreeItem()
{
    if (Tree != nullptr)
    {
        Tree->ForgetItem(this);
    }
}

void FixtureLibraryTreeItem::ShowProperties(wxPropertyGrid*) {}

void FixtureLibraryTreeItem::ApplyProperties(wxPropertyGrid*) {}

// Without an override the copied item keeps its text but gets no data and no children.
void FixtureLibraryTreeItem::CloneInto(const wxTreeItemId&, const wxTreeItemId&) {}

wxString FixtureLibraryTreeItem::GetDisplayText()
{
    return Name;
}

// The last common part of the CloneInto overrides: the copy also takes over ExtraLines, which no
// override has to remember. Data is attached before the children are cloned, so the new parent
// already has its object when they are added.
void FixtureLibraryTreeItem::AttachCopy(FixtureLibraryTreeItem* copy, const wxTreeItemId& newItem,
                                        const wxTreeItemId& source)
{
    copy->ExtraLines = ExtraLines;
    Tree->SetItemData(newItem, copy);
    CloneChildren(newItem, source);
}

// Walks the direct children of source and appends one copy each; the data's own CloneInto comes
// back here for the next level down. newItem must not lie beneath source, or the walk could meet
// the items it is adding.
void FixtureLibraryTreeItem::CloneChildren(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = Tree->GetFirstChild(source, cookie); child.IsOk();
         child = Tree->GetNextChild(source, cookie))
    {
        const wxTreeItemId copy = Tree->AppendItem(newItem, Tree->GetItemText(child));
        if (FixtureLibraryTreeItem* data = Tree->GetData(child))
        {
            data->CloneInto(copy, child);
        }
        if (Tree->IsExpanded(child))
        {
            // Done after the children exist, as an empty item has nothing to expand.
            Tree->Expand(copy);
        }
    }
}

// ---- manufacturer ----

TreeItem_Manufacturer::TreeItem_Manufacturer(tsFixtureLibraryTree* tree, const wxString& name,
                                             bool builtIn, bool includeInExport)
    : FixtureLibraryTreeItem(tree, name), IncludeInExport(includeInExport)
{
    BuiltIn = builtIn;
}

// The check box shows the fixtures' state rather than the stored flag, which is recomputed here.
// With two fixtures included and one excluded, the flag becomes true and the box is set to
// unspecified; with all excluded it is false; with no fixtures it is true.
void TreeItem_Manufacturer::ShowProperties(wxPropertyGrid* grid)
{
    grid->Append(new wxPropertyCategory("Manufacturer"));
    grid->Append(new wxStringProperty("Name", wxPG_LABEL, Name));
    int included = 0;
    int excluded = 0;
    const wxTreeItemId self = GetId();
    if (self.IsOk())
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = Tree->GetFirstChild(self, cookie); c.IsOk();
             c = Tree->GetNextChild(self, cookie))
        {
            if (auto* f = dynamic_cast<TreeItem_Fixture*>(Tree->GetData(c)))
            {
                (f->IncludeInExport ? included : excluded) += 1;
            }
        }
    }
    IncludeInExport = excluded == 0 || included > 0;
    wxPGProperty* p = AddBool(grid, "Include in Export", IncludeInExport);
    if (included > 0 && excluded > 0)
    {
        p->SetValueToUnspecified();
    }
}

void TreeItem_Manufacturer::ApplyProperties(wxPropertyGrid* grid)
{
    if (!BuiltIn)
    {
        ReadString(grid, "Name", Name);
    }
    wxPGProperty* p = Find(grid, "Include in Export");
    if (p == nullptr)
    {
        return;
    }
    if (p->IsValueUnspecified())
    {
        // Mixed state: the fixtures keep their own flags, and the manufacturer counts as included
        // because some of them are.
        IncludeInExport = true;
        return;
    }
    IncludeInExport = p->GetValue().GetBool();
    const wxTreeItemId self = GetId();
    if (!self.IsOk())
    {
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = Tree->GetFirstChild(self, cookie); c.IsOk();
         c = Tree->GetNextChild(self, cookie))
    {
        if (auto* f = dynamic_cast<TreeItem_Fixture*>(Tree->GetData(c)))
        {
            // A definite answer goes to every fixture directly below, overwriting their separate
            // choices.
            f->IncludeInExport = IncludeInExport;
        }
    }
}

// Flips the flag, passes it down to the fixtures, then updates the row if the grid shows one; a
// null grid is allowed. Unlike ApplyProperties it starts from the stored flag, so a mixed set,
// which ShowProperties records as true, turns to all excluded.
void TreeItem_Manufacturer::ToggleIncludeInExport(wxPropertyGrid* grid)
{
    IncludeInExport = !IncludeInExport;
    const wxTreeItemId self = GetId();
    if (self.IsOk())
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = Tree->GetFirstChild(self, cookie); c.IsOk();
             c = Tree->GetNextChild(self, cookie))
        {
            if (auto* f = dynamic_cast<TreeItem_Fixture*>(Tree->GetData(c)))
            {
                f->IncludeInExport = IncludeInExport;
            }
        }
    }
    if (wxPGProperty* p = Find(grid, "Include in Export"))
    {
        p->SetValue(IncludeInExport);
    }
}

void TreeItem_Manufacturer::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    // The copy is never built in, so its name can be edited, and it starts as included whatever
    // the original was.
    auto* copy = new TreeItem_Manufacturer(Tree, Tree->GetItemText(source), false, true);
    // A moved or copied manufacturer stays in the file it was read from.
    copy->Slot = Slot;
    copy->Head = Head;
    copy->ReadName = ReadName;
    AttachCopy(copy, newItem, source);
}

// ---- fixture ----

TreeItem_Fixture::TreeItem_Fixture(tsFixtureLibraryTree* tree, const wxString& type,
                                   const wxString& mode, bool includeInExport)
    : FixtureLibraryTreeItem(tree, wxString()), Type(type), Mode(mode),
      IncludeInExport(includeInExport)
{
    // Trimmed first, so a mode of blanks alone counts as empty and leaves no trailing comma in the
    // name.
    Type.Trim(true).Trim(false);
    Mode.Trim(true).Trim(false);
    RebuildName();
}

TreeItem_Fixture::~TreeItem_Fixture()
{
    if (Pending.IsWaiting() && Tree != nullptr)
    {
        Tree->ForgetPending();
    }
}

// Has to run after each change of Type or Mode, as Name is derived: Spot with mode 16 bit gives
// Spot, 16 bit, and an empty mode gives just Spot.
void TreeItem_Fixture::RebuildName()
{
    Name = Mode.empty() ? Type : Type + ", " + Mode;
}

void TreeItem_Fixture::ShowProperties(wxPropertyGrid* grid)
{
    grid->Append(new wxPropertyCategory("Fixture"));
    grid->Append(new wxStringProperty("Name", wxPG_LABEL, Name))->Enable(false);
    grid->Append(new wxStringProperty("Type", wxPG_LABEL, Type));
    grid->Append(new wxStringProperty("Mode", wxPG_LABEL, Mode));
    grid->Append(new wxColourProperty("Default Color", wxPG_LABEL, DefaultColour));
    AddBool(grid, "Include in Export", IncludeInExport);
}

void TreeItem_Fixture::ApplyProperties(wxPropertyGrid* grid)
{
    ReadString(grid, "Type", Type);
    ReadString(grid, "Mode", Mode);
    RebuildName();
    if (wxPGProperty* p = Find(grid, "Name"))
    {
        // Refreshes the locked row, which would otherwise show the name from before the edit.
        p->SetValue(Name);
    }
    if (wxPGProperty* p = Find(grid, "Default Color"); p != nullptr && !p->IsValueUnspecified())
    {
        wxColour c;
        c << p->GetValue();
        if (c.IsOk())
        {
            // Rebuilt from the three channels alone, which drops any transparency picked in the
            // grid.
            DefaultColour = wxColour(c.Red(), c.Green(), c.Blue());
        }
    }
    ReadBool(grid, "Include in Export", IncludeInExport);
    const wxTreeItemId self = GetId();
    if (self.IsOk())
    {
        if (auto* m = dynamic_cast<TreeItem_Manufacturer*>(Tree->GetData(Tree->GetItemParent(self))))
        {
            m->IncludeInExport = true;
        }
    }
}

void TreeItem_Fixture::ToggleIncludeInExport(wxPropertyGrid* grid)
{
    IncludeInExport = !IncludeInExport;
    if (wxPGProperty* p = Find(grid, "Include in Export"))
    {
        p->SetValue(IncludeInExport);
    }
}

// The tree text passed to the constructor is only a start: Type, Mode and the name are set again
// from this object. The copy is included in export even when the original is not.
void TreeItem_Fixture::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    auto* copy = new TreeItem_Fixture(Tree, Tree->GetItemText(source), wxString(), true);
    copy->Type = Type;
    copy->Mode = Mode;
    copy->RebuildName();
    copy->DefaultColour = DefaultColour;
    copy->CopySource(*this);
    AttachCopy(copy, newItem, source);
}

void TreeItem_Fixture::CopySource(const TreeItem_Fixture& from)
{
    Source = from.Source;
    ReadSlot = from.ReadSlot;
    ReadType = from.ReadType;
    ReadMode = from.ReadMode;
    ReadColour = from.ReadColour;
    BodyPrint = from.BodyPrint;
    BodyPrinted = from.BodyPrinted;
}

// ---- groups ----

TreeItem_ParameterGroup::TreeItem_ParameterGroup(tsFixtureLibraryTree* tree)
    : FixtureLibraryTreeItem(tree, L"Parameter")
{
}

void TreeItem_ParameterGroup::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    AttachCopy(new TreeItem_ParameterGroup(Tree), newItem, source);
}

TreeItem_MacroGroup::TreeItem_MacroGroup(tsFixtureLibraryTree* tree)
    : FixtureLibraryTreeItem(tree, L"Macro")
{
}

void TreeItem_MacroGroup::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    AttachCopy(new TreeItem_MacroGroup(Tree), newItem, source);
}

// ---- parameter ----

TreeItem_Parameter::TreeItem_Parameter(tsFixtureLibraryTree* tree, const wxString& type)
    : FixtureLibraryTreeItem(tree, type), Type(type)
{
}

// Counts the channel by walking the siblings from the first one: each parameter passed adds one,
// and a parameter with FlagBreak sets the next back to 1. For three parameters of which the first
// has the flag, the labels get channels 1, 1 and 2. The cost grows with the position, so a caller
// that keeps its own count can use LabelForChannel instead.
wxString TreeItem_Parameter::GetDisplayText()
{
    Name = Type;
    const wxTreeItemId self = GetId();
    if (!self.IsOk() || Tree == nullptr)
    {
        // Not in a tree yet, so there are no siblings to count and the first channel is assumed.
        return Type + L" (ch 1)";
    }
    int channel = 0;
    const wxTreeItemId parent = Tree->GetItemParent(self);
    if (parent.IsOk())
    {
        int n = 1;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = Tree->GetFirstChild(parent, cookie); c.IsOk();
             c = Tree->GetNextChild(parent, cookie))
        {
            if (c == self)
            {
                channel = n;
                break;
            }
            if (auto* p = dynamic_cast<TreeItem_Parameter*>(Tree->GetData(c)))
            {
                n = (p->Flags & FlagBreak) != 0 ? 1 : n + 1;
            }
        }
    }
    return LabelForChannel(channel);
}

// The flags add their words in a fixed order, then the channel: Pan with FlagFine on channel 4
// reads Pan fine (ch 4), and channel 0 leaves the number out. The returned reference is to Name
// and changes with the next call on this object. Call it from one thread only, as all parameters
// share the buffer.
const wxString& TreeItem_Parameter::LabelForChannel(int channel)
{
    // Built in one buffer kept for the next label and copied once, at its size: a big
    // library has a hundred thousand of these labels.
    static wxString label;
    label = Type;
    if ((Flags & FlagFine) != 0)
    {
        label += L" fine";
    }
    if ((Flags & FlagBreak) != 0)
    {
        label += L" (ch break)";
    }
    if ((Flags & FlagSkip) != 0)
    {
        label += L" (skipped in test)";
    }
    if (channel != 0)
    {
        label += L" (ch ";
        label += tsLibraryText::Decimal(channel);
        label += L")";
    }
    Name = label;
    return Name;
}

// Starts at item and goes on to the last sibling; earlier ones cannot be affected, since a channel
// depends only on what comes before.
void TreeItem_Parameter::RefreshLabels(tsFixtureLibraryTree* tree, wxTreeItemId item)
{
    for (; item.IsOk(); item = tree->GetNextSibling(item))
    {
        if (FixtureLibraryTreeItem* data = tree->GetData(item))
        {
            tree->SetItemText(item, data->GetDisplayText());
        }
    }
}

bool TreeItem_Parameter::HasMatrixFields(int h, int v, int start, int direction) const
{
    return HorizontalCells == h && VerticalCells == v && StartPoint == start &&
           Direction == direction;
}

void TreeItem_Parameter::ShowProperties(wxPropertyGrid* grid)
{
    grid->Append(new wxPropertyCategory("Parameter"));
    grid->Append(new wxEditEnumProperty("Type", wxPG_LABEL, ParameterTypeChoices(), wxArrayInt(),
                                        Type));
    AddFlags(grid, Strings({"Snap", "Htp", "Fine", "Break", "Skip"}),
             Ints({FlagSnap, FlagHtp, FlagFine, FlagBreak, FlagSkip}), Flags);
    // The lower bound of -1 lets the user clear a value back to not set.
    AddInt(grid, "Default", Default, kDmxMin, kDmxMax);
    AddInt(grid, "Highlight", Highlight, kDmxMin, kDmxMax);
    AddInt(grid, "Limit", Limit, kDmxMin, kDmxMax);
    wxPGProperty* matrix = grid->Append(new wxPropertyCategory("Matrix"));
    AddBool(grid, "Is Start Of Matrix", IsStartOfMatrix);
    AddInt(grid, "Horizontal Cells", HorizontalCells, 0, 65535);
    AddInt(grid, "Vertical Cells", VerticalCells, 0, 65535);
    grid->Append(new wxEnumProperty(
        "Start Point", wxPG_LABEL,
        Strings({"Upper Left", "Upper Right", "Lower Left", "Lower Right"}), Ints({0, 1, 2, 3}),
        StartPoint));
    grid->Append(new wxEnumProperty("Direction", wxPG_LABEL,
                                    Strings({"Horizontal", "Vertical", "Z-Order"}),
                                    Ints({0, 1, 2}), Direction));
    if (!IsStartOfMatrix)
    {
        grid->Collapse(matrix);
    }
}

// Changes only the fields. The item's label and, after a change of FlagBreak, those of its later
// siblings still have to be made again, as RefreshLabels does.
void TreeItem_Parameter::ApplyProperties(wxPropertyGrid* grid)
{
    ReadString(grid, "Type", Type);
    ReadLong(grid, "Options", Flags);
    ReadLong(grid, "Default", Default);
    ReadLong(grid, "Highlight", Highlight);
    ReadLong(grid, "Limit", Limit);
    ReadBool(grid, "Is Start Of Matrix", IsStartOfMatrix);
    ReadLong(grid, "Horizontal Cells", HorizontalCells);
    ReadLong(grid, "Vertical Cells", VerticalCells);
    ReadLong(grid, "Start Point", StartPoint);
    ReadLong(grid, "Direction", Direction);
}

// Fields are copied one by one, so a new one must be added here too. Backlight, MatrixLine and
// MatrixLineFields have no grid row, so a loss would not show there.
void TreeItem_Parameter::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    auto* copy = new TreeItem_Parameter(Tree, Tree->GetItemText(source));
    copy->Type = Type;
    copy->Default = Default;
    copy->Highlight = Highlight;
    copy->Backlight = Backlight;
    copy->Limit = Limit;
    copy->Flags = Flags;
    copy->IsStartOfMatrix = IsStartOfMatrix;
    copy->HorizontalCells = HorizontalCells;
    copy->VerticalCells = VerticalCells;
    copy->StartPoint = StartPoint;
    copy->Direction = Direction;
    copy->MatrixLine = MatrixLine;
    std::copy(std::begin(MatrixLineFields), std::end(MatrixLineFields), copy->MatrixLineFields);
    AttachCopy(copy, newItem, source);
    // A copy beside its source takes a channel and shifts those after it, so the labels are made
    // again from the source onwards; in another parent the source's siblings are unchanged.
    if (Tree->GetItemParent(newItem) == Tree->GetItemParent(source))
    {
        RefreshLabels(Tree, source);
    }
}

// ---- range ----

TreeItem_Range::TreeItem_Range(tsFixtureLibraryTree* tree, const wxString& name)
    : FixtureLibraryTreeItem(tree, name)
{
}

// Reads a line made of start, optional end, name and flag words. The second item decides: if it is
// a number, it is the end and the name follows it, otherwise the range covers a single value. So
// 10 20 Open noauto gives 10 to 20, while 10 Open gives 10 to 10.
TreeItem_Range::TreeItem_Range(tsFixtureLibraryTree* tree, const tsConfigFile& file)
    : FixtureLibraryTreeItem(tree, wxString())
{
    Start = End = file.GetInt(0);
    int nameIndex = 1;
    if (file.GetType(1) == tsConfigFile::TypeNumber)
    {
        End = file.GetInt(1);
        nameIndex = 2;
    }
    Name = file.GetString(nameIndex);
    static const wchar_t* const words[] = {L"noauto", L"centre", nullptr};
    for (int i = nameIndex + 1; i < file.GetCount(); ++i)
    {
        switch (file.GetStringIndex(words, i))
        {
        case 0:
            Flags += FlagNoAuto;
            break;
        case 1:
            Flags += FlagCentre;
            break;
        default:
            break;
        }
    }
}

void TreeItem_Range::ShowProperties(wxPropertyGrid* grid)
{
    grid->Append(new wxPropertyCategory("Parameter Range"));
    grid->Append(new wxStringProperty("Name", wxPG_LABEL, Name));
    AddInt(grid, "Start", Start, kDmxMin, kDmxMax);
    AddInt(grid, "End", End, kDmxMin, kDmxMax);
    AddFlags(grid, Strings({"NoAuto", "Centre"}), Ints({FlagNoAuto, FlagCentre}), Flags);
}

void TreeItem_Range::ApplyProperties(wxPropertyGrid* grid)
{
    ReadString(grid, "Name", Name);
    ReadLong(grid, "Start", Start);
    ReadLong(grid, "End", End);
    ReadLong(grid, "Options", Flags);
}

void TreeItem_Range::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    auto* copy = new TreeItem_Range(Tree, Tree->GetItemText(source));
    copy->Start = Start;
    copy->End = End;
    copy->Flags = Flags;
    AttachCopy(copy, newItem, source);
}

// ---- macro ----

TreeItem_Macro::TreeItem_Macro(tsFixtureLibraryTree* tree, const wxString& name)
    : FixtureLibraryTreeItem(tree, name)
{
}

void TreeItem_Macro::ShowProperties(wxPropertyGrid* grid)
{
    grid->Append(new wxPropertyCategory("Macro"));
    grid->Append(new wxEditEnumProperty("Name", wxPG_LABEL, MacroActionChoices(), wxArrayInt(),
                                        Name));
}

void TreeItem_Macro::ApplyProperties(wxPropertyGrid* grid)
{
    ReadString(grid, "Name", Name);
}

void TreeItem_Macro::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    AttachCopy(new TreeItem_Macro(Tree, Tree->GetItemText(source)), newItem, source);
}

// ---- step ----

TreeItem_Step::TreeItem_Step(tsFixtureLibraryTree* tree, const wxString& name)
    : FixtureLibraryTreeItem(tree, name)
{
}

// Takes the step apart by its first word. Whatever the fields cannot hold exactly clears exact,
// and the line is then kept beside the fields: delay 1.5 is such a case, because of the point, and
// so is a set line with more than three items. Action and Parameter stay at none and all for a
// line whose first word is unknown.
TreeItem_Step::TreeItem_Step(tsFixtureLibraryTree* tree, const tsConfigFile& file)
    : FixtureLibraryTreeItem(tree, wxString()), Action(ActionNone), Parameter(L"all")
{
    static const wchar_t* const words[] = {L"set", L"release", L"delay", nullptr};
    // Items the editor has no field for: fades, fractions, values given as words.
    bool exact = true;
    auto number = [&](int i)
    {
        if (file.GetType(i) != tsConfigFile::TypeNumber || file.GetString(i).Contains(L"."))
        {
            exact = false;
        }
        return static_cast<std::uint32_t>(file.GetInt(i));
    };
    switch (file.GetStringIndex(words, 0))
    {
    case 0:
        Action = ActionSet;
        Parameter = file.GetString(1);
        Value = number(2);
        exact = exact && file.GetCount() <= 3;
        break;
    case 1:
        Action = ActionRelease;
        Parameter = file.GetString(1);
        exact = file.GetCount() <= 2;
        break;
    case 2:
        Action = ActionDelay;
        Value = number(1);
        exact = exact && file.GetCount() <= 2;
        break;
    default:
        exact = false;
        break;
    }
    if (!exact)
    {
        ReadLine = file.GetWholeLine();
        ReadLine.Trim(true).Trim(false);
        // Remembered so KeepsReadLine can tell whether the step has been edited since.
        ReadAction = Action;
        ReadParameter = Parameter;
        ReadValue = Value;
    }
    // Called for its side effect of filling Name; in a constructor this is this class's own
    // version.
    GetDisplayText();
}

// True while the kept line still stands for the step. Once an edit changes one of the three fields
// it turns false, and setting the old values again makes it true once more.
bool TreeItem_Step::KeepsReadLine() const
{
    return !ReadLine.empty() && Action == ReadAction && Parameter == ReadParameter &&
           Value == ReadValue;
}

// Each call builds Name anew from the fields, so it has to be called after they change: ActionSet
// with Pan and 128 gives Set Pan : 128.
wxString TreeItem_Step::GetDisplayText()
{
    switch (Action)
    {
    // Built by hand and in place: the toolkit's formatting allocates a large buffer each
    // time, and a label made again reuses the room of the last one.
    case ActionSet:
        Name.clear();
        Name.reserve(Parameter.length() + 20);
        Name += L"Set ";
        Name += Parameter;
        Name += L" : ";
        Name += tsLibraryText::Decimal(Value);
        break;
    case ActionRelease:
        Name.clear();
        Name += L"Release ";
        Name += Parameter;
        break;
    case ActionDelay:
        Name.clear();
        Name += L"Delay ";
        Name += tsLibraryText::Decimal(Value);
        Name += L" sec";
        break;
    default:
        Name = L"No Action";
        break;
    }
    return Name;
}

void TreeItem_Step::ShowProperties(wxPropertyGrid* grid)
{
    grid->Append(new wxPropertyCategory("Macro Step"));
    // ApplyProperties stores the chosen number in Action unchanged, so 1, 2 and 3 have to match
    // ActionSet, ActionRelease and ActionDelay.
    wxPGProperty* action = grid->Append(new wxEnumProperty(
        "Action", wxPG_LABEL, Strings({"Set", "Release", "Delay"}), Ints({1, 2, 3}), Action));
    if (Action < ActionSet || Action > ActionDelay)
    {
        action->SetValueToUnspecified();
    }
    // A copy, so that adding all does not change the list shared with the parameter page.
    wxArrayString parameters = ParameterTypeChoices();
    parameters.Add("all");
    grid->Append(new wxEditEnumProperty("Parameter", wxPG_LABEL, parameters, wxArrayInt(),
                                        Parameter));
    AddInt(grid, "Value", static_cast<long>(Value), 0, 2147483647L);
}

void TreeItem_Step::ApplyProperties(wxPropertyGrid* grid)
{
    ReadLong(grid, "Action", Action);
    ReadString(grid, "Parameter", Parameter);
    // Read as a long first, since Value is unsigned: a negative number becomes 0 here instead of a
    // huge one.
    long value = 0;
    if (ReadLong(grid, "Value", value))
    {
        Value = static_cast<std::uint32_t>(std::max(0L, value));
    }
}

// The four Read fields go along, so the copy of an unedited step still keeps its line.
void TreeItem_Step::CloneInto(const wxTreeItemId& newItem, const wxTreeItemId& source)
{
    auto* copy = new TreeItem_Step(Tree, Tree->GetItemText(source));
    copy->Action = Action;
    copy->Parameter = Parameter;
    copy->Value = Value;
    copy->ReadLine = ReadLine;
    copy->ReadAction = ReadAction;
    copy->ReadParameter = ReadParameter;
    copy->ReadValue = ReadValue;
    AttachCopy(copy, newItem, source);
}
