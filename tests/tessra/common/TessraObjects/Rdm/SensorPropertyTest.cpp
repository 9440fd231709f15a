// The RDM device's "Sensors" cell: reading texts from the type's sensor descriptions (unit and
// prefix names, the normal and measuring ranges), the readings that sensor-value answers store,
// and the grid cells.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

#include "RdmResponder.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsSensorProperty.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_sensor_property_test
{

namespace
{
// The two ends of the 16-bit range mean that no limit is given, and such a limit is left out of
// the reading text.
constexpr std::int16_t NoMin = -32768;
constexpr std::int16_t NoMax = 32767;

class SensorPropertyTest : public rdm_test::Rig
{
protected:
    /// A device whose type lists the given number of sensors.
    tsRdmDevice* WithSensors(int count, std::uint16_t model = 0x0400)
    {
        // The last UID byte is the low byte of the model, so 0x0400 and 0x0401 give two devices
        // with different UIDs in one test.
        rdm_test::Responder r({0x12, 0x34, 0, 0, 0, static_cast<std::uint8_t>(model)});
        tsRdmDevice* device = Discover(r);
        m_Responders.clear();
        rdm_test::DeviceInfo info;
        info.sensors = static_cast<std::uint8_t>(count);
        info.model = model; // a type of its own
        device->Engine().HandleResponse(rdm_test::GetAck(r.GetUid(), 0x0060, info.Data()));
        // Reading addresses its answers with this UID, so it works for the device created last.
        m_Uid = r.GetUid();
        return device;
    }
    void Reading(tsRdmDevice* device, std::uint8_t sensor, std::int16_t value)
    {
        // The value is made unsigned before it is split, high byte first: -3 becomes 0xFFFD and is
        // sent as 0xFF, 0xFD. The six zeros after it fill the answer's remaining three 16-bit
        // fields.
        const auto v = static_cast<std::uint16_t>(value);
        device->Engine().HandleResponse(
            rdm_test::GetAck(m_Uid, 0x0201,
                             {sensor, static_cast<std::uint8_t>(v >> 8),
                              static_cast<std::uint8_t>(v), 0, 0, 0, 0, 0, 0}));
    }
    tsRdmUid m_Uid{};
};

TEST_F(SensorPropertyTest, ReadingTextsByPrefixAndRange)
{
    struct Case
    {
        std::uint8_t unit;
        std::uint8_t prefix;
        std::int16_t value;
        std::int16_t normalMin, normalMax, rangeMin, rangeMax;
        const char* text;
    };
    // A reading is scaled to the next size when it is strictly above the prefix's step. With
    // prefix 0x01 the step is 10, so 235 becomes 23.50 C while 10 stays 10.00 dC. 1500 mV becomes
    // 1.50 V and 2500 KW becomes 2.50 MW, but -2500 is not above 1000 and stays in KW. A range
    // with both limits is written as a pair, and one with a single limit names just that limit.
    const Case cases[] = {
        {1, 0x01, 235, 0, 60, NoMin, NoMax, "23.50 C Normal: 0-60"},
        {1, 0x01, 10, NoMin, NoMax, NoMin, NoMax, "10.00 dC"}, // strictly above 10 only
        {2, 0x03, 1500, NoMin, NoMax, NoMin, NoMax, "1.50 V (DC)"},
        {2, 0x03, 1000, NoMin, NoMax, NoMin, NoMax, "1000.00 mV (DC)"},
        {10, 0x02, 250, NoMin, NoMax, NoMin, NoMax, "2.50 W"},
        {10, 0x13, 2500, NoMin, NoMax, NoMin, NoMax, "2.50 MW"},
        {10, 0x13, -2500, NoMin, NoMax, NoMin, NoMax, "-2500.00 KW"},
        {1, 0, -5, -20, NoMax, NoMin, 100, "-5.00 C Normal Min: -20 Max: 100"},
        {1, 0, 7, NoMin, 80, -40, NoMax, "7.00 C Normal Max: 80 Min: -40"},
        {1, 0, 7, NoMin, NoMax, -40, 120, "7.00 C Min/Max: -40-120"},
        {200, 0x30, 3, NoMin, NoMax, NoMin, NoMax, "3.00 "}, // codes without names
    };
    tsRdmDevice* device = WithSensors(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // One device serves all rows, so each row sets all six fields and nothing carries over
        // from the row before.
        tsRdmSensor& sensor = device->GetTypeRecord()->m_Sensors.at(0);
        sensor.unit = c.unit;
        sensor.prefix = c.prefix;
        sensor.normalMinimum = c.normalMin;
        sensor.normalMaximum = c.normalMax;
        sensor.rangeMinimum = c.rangeMin;
        sensor.rangeMaximum = c.rangeMax;
        Reading(device, 0, c.value);
        EXPECT_EQ(c.text, device->GetSensorProperty().GetReadingText(0));
    }
}

TEST_F(SensorPropertyTest, ReadingsAndNamesFollowTheAnswers)
{
    tsRdmDevice* device = WithSensors(2);
    // A reference into the device, so the checks below see what later answers change.
    const tsSensorProperty& sensors = device->GetSensorProperty();
    EXPECT_EQ("Sensors", sensors.GetLabel());
    // The values exist as soon as the sensor count is known, but the reading time stays empty
    // until the first reading.
    EXPECT_EQ(2u, sensors.GetValueCount());
    EXPECT_EQ(0u, sensors.GetSubNames().size()); // the "Sensor n" names are not kept
    EXPECT_TRUE(sensors.GetReadingTime().empty());

    tsRdmLibDevice& type = *device->GetTypeRecord();
    type.m_Sensors.at(0).description = "Head";
    type.m_Sensors.at(0).unit = 1;
    type.m_Sensors.at(1).description = "";
    // Names typed into the type record reach the property through this call. An empty description
    // is kept as an empty name.
    device->Engine().ApplyDeviceType();
    ASSERT_EQ(2u, sensors.GetSubNames().size());
    EXPECT_EQ("Head", sensors.GetSubNames()[0]);
    EXPECT_EQ("", sensors.GetSubNames()[1]);
    EXPECT_EQ("Head", sensors.GetSensorName(0));
    // An index past the last sensor gives an empty text.
    EXPECT_EQ("", sensors.GetSensorName(5));

    Reading(device, 0, 42);
    Reading(device, 1, -3);
    // Readings are joined with " | ". Sensor 1 has no unit, which leaves the space after its
    // number.
    EXPECT_EQ("42.00 C | -3.00 ", sensors.GetValueText());
    // "%A, %e %B %Y at %R:%S" in English whatever the language.
    const wxString time = sensors.GetReadingTime();
    // The time is that of the run, so just its form can be checked. The weekday comes first, and
    // all English weekday names end in "day".
    EXPECT_TRUE(time.Contains(", ") && time.Contains(" at ")) << time;
    EXPECT_TRUE(time.BeforeFirst(',').EndsWith("day")) << time;

    // A sensor the device does not have changes nothing.
    Reading(device, 2, 99);
    // The type lists two sensors, so an answer for index 2 must neither add a value nor alter the
    // text.
    EXPECT_EQ(2u, sensors.GetValueCount());
    EXPECT_EQ("42.00 C | -3.00 ", sensors.GetValueText());
    EXPECT_EQ("", sensors.GetReadingText(2));
}

TEST_F(SensorPropertyTest, GridCellsShowEachSensorOrHideWithoutThem)
{
    std::string why;
    // Without a usable GUI no frame can be created, so the test is skipped with the reason and
    // does not fail.
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "sensors");
    auto* grid = new wxPropertyGrid(frame, wxID_ANY);

    tsRdmDevice* none = WithSensors(0);
    // The device hands out its property as const, but adding it to a grid is not a const call.
    tsSensorProperty& empty = const_cast<tsSensorProperty&>(none->GetSensorProperty());
    wxPGProperty* hidden = empty.AddPropertyToPropertyGrid(grid);
    // Even without sensors a cell is created and returned; it is hidden and has no children.
    EXPECT_EQ("0 Sensor(s)", hidden->GetValueAsString());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(0u, hidden->GetChildCount());

    // A model of its own keeps this type apart from the one without sensors above.
    tsRdmDevice* device = WithSensors(3, 0x0401);
    tsRdmLibDevice& type = *device->GetTypeRecord();
    type.m_Sensors.at(0).description = "Head";
    type.m_Sensors.at(0).unit = 1;
    type.m_Sensors.at(2).description = "Fan";
    device->Engine().ApplyDeviceType();
    Reading(device, 0, 40);
    tsSensorProperty& sensors = const_cast<tsSensorProperty&>(device->GetSensorProperty());
    // A grid of its own, as each device's page is: one grid names each cell once.
    auto* own = new wxPropertyGrid(frame, wxID_ANY);
    wxPGProperty* cell = sensors.AddPropertyToPropertyGrid(own);
    EXPECT_EQ("3 Sensor(s)", cell->GetValueAsString());
    EXPECT_TRUE(cell->IsVisible());
    ASSERT_EQ(3u, cell->GetChildCount());
    EXPECT_EQ("Head", cell->Item(0)->GetLabel());
    EXPECT_EQ("40.00 C", cell->Item(0)->GetValueAsString());
    // Sensor index 1 has no description, so its label is its number counted from one. It has had
    // no reading either and shows 0.00 without a unit.
    EXPECT_EQ("Sensor 2", cell->Item(1)->GetLabel());
    EXPECT_EQ("0.00 ", cell->Item(1)->GetValueAsString());
    EXPECT_EQ("Fan", cell->Item(2)->GetLabel());
    // The cells only display readings, so taking a value back from one is refused.
    EXPECT_FALSE(sensors.SetValueFromPGProperty(cell->Item(0), nullptr));
    // The frame is the parent of both grids, so destroying it takes them and their cells along.
    frame->Destroy();
}
} // namespace

} // namespace objects_sensor_property_test
