/*
 * Checks how a port is written to XML by SaveToXml and read back by ReadXmlAttribute. Small
 * helpers build a port for a given hardware generation, fill its settings and turn the saved tree
 * into text. The tests then compare exact strings, send settings through a save and a load, feed
 * in hand-written elements, and watch which universes the owning node joins or leaves. Generation
 * and offered features are set before a port is saved or read, because both decide which
 * attributes appear. The default RDM mode is shared state, taken from the global gSettings.
 */
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "BasePortShow.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_bidirectional_port_xml_test
{

namespace
{
using Port = tsBidirectionalPortProperty;
using Settings = tsBidirectionalPortSettings;

// Adds nothing to its base; it gives these tests a suite name of their own. The last test uses the
// inherited m_Node and IsMember.
class BidirectionalPortXml : public port_show::PortShow
{
};

// Features the port under test claims to have. It stays a plain aggregate so that cases can write
// {.statusLed = true} and leave the other flag false. An offered backup is saved even when it is
// switched off, as RedundantDmxBackup="0".
struct Offers
{
    bool statusLed = false;
    bool redundant = false;
};

// Prepares a port whose element is called Port_1. Without an owner no node follows the port's
// universes, so only the membership test passes one.
void Make(Port& port, int generation, Offers offers = {}, kbObjectWithProperties* owner = nullptr)
{
    port.Init(owner, "Port 1", "Port1", generation, 0, true, 0);
    // Mode -1 keeps the RDM attribute out of a saved output, so the expected strings carry RDM
    // only where a case sets a mode itself.
    port.Rdm().SetMode(-1);
    port.m_OfferStatusLed = offers.statusLed;
    port.m_OfferRedundantBackup = offers.redundant;
}

// Takes the type before the number. Slots 0, 1 and 2 are saved as Primary, Secondary and Tertiary;
// type 0 is saved as sACN and type 1 as Art-Net. Slot(v, 1, 1, 0) therefore gives a Secondary on
// Art-Net universe 0.
void Slot(Settings& v, int slot, int type, int number)
{
    v.number[static_cast<size_t>(slot)] = number;
    v.type[static_cast<size_t>(slot)] = type;
}

// Common starting point for the output cases. It sets the mode, rate and both slots, so a case
// that wants other values has to change them after this call. Universe 0 in the secondary slot is
// a real universe; an unset slot holds -1.
void PriorityOutput(Settings& v)
{
    v.portType = Port::TypeOutput;
    v.mode = Port::Priority;
    Slot(v, 0, 0, 1);
    Slot(v, 1, 1, 0);
    v.rate = 25;
    v.resendNumber = 10;
    v.resendType = 0;
    v.hold = 60;
}

// Returns the saved tree as one line of text, so that a case can compare it with a literal.
wxString Saved(Port& port)
{
    // Allocated on the heap because the document takes ownership in SetRoot and deletes the node
    // with itself.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Node");
    port.SaveToXml(root);
    wxXmlDocument doc;
    doc.SetRoot(root);
    wxStringOutputStream out;
    doc.Save(out, wxXML_NO_INDENTATION);
    wxString text = out.GetString();
    // Trim removes the line end after the last tag, then AfterFirst drops the first line, which
    // holds the XML declaration. What remains starts at <Node>.
    text.Trim();
    return text.AfterFirst('\n');
}

/// Element names of the port element's children, in file order.
std::vector<wxString> Children(const wxXmlNode& root)
{
    std::vector<wxString> names;
    // The root's first child is the port element, so the port must have been saved into the root
    // before this is called.
    for (wxXmlNode* c = root.GetChildren()->GetChildren(); c != nullptr; c = c->GetNext())
    {
        names.push_back(c->GetName());
    }
    return names;
}
} // namespace

// Pins the exact text for each case, including the order of attributes and child elements. A
// change in that order fails here even if the file would still load with the same settings.
TEST_F(BidirectionalPortXml, GoldenElements)
{
    struct Case
    {
        const char* name;
        int generation;
        Offers offers;
        // Runs after Make, so it overrides the values set there.
        std::function<void(Port&)> set;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"disabled writes no status LED",
         2,
         {.statusLed = true},
         [](Port& p) { p.EditSettings().alias = "Desk"; },
         "<Node><Port_1 Alias=\"Desk\" Type=\"Disabled\"/></Node>"},
        {"input universe is the first child",
         3,
         {.statusLed = true},
         [](Port& p)
         {
             Settings& v = p.EditSettings();
             v.portType = Port::TypeInput;
             // Input mode 2 is saved as "Backup" and type 1 as "Art-Net".
             v.input.mode = 2;
             v.input.type = 1;
             v.input.number = 3;
             v.input.priority = 150;
             // LED mode 2 writes the address and no colour; the output case below uses mode 1,
             // which writes the colour and no address.
             v.led.mode = 2;
             v.led.address = 5;
             p.SetUnicastAddress("10.0.0.5");
         },
         "<Node><Port_1 Type=\"Input\" Mode=\"Backup\"><InputUniverse UniverseID=\"3\" "
         "UniverseType=\"Art-Net\" UniversePriority=\"150\" UnicastIP=\"10.0.0.5\"/>"
         "<StatusLED LEDMode=\"2\" LEDAddress=\"5\"/></Port_1></Node>"},
        {"output in reverse order of writing",
         2,
         {.statusLed = true, .redundant = true},
         [](Port& p)
         {
             PriorityOutput(p.EditSettings());
             // Saved as RedundantDmxBackup="1", which needs both this flag and the offer given to
             // the case.
             p.EditSettings().redundant = true;
             p.EditSettings().led.mode = 1;
             p.EditSettings().led.colour = wxColour(255, 128, 0);
         },
         "<Node><Port_1 Type=\"Output\" Mode=\"Priority\" Rate=\"25\" Hold=\"60\" "
         "RedundantDmxBackup=\"1\"><Secondary UniverseID=\"0\" UniverseType=\"Art-Net\"/>"
         "<Primary UniverseID=\"1\" UniverseType=\"sACN\"/><Resend UniverseID=\"10\" "
         "UniverseType=\"sACN\"/><StatusLED LEDMode=\"1\" LEDColour=\"(255,128,0)\"/>"
         "</Port_1></Node>"},
        {"first generation writes no rate, hold or RDM",
         1,
         {},
         [](Port& p)
         {
             // Rate 25, hold 60 and the RDM mode below are all set, so their absence from the
             // expected text comes from the generation and not from empty values.
             PriorityOutput(p.EditSettings());
             // A resend number of -1 leaves out the Resend element.
             p.EditSettings().resendNumber = -1;
             p.Rdm().SetMode(2);
         },
         "<Node><Port_1 Type=\"Output\" Mode=\"Priority\"><Secondary UniverseID=\"0\" "
         "UniverseType=\"Art-Net\"/><Primary UniverseID=\"1\" UniverseType=\"sACN\"/>"
         "</Port_1></Node>"},
        {"out zero with a rate writes type, mode and rate and nothing else",
         2,
         {.statusLed = true, .redundant = true},
         [](Port& p)
         {
             PriorityOutput(p.EditSettings());
             p.EditSettings().mode = Port::OutZero;
             // A rate other than 0 selects the short form of Out Zero. Hold, RDM, the universes
             // and the backup flag are dropped although they are set or offered, while the status
             // LED is still written.
             p.EditSettings().rate = 30;
             p.EditSettings().alias = "Zero";
             p.Rdm().SetMode(1);
         },
         "<Node><Port_1 Alias=\"Zero\" Type=\"Output\" Mode=\"OutZero\" Rate=\"30\">"
         "<StatusLED LEDMode=\"3\"/></Port_1></Node>"},
        {"out zero with rate 0 writes hold, RDM, resend, primary and the backup flag",
         2,
         {.redundant = true},
         [](Port& p)
         {
             PriorityOutput(p.EditSettings());
             p.EditSettings().mode = Port::OutZero;
             // Rate 0 selects the long form: the Rate attribute itself disappears and the other
             // values come back. The secondary slot is still filled here, yet this mode does not
             // write it.
             p.EditSettings().rate = 0;
             p.Rdm().SetMode(1);
         },
         "<Node><Port_1 Type=\"Output\" Mode=\"OutZero\" Hold=\"60\" RDM=\"1\" "
         "RedundantDmxBackup=\"0\"><Primary UniverseID=\"1\" UniverseType=\"sACN\"/>"
         "<Resend UniverseID=\"10\" UniverseType=\"sACN\"/></Port_1></Node>"},
        {"lumora writes no status LED",
         2,
         {.statusLed = true},
         [](Port& p)
         {
             p.EditSettings().portType = Port::TypeLumora;
             p.EditSettings().areaId = 12;
         },
         "<Node><Port_1 Type=\"Lumora\" GroupID=\"12\"/></Node>"},
        {"serial LED",
         3,
         {},
         [](Port& p)
         {
             p.EditSettings().portType = Port::TypeSerialLed;
             // Saved as "3Universes", with the three slots below written as Tertiary, Secondary,
             // Primary.
             p.EditSettings().serialMode = 1;
             Slot(p.EditSettings(), 0, 0, 1);
             Slot(p.EditSettings(), 1, 0, 2);
             Slot(p.EditSettings(), 2, 2, 3);
         },
         "<Node><Port_1 Type=\"SerialLED\" SerialMode=\"3Universes\"><Tertiary UniverseID=\"3\" "
         "UniverseType=\"Veldcast\"/><Secondary UniverseID=\"2\" UniverseType=\"sACN\"/>"
         "<Primary UniverseID=\"1\" UniverseType=\"sACN\"/></Port_1></Node>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, c.generation, c.offers);
        c.set(port);
        // EXPECT rather than ASSERT, so one wrong string does not hide the results of the
        // remaining cases.
        EXPECT_EQ(std::string(c.expected), Saved(port).ToStdString());
    }
}

// Looks at element names only, in Softpatch mode, which adds FlexSettings and Channel_Settings to
// the children seen in the golden strings. It fixes where those two stand among the others.
TEST_F(BidirectionalPortXml, OutputChildrenStandInReverseOrder)
{
    Port port;
    Make(port, 2, {.statusLed = true});
    PriorityOutput(port.EditSettings());
    port.EditSettings().mode = Port::Softpatch;
    port.EditSettings().flexMode = 2;
    // The node lives on the stack here and deletes its children when the test ends; no document
    // takes it over as in Saved.
    wxXmlNode root(wxXML_ELEMENT_NODE, "Node");
    port.SaveToXml(&root);
    const std::vector<wxString> expected = {"FlexSettings", "Secondary",        "Primary",
                                            "Resend",       "Channel_Settings", "StatusLED"};
    EXPECT_EQ(expected, Children(root));
}

// Saves one port, loads the result into a second and compares the two. A case may only set values
// that its type, mode and generation save; anything else would be lost on the way and fail the
// comparison.
TEST_F(BidirectionalPortXml, SaveAndLoadKeepEverySetting)
{
    struct Case
    {
        const char* name;
        int generation;
        Offers offers;
        std::function<void(Port&)> set;
    };
    // Fills each table with its own pattern so that swapped tables or shifted channels show up.
    // For channel 3 the values are primary 508, secondary 0x2FF, mode 3 and, if asked for,
    // tertiary 0x203. The lambda must outlive the cases, as some of them capture it by reference.
    auto tables = [](Settings& v, bool tertiary)
    {
        for (std::size_t ch = 0; ch < 512; ++ch)
        {
            v.tables.primary[ch] = static_cast<int>(511 - ch);
            v.tables.secondary[ch] = ch % 2 ? 0x2FF : static_cast<int>(ch);
            v.tables.modes[ch] = static_cast<int>(ch % 4);
            if (tertiary)
            {
                v.tables.tertiary[ch] = 0x200 + static_cast<int>(ch % 256);
            }
        }
    };
    const std::vector<Case> cases = {
        {"input backup Art-Net",
         2,
         {.statusLed = true},
         [](Port& p)
         {
             Settings& v = p.EditSettings();
             v.portType = Port::TypeInput;
             v.input.mode = 2;
             v.input.type = 1;
             v.input.number = 3;
             v.input.priority = 150;
             v.led.mode = 1;
             v.led.colour = wxColour(9, 8, 7);
             p.SetUnicastAddress("10.0.0.5");
         }},
        {"input normal sACN keeps its priority",
         3,
         {},
         [](Port& p)
         {
             Settings& v = p.EditSettings();
             v.portType = Port::TypeInput;
             v.input.mode = 1;
             v.input.type = 0;
             v.input.number = 7;
             v.input.priority = 42;
         }},
        {"output priority with backup and LED address",
         2,
         {.statusLed = true, .redundant = true},
         [](Port& p)
         {
             PriorityOutput(p.EditSettings());
             p.EditSettings().redundant = true;
             p.EditSettings().led.mode = 2;
             p.EditSettings().led.address = 400;
             p.Rdm().SetMode(1);
             // The characters & and < have to be escaped on saving and restored on loading.
             p.EditSettings().alias = "A & <b>";
         }},
        {"out zero without a rate keeps what the other modes use",
         2,
         {.redundant = true},
         [](Port& p)
         {
             PriorityOutput(p.EditSettings());
             p.EditSettings().mode = Port::OutZero;
             Slot(p.EditSettings(), 1, -1, -1); // only modes that merge save a secondary
             p.EditSettings().rate = 0;
             p.EditSettings().redundant = true;
             p.Rdm().SetMode(2);
         }},
        {"dual custom keeps its tables",
         1,
         {},
         [&](Port& p)
         {
             PriorityOutput(p.EditSettings());
             Settings& v = p.EditSettings();
             v.mode = Port::DualCustom;
             // A first-generation port does not save rate or hold and reads both as 0, so the 25
             // and 60 from PriorityOutput must be cleared for the comparison to hold.
             v.rate = v.hold = 0;
             // One negative and one positive offset, so that losing the sign would be noticed.
             v.primaryOffset = -4;
             v.secondaryOffset = 12;
             tables(v, false);
             p.SetSoftpatchName("Dual");
         }},
        {"softpatch generation 2 with flex",
         2,
         {},
         [&](Port& p)
         {
             PriorityOutput(p.EditSettings());
             Settings& v = p.EditSettings();
             v.mode = Port::Softpatch;
             v.flexMode = 3;
             v.flexChannel = 17;
             v.flexNumber = 9;
             v.flexType = 1;
             tables(v, false);
             p.SetSoftpatchName("Patch A");
             p.Rdm().SetMode(0);
         }},
        {"softpatch generation 3",
         3,
         {},
         [&](Port& p)
         {
             PriorityOutput(p.EditSettings());
             Settings& v = p.EditSettings();
             v.mode = Port::Softpatch;
             Slot(v, 2, 2, 3);
             // Generation 3 cases also fill the tertiary table, together with the third slot set
             // above.
             tables(v, true);
             p.SetSoftpatchName("Patch B");
             p.Rdm().SetMode(2);
         }},
        {"serial LED with merge",
         3,
         {.statusLed = true},
         [&](Port& p)
         {
             Settings& v = p.EditSettings();
             v.portType = Port::TypeSerialLed;
             v.serialMode = 2;
             Slot(v, 0, 0, 1);
             Slot(v, 1, 0, 2);
             Slot(v, 2, 0, 3);
             tables(v, true);
             v.led.mode = 3;
         }},
        {"lumora",
         2,
         {},
         [](Port& p)
         {
             p.EditSettings().portType = Port::TypeLumora;
             p.EditSettings().areaId = 99;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port sent;
        Make(sent, c.generation, c.offers);
        c.set(sent);
        wxXmlNode root(wxXML_ELEMENT_NODE, "Node");
        sent.SaveToXml(&root);

        Port back;
        // Built with the same generation and offers as the sender, so that both ports agree on
        // what an element may contain.
        Make(back, c.generation, c.offers);
        // ASSERT leaves the whole test on a failed read, since comparing a port that was not
        // loaded would say nothing.
        ASSERT_TRUE(back.ReadXmlAttribute(&root));
        // A separate copy, so that the expectation can be adjusted without touching the sent port.
        Settings expected = sent.Settings();
        // Of the cases above, only dual custom gets here. Its sender still has the -1 from Make,
        // which the loaded port replaces with the global default.
        if (expected.portType == Port::TypeOutput && c.generation == 1)
        {
            expected.rdmMode = gSettings.RdmMode2; // not saved; read as the default
        }
        // On a mismatch the message shows the XML that was sent, which tells a saving error from a
        // reading error.
        EXPECT_TRUE(expected == back.Settings()) << Saved(sent);
        EXPECT_EQ(sent.GetSoftpatchName(), back.GetSoftpatchName());
        EXPECT_EQ(sent.GetUnicastAddress(), back.GetUnicastAddress());
        // Loading must leave the generation as Init set it.
        EXPECT_EQ(c.generation, back.GetSoftpatchGeneration());
    }
}

// The forms a file holds read back and save as they stood, byte for byte: an Out Zero port
// with a rate takes no RDM mode or universes it never had.
TEST_F(BidirectionalPortXml, FileFormsSaveAsTheyWereRead)
{
    struct Case
    {
        int generation;
        Offers offers;
        const char* xml;
    };
    // The second case has Rate="-1": any value other than 0 counts as a rate, so the port keeps
    // the short form and writes the -1 back.
    const std::vector<Case> cases = {
        {2, {}, "<Node><Port_6 Type=\"Output\" Mode=\"OutZero\" Rate=\"30\"/></Node>"},
        {2, {.statusLed = true},
         "<Node><Port_6 Alias=\"Zero\" Type=\"Output\" Mode=\"OutZero\" Rate=\"-1\">"
         "<StatusLED LEDMode=\"3\"/></Port_6></Node>"},
        {2, {}, "<Node><Port_6 Alias=\"Desk\" Type=\"Disabled\"/></Node>"},
        {2, {}, "<Node><Port_6 Type=\"Lumora\" GroupID=\"12\"/></Node>"},
        {1, {},
         "<Node><Port_6 Type=\"Output\" Mode=\"Priority\"><Secondary UniverseID=\"0\" "
         "UniverseType=\"Art-Net\"/><Primary UniverseID=\"1\" UniverseType=\"sACN\"/>"
         "</Port_6></Node>"},
        {2, {.redundant = true},
         "<Node><Port_6 Type=\"Output\" Mode=\"OutZero\" Hold=\"60\" RDM=\"1\" "
         "RedundantDmxBackup=\"0\"><Primary UniverseID=\"1\" UniverseType=\"sACN\"/>"
         "<Resend UniverseID=\"10\" UniverseType=\"sACN\"/></Port_6></Node>"},
        {2, {},
         "<Node><Port_6 Type=\"Output\" Mode=\"Single\" Rate=\"25\" RDM=\"2\"><Primary "
         "UniverseID=\"7\" UniverseType=\"Art-Net\"/></Port_6></Node>"},
        {3, {.statusLed = true},
         "<Node><Port_6 Type=\"Input\" Mode=\"Backup\"><InputUniverse UniverseID=\"3\" "
         "UniverseType=\"Art-Net\" UniversePriority=\"150\" UnicastIP=\"10.0.0.5\"/>"
         "<StatusLED LEDMode=\"2\" LEDAddress=\"5\"/></Port_6></Node>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        wxStringInputStream in(wxString::FromUTF8(c.xml));
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(in));
        Port port;
        // Init is called directly instead of through Make: these elements are named Port_6, and
        // the RDM mode is not preset to -1, so the saved text depends on Init and the file alone.
        port.Init(nullptr, "Port 6", "Port6", c.generation, 0, true, 0);
        port.m_OfferStatusLed = c.offers.statusLed;
        port.m_OfferRedundantBackup = c.offers.redundant;
        ASSERT_TRUE(port.ReadXmlAttribute(doc.GetRoot()));
        EXPECT_EQ(wxString::FromUTF8(c.xml), Saved(port));
    }
}

// Covers the values a first-generation element does not hold: reading must replace them with
// defaults rather than leave what the port had before.
TEST_F(BidirectionalPortXml, FirstGenerationReadsDefaultRateHoldAndRdm)
{
    // Set before the read, which takes the missing RDM mode from here. A result of 1 cannot be the
    // -1 that Make leaves in the port.
    gSettings.RdmMode2 = 1;
    Port sent;
    Make(sent, 1);
    PriorityOutput(sent.EditSettings());
    wxXmlNode root(wxXML_ELEMENT_NODE, "Node");
    sent.SaveToXml(&root);
    Port back;
    Make(back, 1);
    // Nonzero values put in beforehand, so that the zeros expected below prove that reading resets
    // them.
    back.EditSettings().rate = 40;
    back.EditSettings().hold = 30;
    ASSERT_TRUE(back.ReadXmlAttribute(&root));
    EXPECT_EQ(0, back.Settings().rate);
    EXPECT_EQ(0, back.Settings().hold);
    EXPECT_EQ(1, back.Rdm().GetMode());
}

// Feeds in elements that are read only in part. Each check looks at what was taken before the
// reading stopped and what kept its initial value.
TEST_F(BidirectionalPortXml, ElementsThatEndTheReading)
{
    struct Case
    {
        const char* name;
        int generation;
        const char* xml;
        std::function<void(const Port&)> check;
    };
    const std::vector<Case> cases = {
        {"dual custom on a second-generation port", 2,
         "<Node><Port_1 Type=\"Output\" Mode=\"DualCustom\"><Primary UniverseID=\"4\" "
         "UniverseType=\"sACN\"/></Port_1></Node>",
         [](const Port& p)
         {
             EXPECT_EQ(Port::TypeOutput, p.Settings().portType);
             // This mode name is accepted on generation 1 but not here. The port stays an output
             // with its mode disabled, and the Primary element is not read, so the slot remains
             // -1.
             EXPECT_EQ(Port::Disabled, p.Settings().mode);
             EXPECT_EQ(-1, p.Settings().number[0]);
         }},
        {"input universe that is not the first child", 2,
         "<Node><Port_1 Type=\"Input\" Mode=\"Normal\"><StatusLED LEDMode=\"1\"/>"
         "<InputUniverse UniverseID=\"4\" UniverseType=\"sACN\"/></Port_1></Node>",
         [](const Port& p)
         {
             EXPECT_EQ(1, p.Settings().input.mode);
             // The universe is accepted only as the first child; standing after StatusLED it is
             // passed over and the number stays -1.
             EXPECT_EQ(-1, p.Settings().input.number);
             EXPECT_EQ(1, p.Settings().led.mode) << "the status LED is read by name";
         }},
        {"unknown type reads only the alias and the status LED", 2,
         "<Node><Port_1 Alias=\"x\" Type=\"Bogus\"><StatusLED LEDMode=\"2\" LEDAddress=\"9\"/>"
         "</Port_1></Node>",
         [](const Port& p)
         {
             // An unknown type name leaves the port disabled, yet the alias and LED address still
             // arrive.
             EXPECT_EQ(Port::TypeDisabled, p.Settings().portType);
             EXPECT_EQ("x", p.Settings().alias);
             EXPECT_EQ(9, p.Settings().led.address);
         }},
        {"lumora reads a status LED that is present", 2,
         "<Node><Port_1 Type=\"Lumora\" GroupID=\"\"><StatusLED LEDMode=\"1\" "
         "LEDColour=\"(1,2\"/></Port_1></Node>",
         [](const Port& p)
         {
             EXPECT_EQ(Port::TypeLumora, p.Settings().portType);
             EXPECT_EQ(1, p.Settings().areaId) << "an empty group keeps the area";
             // The text "(1,2" has no third part, which is read as 0.
             EXPECT_EQ(wxColour(1, 2, 0), p.Settings().led.colour);
         }},
        {"no element of the port", 2, "<Node><Port_2 Type=\"Lumora\"/></Node>",
         [](const Port& p) { EXPECT_EQ(Port::TypeDisabled, p.Settings().portType); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxXmlDocument doc;
        wxStringInputStream in(c.xml);
        ASSERT_TRUE(doc.Load(in));
        Port port;
        Make(port, c.generation);
        // Reading reports success in all these cases, even when the document has no element for
        // this port.
        EXPECT_TRUE(port.ReadXmlAttribute(doc.GetRoot()));
        c.check(port);
    }
}

// The port has an owner here, so loading new settings must also update which universes the node
// belongs to.
TEST_F(BidirectionalPortXml, ReadingMovesTheNodeBetweenUniverses)
{
    // Held by pointer so that the test can destroy the port while the node still exists and can be
    // asked about its membership.
    auto port = std::make_unique<Port>();
    Make(*port, 2, {}, &m_Node);
    port->SetFromShortcut("o,s,s5");
    // Confirms the starting membership; without it, the later check that universe 5 was left could
    // pass for a node that never joined.
    ASSERT_TRUE(IsMember(5, 0));
    wxXmlDocument doc;
    wxStringInputStream in("<Node><Port_1 Type=\"Output\" Mode=\"Softpatch\"><Primary "
                           "UniverseID=\"6\" UniverseType=\"sACN\"/><FlexSettings "
                           "UniverseID=\"8\" UniverseType=\"sACN\" Channel=\"3\" Mode=\"2\"/>"
                           "</Port_1></Node>");
    ASSERT_TRUE(doc.Load(in));
    port->ReadXmlAttribute(doc.GetRoot());
    EXPECT_FALSE(IsMember(5, 0));
    EXPECT_TRUE(IsMember(6, 0));
    // The flex universe counts as membership of its own, next to the primary universe 6.
    EXPECT_TRUE(IsMember(8, 0));
    port.reset();
    EXPECT_FALSE(IsMember(6, 0));
    EXPECT_FALSE(IsMember(8, 0)) << "the flex universe is left on destruction";
}

} // namespace objects_bidirectional_port_xml_test
