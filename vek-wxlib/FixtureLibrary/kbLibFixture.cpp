#include "FixtureLibrary/kbLibFixture.h"

#include <algorithm>
#include <map>

#include "ConfigFile/tsConfigFile.h"
#include "FixtureLibrary/kbFixtureLibrary.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbLibFixture, kbObject);

namespace
{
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

const wchar_t* const kBlockKeys[] = {
    L"manufacturer", L"fixture", L"parameter", L"macro", L"highlight", L"default",   L"range",
    L"option",       L"limit",   L"step",      L"color", L"matrix",    L"matrixpos", nullptr};

bool InList(const wxArrayString& list, const wxString& text)
{
    return list.Index(text, true) != wxNOT_FOUND;
}

wxString BaseName(const wxString& name)
{
    wxString base = name;
    while (!base.empty() && base.Last() >= '0' && base.Last() <= '9')
    {
        base.RemoveLast(std::min<size_t>(2, base.length()));
        base.Trim(true).Trim(false);
    }
    return base.empty() ? name : base;
}
} // namespace

kbLibFixture::kbLibFixture() : m_colour(150, 150, 150) {}

kbLibFixture::kbLibFixture(tsConfigFile& file, const wxString& manufacturer, const wxString& name,
                           const wxString& mode, const kbFixtureLibrary* library)
    : m_manufacturer(manufacturer), m_name(name), m_mode(mode),
      m_colour(library != nullptr ? library->GetDefaultFixtureColour() : wxColour(255, 255, 255)),
      m_library(library)
{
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
            if (!m_parameters.empty())
            {
                goto done; // the line stays current for the caller
            }
            break;
        case KeyParameter:
        {
            auto p = std::make_shared<kbLibParameter>(file, this);
            p->SetIndex(static_cast<int>(m_parameters.size()));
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
            if (p->IsInMatrix() && !m_cells.empty())
            {
                m_cells.back().push_back(p);
            }
            parameter = p.get();
            m_parameters.push_back(std::move(p));
            break;
        }
        case KeyMacro:
        {
            auto m = std::make_shared<kbLibMacro>(file, this);
            macro = m.get();
            m_macros.push_back(std::move(m));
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
            m_colour.Set(static_cast<unsigned char>(file.GetInt(0) % 256),
                         static_cast<unsigned char>(file.GetInt(1) % 256),
                         static_cast<unsigned char>(file.GetInt(2) % 256), 255);
            break;
        case KeyMatrix:
            if (!m_hasMatrix)
            {
                ReadMatrix(file);
            }
            break;
        case KeyMatrixPos:
            if (parameter != nullptr)
            {
                parameter->SetCellPosition(file.GetFloat(0), file.GetFloat(1), m_positionCounter);
            }
            ++m_positionCounter;
            m_positionsGiven = true;
            break;
        default:
            break;
        }
        m_text += file.GetWholeLine();
        m_text += '\n';
    }
done:
    DetectColourCapabilities();
    FindStandardMacros();
    if (m_hasMatrix)
    {
        SetEndCellColours();
    }
}

kbLibFixture::~kbLibFixture() = default;

void kbLibFixture::ReadMatrix(tsConfigFile& file)
{
    m_hasMatrix = true;
    m_columns = file.GetInt(0);
    m_rows = file.GetInt(1);
    const wxString corner = file.GetString(2);
    const wxString direction = file.GetString(3);
    m_startCorner = 0;
    if (m_columns == 1)
    {
        if (corner == "l" || corner == "ll" || corner == "lr")
        {
            m_startCorner = 3;
        }
    }
    else if (m_rows == 1)
    {
        if (corner == "r" || corner == "ur" || corner == "lr")
        {
            m_startCorner = 3;
        }
    }
    else
    {
        m_startCorner = corner == "ur" ? 1 : corner == "ll" ? 2 : corner == "lr" ? 3 : 0;
    }
    m_direction = direction == "v" ? 1 : 0;
    m_cellStepping = file.GetCount() == 5 ? 0 : -1;
    m_cellColumn = m_cellRow = m_cellCounter = 0;
    m_positionsGiven = false;
    const long long cells = static_cast<long long>(m_columns) * m_rows;
    m_positionCounter = static_cast<int>(std::min<long long>(cells, 1 << 30));
}

void kbLibFixture::CopyFrom(const kbLibFixture& other)
{
    if (&other == this)
    {
        return;
    }
    m_manufacturer = other.m_manufacturer;
    m_name = other.m_name;
    m_mode = other.m_mode;
    m_colour = other.m_colour;
    m_typeIdentifier = other.m_typeIdentifier;
    m_text = other.m_text;
    m_hasMatrix = other.m_hasMatrix;
    m_positionsGiven = other.m_positionsGiven;
    m_cellColumn = other.m_cellColumn;
    m_cellRow = other.m_cellRow;
    m_cellCounter = other.m_cellCounter;
    m_columns = other.m_columns;
    m_rows = other.m_rows;
    m_positionCounter = other.m_positionCounter;
    m_startCorner = other.m_startCorner;
    m_direction = other.m_direction;
    m_cellStepping = other.m_cellStepping;
    m_cellParameterNames = other.m_cellParameterNames;
    m_cellLayout = other.m_cellLayout;
    m_hasRgb = other.m_hasRgb;
    m_hasCmy = other.m_hasCmy;
    m_hasWhite = other.m_hasWhite;
    m_hasPanTilt = other.m_hasPanTilt;
    m_hasIntensity = other.m_hasIntensity;
    m_cmyHighlightFull = other.m_cmyHighlightFull;
    m_intensityChannel = other.m_intensityChannel;
    m_panChannel = other.m_panChannel;
    m_tiltChannel = other.m_tiltChannel;
    m_cyanChannel = other.m_cyanChannel;
    m_magentaChannel = other.m_magentaChannel;
    m_yellowChannel = other.m_yellowChannel;
    m_redChannel = other.m_redChannel;
    m_greenChannel = other.m_greenChannel;
    m_blueChannel = other.m_blueChannel;
    m_whiteChannel = other.m_whiteChannel;
    m_library = other.m_library;

    // New lists replace the old ones; a parameter or macro still held elsewhere survives.
    kbParameterList parameters;
    std::map<const kbLibParameter*, std::shared_ptr<kbLibParameter>> copies;
    for (const auto& p : other.m_parameters)
    {
        auto copy = std::make_shared<kbLibParameter>();
        copy->CopyFrom(*p);
        copy->SetFixture(this);
        copies[p.get()] = copy;
        parameters.push_back(std::move(copy));
    }
    kbParameterListList cells;
    for (const auto& cell : other.m_cells)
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
                auto copy = std::make_shared<kbLibParameter>();
                copy->CopyFrom(*p);
                copy->SetFixture(this);
                list.push_back(std::move(copy));
            }
        }
        cells.push_back(std::move(list));
    }
    kbMacroList macros;
    for (const auto& m : other.m_macros)
    {
        auto copy = std::make_shared<kbLibMacro>();
        copy->CopyFrom(*m);
        macros.push_back(std::move(copy));
    }
    m_parameters = std::move(parameters);
    m_cells = std::move(cells);
    m_macros = std::move(macros);
}

kbLibParameter* kbLibFixture::FindParameter(const wxString& name, bool includeMatrix) const
{
    for (const auto& p : m_parameters)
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
    for (const auto& p : m_parameters)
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
    for (const auto& m : m_macros)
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
    return m_parameters[static_cast<size_t>(position)].get();
}

int kbLibFixture::GetPartCount() const
{
    int highest = 0;
    for (const auto& p : m_parameters)
    {
        highest = std::max(highest, p->GetPart());
    }
    return highest + 1;
}

int kbLibFixture::GetPartSize(int part) const
{
    if (part < 0 || part >= GetPartCount())
    {
        return -1;
    }
    int highest = 0;
    for (const auto& p : m_parameters)
    {
        if (p->GetPart() == part)
        {
            highest = std::max(highest, p->GetPositionInPart());
        }
    }
    return highest + 1;
}

std::vector<int> kbLibFixture::GetPartSizes() const
{
    std::vector<int> sizes;
    const int count = GetPartCount();
    for (int part = 0; part < count; ++part)
    {
        sizes.push_back(GetPartSize(part));
    }
    return sizes;
}

wxArrayString kbLibFixture::GetParameterNames() const
{
    wxArrayString names;
    const int count = GetPartCount();
    for (int part = 0; part < count; ++part)
    {
        wxString name;
        for (const auto& p : m_parameters)
        {
            if (p->GetPart() == part)
            {
                name = p->GetName();
                break;
            }
        }
        names.Add(name);
    }
    return names;
}

wxArrayString kbLibFixture::GetPartParameterNames(int part) const
{
    wxArrayString names;
    for (const auto& p : m_parameters)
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
    for (const auto& m : m_macros)
    {
        names.Add(m->GetName());
    }
    return names;
}

wxArrayString kbLibFixture::GetParameterBaseNames(int category) const
{
    wxArrayString names;
    if (category < CategoryBasic || category > CategoryOther)
    {
        return names;
    }
    static const wxArrayString none;
    const wxArrayString& basic = m_library != nullptr ? m_library->GetBasicNames() : none;
    const wxArrayString& colour = m_library != nullptr ? m_library->GetColourNames() : none;
    const wxArrayString& beam = m_library != nullptr ? m_library->GetBeamNames() : none;
    for (const auto& p : m_parameters)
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

int kbLibFixture::GetColourCapabilities() const
{
    return (m_hasRgb ? CapabilityRgb : 0) | (m_hasCmy ? CapabilityCmy : 0) |
           (m_hasWhite ? CapabilityWhite : 0);
}

void kbLibFixture::AddParameter(std::shared_ptr<kbLibParameter> parameter)
{
    parameter->SetFixture(this);
    m_parameters.push_back(std::move(parameter));
}

void kbLibFixture::AddMacro(std::shared_ptr<kbLibMacro> macro)
{
    m_macros.push_back(std::move(macro));
}

void kbLibFixture::DetectColourCapabilities()
{
    m_hasRgb = m_hasCmy = m_hasWhite = m_hasPanTilt = m_hasIntensity = false;
    m_cmyHighlightFull = false;
    m_intensityChannel = m_panChannel = m_tiltChannel = -1;
    m_cyanChannel = m_magentaChannel = m_yellowChannel = -1;
    m_redChannel = m_greenChannel = m_blueChannel = m_whiteChannel = -1;
    bool cyanFull = false;
    bool magentaFull = false;
    bool yellowFull = false;
    for (const auto& p : m_parameters)
    {
        const wxString& n = p->GetName();
        const bool fine = p->IsFine();
        const int index = p->GetIndex();
        if (n.StartsWith("Red") && !fine && m_redChannel < 0)
        {
            m_redChannel = index;
        }
        else if (n.StartsWith("Green") && !fine && m_greenChannel < 0)
        {
            m_greenChannel = index;
        }
        else if (n.StartsWith("Blue") && !fine && m_blueChannel < 0)
        {
            m_blueChannel = index;
        }
        else if (n.StartsWith("White") && !fine && m_whiteChannel < 0)
        {
            m_whiteChannel = index;
        }
        else if (n == "Cyan" && !fine)
        {
            m_cyanChannel = index;
            cyanFull = p->GetHighlight() == 255;
        }
        else if (n == "Magenta" && !fine)
        {
            m_magentaChannel = index;
            magentaFull = p->GetHighlight() == 255;
        }
        else if (n == "Yellow" && !fine)
        {
            m_yellowChannel = index;
            yellowFull = p->GetHighlight() == 255;
        }
        else if ((n == "Intensity" || n == "Dimmer") && !fine && !p->IsInMatrix())
        {
            m_hasIntensity = true;
            m_intensityChannel = index;
        }
        else if (n == "Pan" && !fine)
        {
            m_panChannel = index;
        }
        else if (n == "Tilt" && !fine)
        {
            m_tiltChannel = index;
        }
    }
    m_hasRgb = m_redChannel >= 0 && m_greenChannel >= 0 && m_blueChannel >= 0;
    m_hasCmy = m_cyanChannel >= 0 && m_magentaChannel >= 0 && m_yellowChannel >= 0;
    m_hasWhite = m_whiteChannel >= 0;
    m_cmyHighlightFull = m_hasCmy && cyanFull && magentaFull && yellowFull;
    m_hasPanTilt = m_panChannel >= 0 && m_tiltChannel >= 0;
}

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
    for (const auto& m : m_macros)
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

void kbLibFixture::SetEndCellColours()
{
    if (m_cells.empty())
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
    apply(m_cells.front(), 0, 255);
    apply(m_cells.back(), 255, 0);
}
