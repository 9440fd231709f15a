// The E1.20 name tables, every text letter for letter, and the answers outside them.
#include <gtest/gtest.h>

#include "RdmResponder.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_tables_test
{

namespace
{
// The code is an int so that one row type serves 8-bit and 16-bit tables and can also hold -1.
struct Name
{
    int code;
    const char* text;
};
} // namespace

TEST(RdmTables, UnitsAndPrefixes)
{
    // A plain TEST has no Rig fixture behind it, so it sets up the wx base itself.
    testing_support::EnsureWxBase();
    // Codes 0x00 to 0x1D are the table. 0x1E, 0xFF and -1 lie outside it and must give an empty
    // text, as 0x00 does inside it.
    const Name units[] = {
        {0x00, ""},          {0x01, "C"},          {0x02, "V (DC)"},     {0x03, "V (AC Peak)"},
        {0x04, "V (AC RMS)"}, {0x05, "A (DC)"},     {0x06, "A (AC Peak)"}, {0x07, "A (AC RMS)"},
        {0x08, "Hz"},        {0x09, "Ohm"},        {0x0A, "W"},          {0x0B, "Kg"},
        {0x0C, "m"},         {0x0D, "m2"},         {0x0E, "m3"},         {0x0F, "Kg/m3"},
        {0x10, "m/s"},       {0x11, "m/s2"},       {0x12, "N"},          {0x13, "J"},
        {0x14, "Pa"},        {0x15, "s"},          {0x16, "Deg"},        {0x17, "Steradian"},
        {0x18, "Candela"},   {0x19, "Lumen"},      {0x1A, "Lux"},        {0x1B, "Ire"},
        {0x1C, "Byte"},      {0x1D, "-"},          {0x1E, ""},           {0xFF, ""},
        {-1, ""},
    };
    for (const Name& n : units)
    {
        EXPECT_EQ(n.text, gRdmTables.GetUnitName(n.code)) << n.code;
    }
    // The prefixes form two runs, 0x01 to 0x0A for fractions and 0x11 to 0x1A for multiples. 0x0B,
    // 0x10 and 0x1B check that the codes bordering them have no name.
    const Name prefixes[] = {
        {0x00, ""},  {0x01, "d"}, {0x02, "c"}, {0x03, "m"}, {0x04, "u"}, {0x05, "n"},
        {0x06, "p"}, {0x07, "f"}, {0x08, "a"}, {0x09, "z"}, {0x0A, "y"}, {0x0B, ""},
        {0x10, ""},  {0x11, "D"}, {0x12, "H"}, {0x13, "K"}, {0x14, "M"}, {0x15, "G"},
        {0x16, "T"}, {0x17, "P"}, {0x18, "E"}, {0x19, "Z"}, {0x1A, "Y"}, {0x1B, ""},
    };
    for (const Name& n : prefixes)
    {
        EXPECT_EQ(n.text, gRdmTables.GetPrefixName(n.code)) << n.code;
    }
}

TEST(RdmTables, ProductCategories)
{
    testing_support::EnsureWxBase();
    // The high byte is the group and the low byte the kind within it. A group that is not listed,
    // such as 0x0B00 or 0x7F00, gives "Not Declared", while an unlisted kind in a known group
    // gives that group's "Other": 0x01FF reads "Fixture Other" and 0x05FF "Dimmer Other".
    const Name names[] = {
        {0x0000, "Not Declared"},
        {0x7FFF, "Not Declared"},
        {0x0B00, "Not Declared"},
        {0x7F00, "Not Declared"},
        {0x0100, "Fixture"},
        {0x0101, "Fixture Fixed"},
        {0x0102, "Fixture Moving Yoke"},
        {0x0103, "Fixture Moving Mirror"},
        {0x0104, "Fixture Other"},
        {0x01FF, "Fixture Other"},
        {0x0200, "Fixture Accessory"},
        {0x0201, "Fixture Accessory Color"},
        {0x0202, "Fixture Accessory Yoke"},
        {0x0203, "Fixture Accessory Mirror"},
        {0x0204, "Fixture Accessory Effect"},
        {0x0205, "Fixture Accessory Beam"},
        {0x0206, "Fixture Accessory Other"},
        {0x0300, "Projector"},
        {0x0301, "Projector Fixed"},
        {0x0302, "Projector Moving Yoke"},
        {0x0303, "Projector Moving Mirror"},
        {0x0304, "Projector Other"},
        {0x0400, "Atmospheric"},
        {0x0401, "Atmospheric Effect"},
        {0x0402, "Atmospheric Pyro"},
        {0x0403, "Atmospheric Other"},
        {0x0500, "Dimmer"},
        {0x0501, "Dimmer AC Incandescent"},
        {0x0502, "Dimmer AC Fluorescent"},
        {0x0503, "Dimmer AC Cold Cathode"},
        {0x0504, "Dimmer AC Non Dim"},
        {0x0505, "Dimmer AC ELV"},
        {0x0506, "Dimmer AC Other"},
        {0x0507, "Dimmer DC Level"},
        {0x0508, "Dimmer DC PWM"},
        {0x0509, "Dimmer CS LED"},
        {0x050A, "Dimmer Other"},
        {0x05FF, "Dimmer Other"},
        {0x0600, "Power"},
        {0x0601, "Power Control"},
        {0x0602, "Power Source"},
        {0x0603, "Power Other"},
        {0x0700, "Scenic"},
        {0x0701, "Scenic Drive"},
        {0x0702, "Scenic Other"},
        {0x0800, "Data"},
        {0x0801, "Data Distribution"},
        {0x0802, "Data Conversion"},
        {0x0803, "Data Other"},
        {0x0900, "AV"},
        {0x0901, "AV Audio"},
        {0x0902, "AV Video"},
        {0x0903, "AV Other"},
        {0x0A00, "Monitor"},
        {0x0A01, "Monitor Alcaline Power"},
        {0x0A02, "Monitor DC Power"},
        {0x0A03, "Monitor Environmental"},
        {0x0A04, "Monitor Other"},
        {0x7000, "Control"},
        {0x7001, "Control Controller"},
        {0x7002, "Contorl Backup Device"},
        {0x7003, "Control Other"},
        {0x7100, "Test"},
        {0x7101, "Test Equipment"},
        {0x7102, "Test Other"},
    };
    for (const Name& n : names)
    {
        // The texts are compared exactly, so changing a spelling in the table means changing it
        // here as well. The codes listed all fit 16 bits, so the cast loses nothing.
        EXPECT_EQ(n.text, GetRdmProductCategoryName(static_cast<std::uint16_t>(n.code))) << n.code;
    }
}

TEST(RdmTables, SlotNamesAndTypes)
{
    testing_support::EnsureWxBase();
    // The numbering jumps from 0x0209 to 0x0210 as if it were decimal. 0x020A and 0x020F are the
    // two ends of that gap and must read "No Definition", as must 0x0000 and 0xFFFF.
    const Name ids[] = {
        {0x0001, "Intensity"},        {0x0002, "Intensity Master"},
        {0x0101, "Pan"},              {0x0102, "Tilt"},
        {0x0201, "Color Wheel"},      {0x0202, "Cyan"},
        {0x0203, "Yellow"},           {0x0204, "Magenta"},
        {0x0205, "Red"},              {0x0206, "Green"},
        {0x0207, "Blue"},             {0x0208, "Color Correction"},
        {0x0209, "Color Scroll"},     {0x0210, "Color Semaphore"},
        {0x0301, "Static Gobo Wheel"}, {0x0302, "Rotating Gobo Wheel"},
        {0x0303, "Prism Wheel"},      {0x0304, "Effects Wheel"},
        {0x0401, "Iris"},             {0x0402, "Focus"},
        {0x0403, "Frost"},            {0x0404, "Strobe"},
        {0x0405, "Zoom"},             {0x0406, "Framing Shutter"},
        {0x0407, "Framing Shutter Rotation"}, {0x0408, "Douser"},
        {0x0409, "Barn door"},        {0x0501, "Lamp Control"},
        {0x0502, "Fixture Control"},  {0x0503, "Speed Control"},
        {0x0504, "Macro Control"},    {0xFFFF, "No Definition"},
        {0x020A, "No Definition"},    {0x020F, "No Definition"},
        {0x0000, "No Definition"},
    };
    for (const Name& n : ids)
    {
        EXPECT_EQ(n.text, GetRdmSlotIdName(static_cast<std::uint16_t>(n.code))) << n.code;
    }
    // Unlike the slot ids, a type outside the table gives an empty text. That lets a description
    // leave the type out, as slot 2 does in the status texts below.
    const Name types[] = {{0x00, ""},         {0x01, "Fine"},    {0x02, "Timing"},
                          {0x03, "Speed"},    {0x04, "Control"}, {0x05, "Index"},
                          {0x06, "Rotation"}, {0x07, "Index/Rotation"}, {0x08, ""},
                          {0xFF, ""}};
    for (const Name& n : types)
    {
        EXPECT_EQ(n.text, GetRdmSlotTypeName(static_cast<std::uint8_t>(n.code))) << n.code;
    }
}

namespace
{
// Status texts need a device with a type, because they name slots and sensors by the descriptions
// held there.
class RdmStatusText : public rdm_test::Rig
{
protected:
    /// A device whose type lists five slots (slot 0 described as given) and three sensors.
    tsRdmDevice* Typed(const wxString& slot0, const wxString& sensor2)
    {
        // The responder lives just for this call, so the fixture's list is emptied below before it
        // goes away.
        rdm_test::Responder r({0x12, 0x34, 0, 0, 0, 7});
        tsRdmDevice* device = Discover(r);
        m_Responders.clear(); // only its UID was needed
        rdm_test::DeviceInfo info;
        // The footprint and the sensor count decide how many slots and sensors the type lists. The
        // answer has to be handled before the indexes 0 to 2 below exist.
        info.footprint = 5;
        info.sensors = 3;
        device->Engine().HandleResponse(rdm_test::GetAck(r.GetUid(), 0x0060, info.Data()));
        // Both given texts are written on each call, even when empty, so a result does not depend
        // on what an earlier call left in the type.
        tsRdmLibDevice& type = *device->GetTypeRecord();
        type.m_Slots[0].description = slot0;
        // Slot 1 has no description, so its name is put together from its codes: 0x0101 is "Pan"
        // and type 0x01 is "Fine", giving "Pan, Fine". Slot 2 has the same label id but no type
        // set, and reads "Pan".
        type.m_Slots[1].slotLabelId = 0x0101;
        type.m_Slots[1].slotType = 0x01;
        type.m_Slots[2].slotLabelId = 0x0101;
        type.m_Sensors[2].description = sensor2;
        // Called after the type has been edited, so that the device takes over the changed
        // descriptions.
        device->Engine().ApplyDeviceType();
        return device;
    }
};
} // namespace

TEST_F(RdmStatusText, SlotDescriptionsAndStatusMessages)
{
    // Slot 0 gets a description and sensor 2 none, so the sensor messages below fall back to the
    // number.
    tsRdmDevice* device = Typed("Pan", "");
    struct Case
    {
        std::uint16_t id;
        std::uint16_t d1;
        std::uint16_t d2;
        const char* text;
    };
    // What the first value means depends on the message: a slot for 0x0001 to 0x0003, 0x0050 and
    // 0x0052, a sensor for 0x0021 to 0x0023, a phase for 0x0031 to 0x0036, and a plain amount for
    // 0x0037, 0x0038 and 0x0043. Both values count as unsigned 16 bits, so 0x0102 reads 258 and
    // 0xFFFF reads 65535. Sensor 7 does not exist in a type of three and is still named by its
    // number. The last two ids have no text and give an empty one.
    const Case cases[] = {
        {0x0001, 0, 0, "Calibration failed for 'Pan'"},
        {0x0002, 1, 0, "Sensor no found for 'Pan, Fine'"},
        {0x0003, 2, 0, "Sensor always on for 'Pan'"},
        {0x0011, 0, 0, "Lamp Doused"},
        {0x0012, 0, 0, "Lamp Failed to strike"},
        {0x0021, 2, 45, "Sensor 2 over temp at 45 degrees C"},
        {0x0022, 7, 3, "Sensor 7 under temp at 3 degrees C"},
        {0x0023, 0x0102, 0, "Sensor 258 out of range"},
        {0x0031, 1, 250, "Phase 1 over voltage at 250V"},
        {0x0032, 2, 190, "Phase 2 under voltage at 190V"},
        {0x0033, 3, 40, "Phase 3 over current at 40A"},
        {0x0034, 1, 0, "Phase 1 under current at 0A"},
        {0x0035, 1, 120, "Phase 1 is at 120 degrees"},
        {0x0036, 2, 0, "Phase 2 Error"},
        {0x0037, 16, 0, "16 Amps"},
        {0x0038, 230, 0, "230 Volts"},
        {0x0041, 0, 0, "No Dimmer"},
        {0x0042, 0, 0, "Tripped Breaker"},
        {0x0043, 1200, 0, "1200 Watts"},
        {0x0043, 0xFFFF, 0, "65535 Watts"},
        {0x0044, 0, 0, "Dimmer Failure"},
        {0x0045, 0, 0, "Dimmer Panic"},
        {0x0050, 0, 0, "'Pan' Ready"},
        {0x0051, 7, 0, "parameters 7 Not Ready"},
        {0x0052, 1, 0, "'Pan, Fine' Low Fluid"},
        {0x0004, 0, 0, ""},
        {0x8001, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.text, GetRdmStatusMessageText(c.id, c.d1, c.d2, device)) << c.id;
    }
    // The same message as in the table, but sensor 2 now has a description, which takes the place
    // of "Sensor 2".
    EXPECT_EQ("Head over temp at 45 degrees C",
              GetRdmStatusMessageText(0x0021, 2, 45, Typed("Shutter", "Head")));
    // The quotes belong to the slot description itself, not to the messages that use it.
    EXPECT_EQ("'Shutter'", GetRdmSlotDescription(0, Typed("Shutter", "")));
    // A device that never received its device info has no slots to describe. It gives an empty
    // text, as a null device does.
    tsRdmDevice untyped;
    EXPECT_EQ("", GetRdmSlotDescription(0, &untyped));
    EXPECT_EQ("", GetRdmSlotDescription(3, nullptr));
}

} // namespace objects_rdm_tables_test
