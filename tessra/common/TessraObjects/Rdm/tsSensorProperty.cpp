/*
 * Keeps the latest value of each sensor and turns it into text for the property grid. Values are
 * matched to the owning device's sensor descriptions by index alone, so AddSensor has to be called
 * in the device's sensor order, and before SetReading can store anything at that index. Reading
 * texts are not stored: they are composed on request from the value and the description the device
 * holds at that time. The grid rows follow the name list, which is set separately from the values.
 */
#include "TessraObjects/Rdm/tsSensorProperty.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsSensorProperty, kbObject);

namespace
{
// These two values mark a bound as not defined, each for its own side: -32768 is an ordinary
// number when it comes as a maximum.
constexpr int UndefinedMinimum = -32768;
constexpr int UndefinedMaximum = 32767;
// Prefix codes that GetReadingText rescales. They must match the codes of gRdmTables, where 0x13
// gives "K" and 0x14 gives "M".
constexpr int Deci = 0x01;
constexpr int Centi = 0x02;
constexpr int Milli = 0x03;
constexpr int Kilo = 0x13;
constexpr int Mega = 0x14;

/// " <label>: a-b", " <label> Min: a", " <label> Max: b" or nothing, by which bounds are defined.
wxString RangeText(const wxString& both, const wxString& minOnly, const wxString& maxOnly,
                   int minimum, int maximum)
{
    // With minimum 0 and maximum 32767 only the lower bound counts as defined, so minOnly is used,
    // as in " Normal Min: 0".
    const bool hasMin = minimum != UndefinedMinimum;
    const bool hasMax = maximum != UndefinedMaximum;
    if (hasMin && hasMax)
    {
        return wxString::Format(both, minimum, maximum);
    }
    if (hasMin)
    {
        return wxString::Format(minOnly, minimum);
    }
    if (hasMax)
    {
        return wxString::Format(maxOnly, maximum);
    }
    return wxString();
}

/// Local time in the C locale, whatever language the program runs in.
wxString ReadingTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    // A new stream starts with the program's global locale, which could put translated day and
    // month names into the text.
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%A, %e %B %Y at %R:%S");
    return wxString::FromUTF8(out.str());
}
} // namespace

void tsSensorProperty::Init(kbObjectWithProperties* owner, const wxString& label,
                            std::uint32_t flags)
{
    // The names in m_SensorNames are not dropped here; Clear does that.
    m_Values.clear();
    kbProperty::Init(owner, label, wxString(), flags);
}

// Afterwards SetReading ignores every index until AddSensor has made room again.
void tsSensorProperty::Clear()
{
    m_SubNames.clear();
    m_SensorNames.clear();
    m_Values.clear();
}

void tsSensorProperty::AddSensor(const wxString& name, double value)
{
    (void)name;
    // The position in m_Values is the sensor's index, so the order of calls decides which
    // description a value is shown with.
    m_Values.push_back(value);
}

void tsSensorProperty::SetNames(const wxArrayString& names)
{
    // Each device takes its type's names again on every refresh: most often the same.
    if (m_SubNames.Get() != names)
    {
        m_SubNames = names;
    }
    if (m_SensorNames.Get() != names)
    {
        // Taken from m_SubNames, which equals names by now, so that both members can share one
        // list.
        m_SensorNames = m_SubNames;
    }
}

void tsSensorProperty::SetNames(const kbSubNames& names)
{
    // The same list (shared) or the same names: nothing to take.
    const auto take = [&names](kbSubNames& kept)
    {
        // Comparing addresses first spares the walk through the names when the list is already
        // shared; the second test catches a different list with equal content.
        if (&kept.Get() != &names.Get() && kept.Get() != names.Get())
        {
            kept = names;
        }
    };
    take(m_SubNames);
    take(m_SensorNames);
}

void tsSensorProperty::SetReading(double value, std::size_t index)
{
    if (index >= m_Values.size())
    {
        return;
    }
    m_Values[index] = value;
    // One time serves the whole property: a reading of any known sensor renews it.
    m_ReadingTime = ReadingTimeNow();
}

const tsRdmDevice* tsSensorProperty::Device() const
{
    // Gives null when the owner is missing or is not an RDM device; callers have to check.
    return dynamic_cast<const tsRdmDevice*>(GetOwner());
}

wxString tsSensorProperty::GetSensorName(std::size_t index) const
{
    const tsRdmDevice* device = Device();
    const tsRdmSensor* sensor = device != nullptr ? device->GetSensor(index) : nullptr;
    return sensor != nullptr ? sensor->description : wxString();
}

wxString tsSensorProperty::GetReadingText(std::size_t index) const
{
    const tsRdmDevice* device = Device();
    const tsRdmSensor* sensor = device != nullptr ? device->GetSensor(index) : nullptr;
    // Values and descriptions can differ in number, so both must exist for this index.
    if (index >= m_Values.size() || sensor == nullptr)
    {
        return wxString();
    }
    auto value = static_cast<float>(m_Values[index]);
    int prefix = sensor->prefix;
    // Large values lose their prefix so that they read naturally: 23500 with Milli becomes 23.50
    // without a prefix, and 2500 with Kilo becomes 2.50 with Mega. The tests are strict, so
    // exactly 1000 with Milli stays "1000.00 m".
    if (prefix == Deci && value > 10)
    {
        value /= 10;
        prefix = 0;
    }
    else if (prefix == Centi && value > 100)
    {
        value /= 100;
        prefix = 0;
    }
    else if (prefix == Milli && value > 1000)
    {
        value /= 1000;
        prefix = 0;
    }
    else if (prefix == Kilo && value > 1000)
    {
        value /= 1000;
        prefix = Mega;
    }
    // FromCDouble writes a decimal point whatever the locale, here with two digits.
    wxString text = wxString::FromCDouble(value, 2) + " ";
    if (prefix != 0)
    {
        text += gRdmTables.GetPrefixName(prefix);
    }
    text += gRdmTables.GetUnitName(sensor->unit);
    // Each range text brings its own leading space, so an undefined range leaves no gap.
    text += RangeText(" Normal: %d-%d", " Normal Min: %d", " Normal Max: %d", sensor->normalMinimum,
                      sensor->normalMaximum);
    text += RangeText(" Min/Max: %d-%d", " Min: %d", " Max: %d", sensor->rangeMinimum,
                      sensor->rangeMaximum);
    return text;
}

wxString tsSensorProperty::GetValueText(int) const
{
    wxString text;
    for (std::size_t i = 0; i < m_Values.size(); ++i)
    {
        // The separator is added even around an empty reading, so a text's place still shows its
        // sensor index.
        text += (i > 0 ? " | " : "") + GetReadingText(i);
    }
    return text;
}

wxPGProperty* tsSensorProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxStringProperty(
        GetLabel(), GetName(),
        wxString::Format("%d Sensor(s)", static_cast<int>(m_SensorNames.size())));
    m_PGProperty = cell;
    // Without a page the cell is returned uninserted and without children.
    if (page == nullptr)
    {
        return cell;
    }
    // The cell has to be in the page before AppendIn can hang children under it. From here on the
    // grid owns it.
    page->Append(cell);
    if (m_SensorNames.empty())
    {
        // Hidden, not left out, so m_PGProperty still points to a cell in the grid.
        cell->Hide(true);
        return cell;
    }
    for (std::size_t i = 0; i < m_SensorNames.size(); ++i)
    {
        // Numbered from one for the user: index 0 without a name shows as "Sensor 1".
        const wxString name = m_SensorNames[i].empty()
                                  ? wxString::Format("Sensor %d", static_cast<int>(i) + 1)
                                  : m_SensorNames[i];
        // A name without a stored value or description still gets its row, with an empty text.
        page->AppendIn(cell, new wxStringProperty(name, name, GetReadingText(i)));
    }
    return cell;
}
