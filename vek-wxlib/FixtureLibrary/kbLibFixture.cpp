/*
 * Builds one mode of a fixture from the keyword lines of a library file and answers questions
 * about its channels. The reading constructor hangs each detail line on the latest parameter or
 * macro, then derives channel numbers and colour flags, unifies macro names and sets second
 * defaults in the end cells of a matrix. Queries run over one flat parameter list, where a part
 * number and a position within the part place each channel; matrix cells hold the same parameter
 * objects, not copies. The derived flags are a snapshot, so they follow later additions only when
 * detection runs again.
 */
#include "FixtureLibrary/kbLibFixture.h"

#include <algorithm>
#include <bitset>
#include <map>

#include "ConfigFile/tsConfigFile.h"
#include "FixtureLibrary/kbFixtureLibrary.h"

// Registers the class with the wxWidgets runtime type system, which can then create one by class
// name; this needs the default constructor to stay.
wxIMPLEMENT_DYNAMIC_CLASS(kbLibFixture, kbObject);

namespace
{
// The values are positions in kBlockKeys, so both lists must keep the same order and grow
// together.
enum BlockKey
{
    KeyManufacturer,
    KeyFixture,
    KeyParameter,
    KeyMacro,
    KeyHighlight,
    KeyDefault,
    KeyRange,
    KeyOption,
    KeyLimit,
    KeyStep,
    KeyColor,
    KeyMatrix,
    KeyMatrixPos
};

// The null at the end stops the search and must stay last. A keyword found at position 2,
// "parameter", is handled as KeyParameter.
const wchar_t* const kBlockKeys[] = {
    L"manufacturer", L"fixture", L"parameter", L"macro", L"highlight", L"default",   L"range",
    L"option",       L"limit",   L"step",      L"color", L"matrix",    L"matrixpos", nullptr};

// The comparison is case-sensitive and takes the whole text, so "red" does not match "Red".
bool InList(const wxArrayString& list, const wxString& text)
{
    return list.Index(text, true) != wxNOT_FOUND;
}

// Strips a trailing number so that numbered channels can be looked up by their plain name: "Gobo
// 12" loses "12", then the blank, and gives "Gobo". A name such as "12" would end up empty and is
// returned as it was.
wxString BaseName(const wxString& name)
{
    wxString base = name;
    while (!base.empty() && base.Last() >= '0' && base.Last() <= '9')
    {
        // Two characters go at a time, which takes the blank along with a single digit: "Gobo 2"
        // becomes "Gobo". The minimum keeps a one-character name from being cut by more than it
        // has.
        base.RemoveLast(std::min<size_t>(2, base.length()));
        base.Trim(true).Trim(false);
    }
    return base.empty() ? name : base;
}
} // namespace

kbLibFixture::kbLibFixture() : m_Colour(150, 150, 150) {}

// Reads until the file ends or the next fixture begins. Without a library the colour starts as
// white; a colour line in the block replaces either start value.
kbLibFixture::kbLibFixture(tsConfigFile& file, const wxString& manufacturer, const wxString& name,
                           const wxString& mode, const kbFixtureLibrary* library)
    : m_Manufacturer(manufacturer), m_Name(name), m_Mode(mode),
      m_Colour(library != nullptr ? library->GetDefaultFixtureColour() : wxColour(255, 255, 255)),
      m_Library(library)
{
    // Both point into objects held by the lists below, so they stay valid while the lists grow.
    // Detail lines that come before the first parameter or macro find null here and change
    // nothing.
    kbLibParameter* parameter = nullptr;
    kbLibMacro* macro = nullptr;
    int part = 0;
    int nextPosition = 0;
    while (file.ReadLine())
    {
        switch (file.GetStringIndex(kBlockKeys, -1))
        {
        case KeyManufacturer:
        case KeyFixture:
            // Before the first parameter these lines still belong to this fixture's own heading;
            // after it they open the next one. Leaving by the jump also skips the text collection
            // below, so the next fixture's line does not end up in m_Text.
            if (!m_Parameters.empty())
            {
                goto done; // the line stays current for the caller
            }
            break;
        case KeyParameter:
        {
            auto p = std::make_shared<kbLibParameter>(file, this);
            // The index is the position in the whole list and must be taken before the parameter
            // is appended. Unlike the position in the part, it does not restart at a break.
            p->SetIndex(static_cast<int>(m_Parameters.size()));
            // A break starts a new part and is itself its first channel. For channels A, B, C, D
            // with a break at C, the parts are 0, 0, 1, 1 and the positions 0, 1, 0, 1.
            if (p->IsBreak())
            {
                ++part;
                p->SetPositionInPart(0);
                nextPosition = 1;
            }
            else
            {
                p->SetPositionInPart(nextPosition++);
            }
            p->SetPart(part);
            // The cell shares ownership with m_Parameters, so a change made through the one is
            // seen through the other. The latest cell takes the parameter.
            if (p->IsInMatrix() && !m_Cells.empty())
            {
                m_Cells.back().push_back(p);
            }
            parameter = p.get();
            m_Parameters.push_back(std::move(p));
            break;
        }
        case KeyMacro:
        {
            auto m = std::make_shared<kbLibMacro>(file, this);
            macro = m.get();
            m_Macros.push_back(std::move(m));
            break;
        }
        case KeyHighlight:
            if (parameter != nullptr)
            {
                parameter->SetHighlight(file.GetInt(0));
            }
            break;
        case KeyDefault:
            if (parameter != nullptr)
            {
                parameter->SetDefault(file.GetInt(0));
            }
            break;
        case KeyRange:
            if (parameter != nullptr)
            {
                parameter->AddRange(file);
            }
            break;
        case KeyOption:
            if (parameter != nullptr)
            {
                parameter->ReadFlags(file.GetString(0));
            }
            break;
        case KeyLimit:
            if (parameter != nullptr)
            {
                parameter->SetLimit(file.GetInt(0));
            }
            break;
        case KeyStep:
            if (macro != nullptr)
            {
                macro->AddStep(file);
            }
            break;
        case KeyColor:
            m_Colour.Set(static_cast<unsigned char>(file.GetInt(0) % 256),
                         static_cast<unsigned char>(file.GetInt(1) % 256),
                         static_cast<unsigned char>(file.GetInt(2) % 256), 255);
            break;
        case KeyMatrix:
            // The first matrix line wins; a second one would reset the cell counters halfway
            // through the block.
            if (!m_HasMatrix)
            {
                ReadMatrix(file);
            }
            break;
        case KeyMatrixPos:
            if (parameter != nullptr)
            {
                // The counter is handed over before it is raised, and ReadMatrix starts it at
                // columns times rows. In a 4 by 3 matrix the first given position therefore gets
                // 12 and the next 13, above the numbers 0 to 11 of the regular grid.
                parameter->SetCellPosition(file.GetFloat(0), file.GetFloat(1), m_PositionCounter);
            }
            ++m_PositionCounter;
            m_PositionsGiven = true;
            break;
        default:
            break;
        }
        // Lines with unknown keywords are kept as well, so the text holds the block as it was
        // read.
        m_Text += file.GetWholeLine();
        m_Text += '\n';
    }
done:
    // These steps need the complete lists, since a later line can still change a highlight value
    // or add a cell.
    DetectColourCapabilities();
    FindStandardMacros();
    if (m_HasMatrix)
    {
        SetEndCellColours();
    }
}

kbLibFixture::~kbLibFixture() = default;

// Takes over the size, start corner and direction of the matrix and resets the counters for its
// cells. Must run before the positions are read, because it also clears m_PositionsGiven.
void kbLibFixture::ReadMatrix(tsConfigFile& file)
{
    m_HasMatrix = true;
    m_Columns = file.GetInt(0);
    m_Rows = file.GetInt(1);
    const wxString corner = file.GetString(2);
    const wxString direction = file.GetString(3);
    m_StartCorner = 0;
    // With a single column only top or bottom matters, so the lower corners all become 3 and
    // anything else 0. A 1 by 1 matrix is handled here too.
    if (m_Columns == 1)
    {
        if (corner == "l" || corner == "ll" || corner == "lr")
        {
            m_StartCorner = 3;
        }
    }
    else if (m_Rows == 1)
    {
        // In a single row only left or right matters: the right-hand corners become 3, anything
        // else 0.
        if (corner == "r" || corner == "ur" || corner == "lr")
        {
            m_StartCorner = 3;
        }
    }
    else
    {
        // In a full grid the corners are 0 for upper left, 1 for upper right, 2 for lower left and
        // 3 for lower right; an unknown or absent text counts as upper left.
        m_StartCorner = corner == "ur" ? 1 : corner == "ll" ? 2 : corner == "lr" ? 3 : 0;
    }
    m_Direction = direction == "v" ? 1 : 0;
    m_CellStepping = file.GetCount() == 5 ? 0 : -1;
    m_CellColumn = m_CellRow = m_CellCounter = 0;
    m_PositionsGiven = false;
    // The product is formed in 64 bits because two large int values could overflow. A size of
    // 50000 by 50000 gives 2500000000, which is cut to 1073741824 and leaves room for the counter
    // to rise.
    const long long cells = static_cast<long long>(m_Columns) * m_Rows;
    m_PositionCounter = static_cast<int>(std::min<long long>(cells, 1 << 30));
}

// Makes a deep copy of parameters, cells and macros, while the library pointer is shared. The new
// lists are built in locals and moved in at the end, so the old ones stay whole until the copies
// exist.
void kbLibFixture::CopyFrom(const kbLibFixture& other)
{
    if (&other == this)
    {
        return;
    }
    m_Manufacturer = other.m_Manufacturer;
    m_Name = other.m_Name;
    m_Mode = other.m_Mode;
    m_Colour = other.m_Colour;
    m_TypeIdentifier = other.m_TypeIdentifier;
    m_Text = other.m_Text;
    m_HasMatrix = other.m_HasMatrix;
    m_PositionsGiven = other.m_PositionsGiven;
    m_CellColumn = other.m_CellColumn;
    m_CellRow = other.m_CellRow;
    m_CellCounter = other.m_CellCounter;
    m_Columns = other.m_Columns;
    m_Rows = other.m_Rows;
    m_PositionCounter = other.m_PositionCounter;
    m_StartCorner = other.m_StartCorner;
    m_Direction = other.m_Direction;
    m_CellStepping = other.m_CellStepping;
    m_CellParameterNames = other.m_CellParameterNames;
    m_CellLayout = other.m_CellLayout;
    m_HasRgb = other.m_HasRgb;
    m_HasCmy = other.m_HasCmy;
    m_HasWhite = other.m_HasWhite;
    m_HasPanTilt = other.m_HasPanTilt;
    m_HasIntensity = other.m_HasIntensity;
    m_CmyHighlightFull = other.m_CmyHighlightFull;
    m_IntensityChannel = other.m_IntensityChannel;
    m_PanChannel = other.m_PanChannel;
    m_TiltChannel = other.m_TiltChannel;
    m_CyanChannel = other.m_CyanChannel;
    m_MagentaChannel = other.m_MagentaChannel;
    m_YellowChannel = other.m_YellowChannel;
    m_RedChannel = other.m_RedChannel;
    m_GreenChannel = other.m_GreenChannel;
    m_BlueChannel = other.m_BlueChannel;
    m_WhiteChannel = other.m_WhiteChannel;
    m_Library = other.m_Library;

    // New lists replace the old ones; a parameter or macro still held elsewhere survives.
    kbParameterList parameters;
    // Remembers which copy stands for which original, so that a cell refers to the same object as
    // the flat list. With separate copies, a value set through a cell would not reach
    // m_Parameters.
    std::map<const kbLibParameter*, std::shared_ptr<kbLibParameter>> copies;
    for (const auto& p : other.m_Parameters)
    {
        auto copy = std::make_shared<kbLibParameter>();
        copy->CopyFrom(*p);
        // Set after CopyFrom, so that the copy belongs to this fixture whatever was taken over
        // from the original.
        copy->SetFixture(this);
        copies[p.get()] = copy;
        parameters.push_back(std::move(copy));
    }
    kbParameterListList cells;
    for (const auto& cell : other.m_Cells)
    {
        kbParameterList list;
        for (const auto& p : cell)
        {
            auto it = copies.find(p.get());
            if (it != copies.end())
            {
                list.push_back(it->second);
            }
            else
            {
                // A parameter that stands in a cell but not in the flat list gets a copy of its
                // own.
                auto copy = std::make_shared<kbLibParameter>();
                copy->CopyFrom(*p);
                copy->SetFixture(this);
                list.push_back(std::move(copy));
            }
        }
        cells.push_back(std::move(list));
    }
    kbMacroList macros;
    for (const auto& m : other.m_Macros)
    {
        auto copy = std::make_shared<kbLibMacro>();
        copy->CopyFrom(*m);
        macros.push_back(std::move(copy));
    }
    m_Parameters = std::move(parameters);
    m_Cells = std::move(cells);
    m_Macros = std::move(macros);
}

// Returns the first match in channel order, or null. Coarse and fine channels can carry the same
// name, so the result may be either. The fixture keeps ownership of what is returned.
kbLibParameter* kbLibFixture::FindParameter(const wxString& name, bool includeMatrix) const
{
    for (const auto& p : m_Parameters)
    {
        if (p->GetName() == name && (includeMatrix || !p->IsInMatrix()))
        {
            return p.get();
        }
    }
    return nullptr;
}

kbLibParameter* kbLibFixture::FindParameterWithFine(const wxString& name, bool includeMatrix) const
{
    for (const auto& p : m_Parameters)
    {
        if (p->GetName() == name && p->IsFine() && (includeMatrix || !p->IsInMatrix()))
        {
            return p.get();
        }
    }
    return nullptr;
}

kbLibMacro* kbLibFixture::FindMacro(const wxString& name) const
{
    for (const auto& m : m_Macros)
    {
        if (m->GetName() == name)
        {
            return m.get();
        }
    }
    return nullptr;
}

kbLibParameter* kbLibFixture::GetParameterAt(int position) const
{
    if (position < 0 || position >= GetParameterCount())
    {
        return nullptr;
    }
    return m_Parameters[static_cast<size_t>(position)].get();
}

// Parts count from 0, so the highest number plus one is the count. A fixture without parameters
// still has one part.
int kbLibFixture::GetPartCount() const
{
    int highest = 0;
    for (const auto& p : m_Parameters)
    {
        highest = std::max(highest, p->GetPart());
    }
    return highest + 1;
}

// The size comes from the highest position, not from the number of parameters, so gaps count:
// positions 0 and 4 give 5. A valid part without parameters gives 1, an unknown part -1.
int kbLibFixture::GetPartSize(int part) const
{
    if (part < 0 || part >= GetPartCount())
    {
        return -1;
    }
    int highest = 0;
    for (const auto& p : m_Parameters)
    {
        if (p->GetPart() == part)
        {
            highest = std::max(highest, p->GetPositionInPart());
        }
    }
    return highest + 1;
}

// Gives the same numbers as GetPartSize for each part; the start value of 1 stands for a part
// without parameters.
std::vector<int> kbLibFixture::GetPartSizes() const
{
    // One pass over the parameters: asked for every fixture bound to the type.
    std::vector<int> sizes(static_cast<size_t>(GetPartCount()), 1);
    for (const auto& p : m_Parameters)
    {
        const int part = p->GetPart();
        if (part >= 0)
        {
            // In range, because GetPartCount took the highest part from this same list.
            int& size = sizes[static_cast<size_t>(part)];
            size = std::max(size, p->GetPositionInPart() + 1);
        }
    }
    return sizes;
}

wxArrayString kbLibFixture::GetParameterNames() const
{
    // Each part is named by its first parameter.
    const size_t count = static_cast<size_t>(GetPartCount());
    wxArrayString names;
    // Exactly count entries: the array's first growth would make sixteen.
    names.Alloc(count);
    names.Add(wxString(), count);
    // Asked for every fixture bound to the type: a few parts are marked without an allocation.
    std::bitset<64> namedFew;
    std::vector<bool> namedMany(count > namedFew.size() ? count : 0, false);
    // Tells whether the part is asked for the first time, and marks it. An empty entry in names
    // could not serve as the mark, since a first parameter without a name must keep a later one
    // from naming the part.
    auto firstOfPart = [&](size_t part)
    {
        // The vector stays empty for up to 64 parts, and then each part number fits the bitset.
        if (namedMany.empty())
        {
            const bool first = !namedFew.test(part);
            namedFew.set(part);
            return first;
        }
        const bool first = !namedMany[part];
        namedMany[part] = true;
        return first;
    };
    for (const auto& p : m_Parameters)
    {
        const int part = p->GetPart();
        if (part >= 0 && firstOfPart(static_cast<size_t>(part)))
        {
            names[static_cast<size_t>(part)] = p->GetName();
        }
    }
    return names;
}

// Names follow the list order, and the suffix tells a fine channel from the coarse one of the same
// name. An unknown part gives an empty list.
wxArrayString kbLibFixture::GetPartParameterNames(int part) const
{
    wxArrayString names;
    for (const auto& p : m_Parameters)
    {
        if (p->GetPart() == part)
        {
            names.Add(p->IsFine() ? p->GetName() + " Fine" : p->GetName());
        }
    }
    return names;
}

wxArrayString kbLibFixture::GetMacroNames() const
{
    wxArrayString names;
    for (const auto& m : m_Macros)
    {
        names.Add(m->GetName());
    }
    return names;
}

// Sorts by the base name but returns the full one: "Gobo 2" is looked up as "Gobo" and listed as
// "Gobo 2". Fine channels are left out. Without a library the name lists are empty, so everything
// falls under CategoryOther.
wxArrayString kbLibFixture::GetParameterBaseNames(int category) const
{
    wxArrayString names;
    if (category < CategoryBasic || category > CategoryOther)
    {
        return names;
    }
    static const wxArrayString none;
    const wxArrayString& basic = m_Library != nullptr ? m_Library->GetBasicNames() : none;
    const wxArrayString& colour = m_Library != nullptr ? m_Library->GetColourNames() : none;
    const wxArrayString& beam = m_Library != nullptr ? m_Library->GetBeamNames() : none;
    for (const auto& p : m_Parameters)
    {
        if (p->IsFine())
        {
            continue;
        }
        const wxString base = BaseName(p->GetName());
        bool match = false;
        switch (category)
        {
        case CategoryBasic:
            match = InList(basic, base);
            break;
        case CategoryColour:
            match = InList(colour, base);
            break;
        case CategoryBeam:
            match = InList(beam, base);
            break;
        default:
            // The rest category takes what none of the three lists knows, so each coarse channel
            // shows up in at least one category.
            match = !InList(basic, base) && !InList(colour, base) && !InList(beam, base);
            break;
        }
        if (match)
        {
            names.Add(p->GetName());
        }
    }
    return names;
}

// Combines the flags left by the last DetectColourCapabilities into one bit set.
int kbLibFixture::GetColourCapabilities() const
{
    return (m_HasRgb ? CapabilityRgb : 0) | (m_HasCmy ? CapabilityCmy : 0) |
           (m_HasWhite ? CapabilityWhite : 0);
}

// The parameter must not be null. Its index, part and position stay as the caller set them, and
// the colour flags and channel numbers are not updated here.
void kbLibFixture::AddParameter(std::shared_ptr<kbLibParameter> parameter)
{
    parameter->SetFixture(this);
    m_Parameters.push_back(std::move(parameter));
}

void kbLibFixture::AddMacro(std::shared_ptr<kbLibMacro> macro)
{
    m_Macros.push_back(std::move(macro));
}

// Starts from a clean state, so it can run again after the parameters change. Channel numbers are
// parameter indexes, with -1 for a channel that was not found.
void kbLibFixture::DetectColourCapabilities()
{
    m_HasRgb = m_HasCmy = m_HasWhite = m_HasPanTilt = m_HasIntensity = false;
    m_CmyHighlightFull = false;
    m_IntensityChannel = m_PanChannel = m_TiltChannel = -1;
    m_CyanChannel = m_MagentaChannel = m_YellowChannel = -1;
    m_RedChannel = m_GreenChannel = m_BlueChannel = m_WhiteChannel = -1;
    bool cyanFull = false;
    bool magentaFull = false;
    bool yellowFull = false;
    for (const auto& p : m_Parameters)
    {
        const wxString& n = p->GetName();
        const bool fine = p->IsFine();
        const int index = p->GetIndex();
        // Red, green, blue and white match by prefix and the first one wins: with "Red 1" at 3 and
        // "Red 2" at 6 the red channel is 3. Matrix channels count too.
        if (n.StartsWith("Red") && !fine && m_RedChannel < 0)
        {
            m_RedChannel = index;
        }
        else if (n.StartsWith("Green") && !fine && m_GreenChannel < 0)
        {
            m_GreenChannel = index;
        }
        else if (n.StartsWith("Blue") && !fine && m_BlueChannel < 0)
        {
            m_BlueChannel = index;
        }
        else if (n.StartsWith("White") && !fine && m_WhiteChannel < 0)
        {
            m_WhiteChannel = index;
        }
        else if (n == "Cyan" && !fine)
        {
            m_CyanChannel = index;
            cyanFull = p->GetHighlight() == 255;
        }
        else if (n == "Magenta" && !fine)
        {
            m_MagentaChannel = index;
            magentaFull = p->GetHighlight() == 255;
        }
        else if (n == "Yellow" && !fine)
        {
            m_YellowChannel = index;
            yellowFull = p->GetHighlight() == 255;
        }
        else if ((n == "Intensity" || n == "Dimmer") && !fine && !p->IsInMatrix())
        {
            m_HasIntensity = true;
            m_IntensityChannel = index;
        }
        else if (n == "Pan" && !fine)
        {
            m_PanChannel = index;
        }
        else if (n == "Tilt" && !fine)
        {
            m_TiltChannel = index;
        }
    }
    m_HasRgb = m_RedChannel >= 0 && m_GreenChannel >= 0 && m_BlueChannel >= 0;
    m_HasCmy = m_CyanChannel >= 0 && m_MagentaChannel >= 0 && m_YellowChannel >= 0;
    m_HasWhite = m_WhiteChannel >= 0;
    // True when all three colours have a highlight value of 255; one of them at 0 is enough to
    // make it false.
    m_CmyHighlightFull = m_HasCmy && cyanFull && magentaFull && yellowFull;
    m_HasPanTilt = m_PanChannel >= 0 && m_TiltChannel >= 0;
}

// Gives common spellings one name, so that FindMacro can find them: "LAMP STRIKE" becomes "Lamp
// On". The whole name must match, so "Reset Color" stays. The new names are in the lists
// themselves, which makes a second run harmless.
void kbLibFixture::FindStandardMacros()
{
    static const wchar_t* const reset[] = {L"reset",           L"reset all",   L"recalibrate",
                                           L"recalibrate all", L"reset total", nullptr};
    static const wchar_t* const lampOn[] = {L"lamp on", L"lamp strike", L"lamp start", nullptr};
    static const wchar_t* const lampOff[] = {L"lamp off", L"lamp douse", nullptr};
    auto matches = [](const wxString& lower, const wchar_t* const* list)
    {
        for (; *list != nullptr; ++list)
        {
            if (lower == *list)
            {
                return true;
            }
        }
        return false;
    };
    for (const auto& m : m_Macros)
    {
        const wxString lower = m->GetName().Lower();
        if (matches(lower, reset))
        {
            m->SetName("Reset");
        }
        else if (matches(lower, lampOn))
        {
            m->SetName("Lamp On");
        }
        else if (matches(lower, lampOff))
        {
            m->SetName("Lamp Off");
        }
    }
}

// Marks the two ends of the matrix through the second defaults: the first cell becomes green and
// the last one red, with the other listed colours at 0. Names must match exactly, so "Red 1" keeps
// its value.
void kbLibFixture::SetEndCellColours()
{
    if (m_Cells.empty())
    {
        return;
    }
    auto apply = [](const kbParameterList& cell, int red, int green)
    {
        for (const auto& p : cell)
        {
            const wxString& n = p->GetName();
            if (n == "Red")
            {
                p->SetSecondDefault(red);
            }
            else if (n == "Green")
            {
                p->SetSecondDefault(green);
            }
            else if (n == "Blue" || n == "White" || n == "Amber" || n == "Indigo" || n == "Congo" ||
                     n == "Lime")
            {
                p->SetSecondDefault(0);
            }
        }
    };
    apply(m_Cells.front(), 0, 255);
    // Runs last, so a matrix of a single cell ends up red.
    apply(m_Cells.back(), 255, 0);
}
