/*
 * Checks a universe as a data object: its properties, number ranges, log ring, ordering, and
 * saving and loading as XML. The tests set gSettings first, because new universes take defaults
 * from it, then change properties and apply them through ApplyType or OnPropertyChanged. Effects
 * on the network side are read from the recorded network.calls, which tests clear right before the
 * step they examine. Log rings draw on one byte budget shared by all universes, so a test that
 * changes this budget has to put it back.
 */
#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "support/ScriptedMessageSink.h"
#include "UniverseTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_object_test
{

namespace
{
using namespace universetest;
constexpr int Sacn = tsUniverseTypes::Sacn;
constexpr int ArtNet = tsUniverseTypes::ArtNet;
constexpr int Veldcast = tsUniverseTypes::Veldcast;

// Fixture with the save and load helper used by the round-trip test. Network calls are recorded by
// the base fixture and can be compared as lists.
class UniverseObject : public UniverseTest
{
protected:
    // Writes the universes as a show section, through the XML text, and reads them back.
    std::unique_ptr<wxXmlDocument> SaveAndReparse(std::initializer_list<tsUniverse*> universes)
    {
        wxXmlDocument doc;
        // The document owns the root node after SetRoot and frees it, so there is no delete here.
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Universes");
        doc.SetRoot(root);
        // SaveToXml puts each universe in front of those already written. Going backwards restores
        // the order of the argument: for {a, b}, b is written first and a then lands before it.
        for (auto it = std::rbegin(universes); it != std::rend(universes); ++it)
        {
            (*it)->SaveToXml(root); // each lands in front of the others
        }
        // Going through text rather than reusing the node tree makes the escaping and parsing of
        // attribute values part of the test.
        wxStringOutputStream out;
        EXPECT_TRUE(doc.Save(out));
        m_LastText = out.GetString();
        wxStringInputStream in(m_LastText);
        auto parsed = std::make_unique<wxXmlDocument>();
        EXPECT_TRUE(parsed->Load(in));
        return parsed;
    }

    // Throws if the index is out of range, and gives null if the object there is not a universe.
    static tsUniverse* At(kbPool& pool, std::size_t i)
    {
        return dynamic_cast<tsUniverse*>(pool.GetObjects().at(i));
    }

    // The XML text of the last save, kept so that a test can also check what must not be written.
    wxString m_LastText;
};

TEST_F(UniverseObject, PropertiesKeysAndStartValues)
{
    // These have to be set before the universe is constructed, since the logging properties start
    // with the values of the settings.
    gSettings.ArtNetHex = false;
    gSettings.LogEnable = true;
    gSettings.LogTime = 10;
    tsUniverse u;
    EXPECT_EQ("Universe", u.GetElementName());
    struct Case
    {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"GenericUniverseID", "1"},
        {"GenericName", "New Universe"},
        {"GenericUniverse Type", "1"},
        {"GenericLocation", ""},
        {"GenericSender", "-"},
        {"GenericInfo", "-"},
        {"GenericDescription", "Universe"},
        {"GenericUniverse Color", "(80,73,177)"},
        {"Plan_viewColor", "(80,73,177)"},
        {"Plan_viewPosition", "x=0.00, y=0.00"},
        {"Universe_LoggingEnable Logging", "yes"},
        {"Universe_LoggingMinimum Log Time", "10"},
        {"Muliple_SendersExpected Senders", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ASSERT_NE(nullptr, u.FindProperty(c.key));
        EXPECT_EQ(c.value, u.GetValueText(c.key));
    }
    // Sender and info are live texts, not show data, so they carry the flag that keeps them out of
    // the XML.
    EXPECT_TRUE(u.FindProperty("GenericSender")->HasFlag(kbPROP_NO_XML));
    EXPECT_TRUE(u.FindProperty("GenericInfo")->HasFlag(kbPROP_NO_XML));
    EXPECT_TRUE(u.FindProperty("GenericUniverseID")->HasFlag(kbPROP_DISABLED));
    EXPECT_TRUE(u.FindProperty("GenericUniverse Type")->HasFlag(kbPROP_TELL_OWNER));
    // The start type is 1, Art-Net, so the sACN items are hidden.
    EXPECT_FALSE(u.AreSacnItemsShown());
    EXPECT_EQ(1u, u.GetIdDisplayOffset());
    // 10 seconds of logging at 44 frames per second make 440 frames.
    EXPECT_EQ(440u, u.GetRingCapacity());
    const wxArrayString columns = u.GetColumnNames();
    ASSERT_EQ(3u, columns.size());
    EXPECT_EQ("GenericDescription", columns[0]);
    EXPECT_EQ("GenericUniverse Type", columns[1]);
    EXPECT_EQ("GenericUniverseID", columns[2]);

    gSettings.ArtNetHex = true;
    tsUniverse hex;
    EXPECT_EQ(0u, hex.GetIdDisplayOffset());
    // The display base is worked out in ApplyType. Art-Net follows the hexadecimal setting and
    // gets 16, while sACN goes back to 10 although the setting is still on.
    hex.ApplyType();
    EXPECT_EQ(16, hex.GetIdDisplayBase());
    hex.SetUniverseType(Sacn);
    hex.ApplyType();
    EXPECT_EQ(10, hex.GetIdDisplayBase());

    // LogEnable is still on here, but a view universe keeps one frame regardless.
    tsUniverse view{tsUniverse::ViewUniverse{}};
    EXPECT_EQ(1u, view.GetRingCapacity());
    EXPECT_TRUE(view.IsViewUniverse());
    // With logging off the log time has no effect: 3600 seconds still give a ring of one frame.
    tsUniverse noLog(false, 3600);
    EXPECT_EQ(1u, noLog.GetRingCapacity());
}

// Every universe lists the same properties with the same texts, ids and flags, however it was
// made and whether or not it was the first one of the run; a loaded one keeps its own values.
TEST_F(UniverseObject, EveryUniverseListsTheSamePropertiesAndTexts)
{
    // The universes are made in different ways, and the hexadecimal setting is switched before the
    // last one, so any dependence of the property list on either would show as a difference.
    gSettings.ArtNetHex = false;
    std::vector<std::unique_ptr<tsUniverse>> made;
    made.push_back(std::make_unique<tsUniverse>());
    made.push_back(std::make_unique<tsUniverse>(false, 0));
    made.push_back(std::make_unique<tsUniverse>(tsUniverse::ViewUniverse{}));
    gSettings.ArtNetHex = true;
    made.push_back(std::make_unique<tsUniverse>(true, 5));
    const kbPropertyList& first = made.front()->GetProperties();
    // The list holds 13 properties and 4 category headings. Index 0 is the first heading, so the
    // ID is at 1. Eight general properties end at 8, the plan view heading is at 9, its colour at
    // 10 and its position at 11.
    ASSERT_EQ(17u, first.size());
    EXPECT_EQ("GenericUniverseID", first[1]->GetName());
    EXPECT_EQ("ID", first[1]->GetLabel());
    EXPECT_EQ("Plan_viewPosition", first[11]->GetName());
    EXPECT_EQ("Muliple_SendersExpected Senders", first.back()->GetName());
    for (const auto& u : made)
    {
        const kbPropertyList& list = u->GetProperties();
        ASSERT_EQ(first.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            SCOPED_TRACE(first[i]->GetName());
            // Names and flags are equal between universes, but the property objects are not
            // shared: each one points back to its own universe.
            EXPECT_EQ(u.get(), list[i]->GetOwner());
            EXPECT_EQ(first[i]->GetName(), list[i]->GetName());
            EXPECT_EQ(first[i]->GetLabel(), list[i]->GetLabel());
            EXPECT_EQ(first[i]->GetCategory(), list[i]->GetCategory());
            EXPECT_EQ(first[i]->GetXmlName(), list[i]->GetXmlName());
            EXPECT_EQ(first[i]->GetXmlCategoryName(), list[i]->GetXmlCategoryName());
            EXPECT_EQ(first[i]->m_TlvId, list[i]->m_TlvId);
            EXPECT_EQ(first[i]->m_Flags, list[i]->m_Flags);
            EXPECT_EQ(first[i]->IsCategory(), list[i]->IsCategory());
        }
    }
    // The last universe was made with logging on and 5 seconds, so its ring holds 5 x 44 = 220
    // frames.
    EXPECT_EQ("yes", made[3]->GetValueText("Universe_LoggingEnable Logging"));
    EXPECT_EQ("5", made[3]->GetValueText("Universe_LoggingMinimum Log Time"));
    EXPECT_EQ(5u * tsUniverse::FramesPerSecond, made[3]->GetRingCapacity());
    EXPECT_EQ("no", made[1]->GetValueText("Universe_LoggingEnable Logging"));
    EXPECT_EQ(1u, made[1]->GetRingCapacity());
    EXPECT_TRUE(made[1]->GetChannelFixtureIds(1).empty()) << "no patch check ran";
}

TEST_F(UniverseObject, ApplyTypeUsesTheOneRangeRule)
{
    struct Case
    {
        int type;
        std::uint32_t id;
        bool valid;
    };
    // The cases sit on both sides of the limits: sACN takes 1 to 63999, Art-Net 0 to 32766 and
    // Veldcast 1 to 128. Type 5 is no known type, so even number 1 is refused.
    const Case cases[] = {
        {Sacn, 1, true},       {Sacn, 63999, true},   {Sacn, 64000, false},   {Sacn, 0, false},
        {ArtNet, 0, true},     {ArtNet, 32766, true}, {ArtNet, 32767, false}, {Veldcast, 1, true},
        {Veldcast, 128, true}, {Veldcast, 0, false},  {Veldcast, 129, false}, {5, 1, false},
    };
    gSettings.LogEnable = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.id));
        network.calls.clear();
        tsUniverse u;
        u.SetUniverseType(c.type);
        u.SetUniverseNumber(c.id);
        // Cleared again after the setters, so that the first recorded call below can only come
        // from ApplyType.
        network.calls.clear();
        EXPECT_EQ(c.valid, u.ApplyType());
        EXPECT_EQ(c.id, u.GetId()); // the range never changes the stored number
        EXPECT_EQ(c.valid, IsValidUniverse(c.id, c.type));
        const bool joined = !network.calls.empty() && network.calls[0].what == "join";
        // Only a valid sACN universe joins a multicast group. The visibility of the sACN items, by
        // contrast, depends on the type alone, even when the number is out of range.
        EXPECT_EQ(c.type == Sacn && c.valid, joined);
        EXPECT_EQ(c.type == Sacn, u.AreSacnItemsShown());
    }
}

TEST_F(UniverseObject, TypeChangeMovesGroupMembershipAndReceiverCaches)
{
    gSettings.LogEnable = false;
    tsUniverse u;
    u.SetUniverseType(Sacn);
    u.SetUniverseNumber(12);
    // Zero expected senders is not a usable value. ApplyType raises it to 1 for an sACN universe.
    u.FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(0));
    u.ApplyType();
    EXPECT_EQ(1, u.GetExpectedSenders());
    EXPECT_TRUE(u.AreSacnItemsShown());
    EXPECT_TRUE(u.Matches(12, tsUniverseType::Sacn));
    network.calls.clear();

    // Setting the value only stores it. The change of type takes effect in OnPropertyChanged, as
    // when a user edits the property.
    u.FindProperty("GenericUniverse Type")->SetValueFromVariant(long(ArtNet));
    u.OnPropertyChanged("GenericUniverse Type");
    // Leaving sACN means leaving the group and dropping the receiver cache entry under the old
    // type. Art-Net has no group, so there is no join.
    EXPECT_EQ((std::vector<NetworkCall>{{"leave", 0, 12}, {"forget", Sacn, 12}}), network.calls);
    EXPECT_FALSE(u.AreSacnItemsShown());
    EXPECT_TRUE(u.Matches(12, tsUniverseType::ArtNet));
    EXPECT_FALSE(u.Matches(12, tsUniverseType::Sacn));
    network.calls.clear();

    u.FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(0));
    u.FindProperty("GenericUniverse Type")->SetValueFromVariant(long(Sacn));
    u.OnPropertyChanged("GenericUniverse Type");
    // On the way back the group is joined first. The forget call again names the type that was
    // left, here Art-Net, because the cache entry was stored under it.
    EXPECT_EQ((std::vector<NetworkCall>{{"join", 0, 12}, {"forget", ArtNet, 12}}), network.calls);
    EXPECT_TRUE(u.AreSacnItemsShown());
    EXPECT_EQ(1, u.GetExpectedSenders());
    network.calls.clear();

    // A property without influence on reception only reports a change of the list. A join or
    // forget here would disturb running reception.
    u.OnPropertyChanged("GenericUniverse Color");
    EXPECT_EQ((std::vector<NetworkCall>{{"list", -1, 0}}), network.calls);
}

TEST_F(UniverseObject, DestructionLeavesTheGroupAndTheReceiveCaches)
{
    // Each block below ends the life of its universe, so the expectation after it sees the calls
    // of the destructor.
    gSettings.LogEnable = false;
    {
        tsUniverse u;
        u.SetUniverseType(Sacn);
        u.SetUniverseNumber(40);
        u.ApplyType();
        network.calls.clear();
    }
    EXPECT_EQ((std::vector<NetworkCall>{{"leave", 0, 40}, {"forget", Sacn, 40}}), network.calls);
    network.calls.clear();
    {
        tsUniverse u;
        u.SetUniverseNumber(3);
        network.calls.clear();
    }
    // An Art-Net universe is in no group, so only its receiver cache entry is dropped.
    EXPECT_EQ((std::vector<NetworkCall>{{"forget", ArtNet, 3}}), network.calls);
    network.calls.clear();
    {
        tsUniverse view{tsUniverse::ViewUniverse{}};
        // The calls are not cleared after these setters, so neither they nor the destructor may
        // record anything for a view universe.
        view.SetUniverseType(Sacn);
        view.SetUniverseNumber(5);
    }
    EXPECT_TRUE(network.calls.empty()); // a view universe is in no receive cache
}

TEST_F(UniverseObject, LoggingChangesRebuildTheRingAndARefusedSizeSaysSo)
{
    // Collects the message boxes, so the test can count them and read their captions.
    testing_support::ScriptedMessageSink boxes;
    gSettings.LogEnable = false;
    tsUniverse u;
    ASSERT_EQ(1u, u.GetRingCapacity());
    u.FindProperty("Universe_LoggingEnable Logging")->SetValueFromVariant(true);
    u.FindProperty("Universe_LoggingMinimum Log Time")->SetValueFromVariant(long(10));
    u.OnPropertyChanged("Universe_LoggingEnable Logging");
    EXPECT_EQ(440u, u.GetRingCapacity());
    // Taken while the 440-frame ring exists. It serves as the reference for checking that a
    // refused size gives this memory back.
    const std::uint64_t held = tsUniverseFrameRing::AllocatedBytes();
    EXPECT_GE(held, 440u * sizeof(tsUniverseFrame));

    // Beyond one ring's bound: refused, one frame kept, a box and a log line.
    u.FindProperty("Universe_LoggingMinimum Log Time")->SetValueFromVariant(long(4000000));
    // 4000000 seconds at 44 frames per second would be 176 million frames.
    u.OnPropertyChanged("Universe_LoggingMinimum Log Time");
    EXPECT_EQ(1u, u.GetRingCapacity());
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ("Universe Logging", boxes.Shown()[0].caption);
    // The whole old ring is subtracted, with nothing added for the one frame that is kept. A
    // one-frame ring therefore does not count against the budget.
    EXPECT_EQ(held - 440u * sizeof(tsUniverseFrame), tsUniverseFrameRing::AllocatedBytes());

    // Beyond the budget of all rings together.
    const std::uint64_t budget = tsUniverseFrameRing::BudgetBytes();
    // Leaves room for 100 more frames. 3 seconds need 3 x 44 = 132 and are refused, while 2
    // seconds need 88 and fit.
    tsUniverseFrameRing::SetBudgetBytes(tsUniverseFrameRing::AllocatedBytes() +
                                        100 * sizeof(tsUniverseFrame));
    u.FindProperty("Universe_LoggingMinimum Log Time")->SetValueFromVariant(long(3));
    u.OnPropertyChanged("Universe_LoggingMinimum Log Time");
    EXPECT_EQ(1u, u.GetRingCapacity());
    u.FindProperty("Universe_LoggingMinimum Log Time")->SetValueFromVariant(long(2));
    u.OnPropertyChanged("Universe_LoggingMinimum Log Time");
    EXPECT_EQ(88u, u.GetRingCapacity());
    // The budget is static and would otherwise stay small for the tests that follow.
    tsUniverseFrameRing::SetBudgetBytes(budget);
    // One box for each of the two refusals. The accepted size of 88 frames adds none.
    EXPECT_EQ(2u, boxes.Shown().size());

    // The receive path keeps working on a one-frame ring.
    tsReceiverCacheEntry entry;
    tsUniverse small(false, 0);
    Deliver(small, entry, Ip(10, 0, 0, 9), Filled(512, 3));
    EXPECT_EQ(3, small.GetDataValue(512));
}

TEST_F(UniverseObject, SavedUniversesLoadBackAndNothingValidVanishes)
{
    gSettings.ArtNetHex = false;
    gSettings.LogEnable = false;
    tsUniverse sacn;
    // The name holds characters that XML must escape, so a wrong round trip would damage the text
    // or the document.
    sacn.SetName("Stage <A> & \"B\"");
    sacn.SetUniverseType(Sacn);
    // The numbers used in this test are the lowest and highest valid ones of each type, where a
    // wrong range check would lose a universe on loading.
    sacn.SetUniverseNumber(63999);
    sacn.FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(3));
    sacn.FindProperty("GenericUniverse Color")->SetValueFromVariant(wxString("(1,2,3)"));
    sacn.FindProperty("GenericLocation")->SetValueFromVariant(wxString("Truss 2"));
    sacn.ApplyType();
    tsUniverse art;
    art.SetUniverseNumber(32766);
    // Only the stored properties are changed, without OnPropertyChanged. The 880 frames checked
    // after loading (20 x 44) must therefore be built by the loader.
    art.FindProperty("Universe_LoggingEnable Logging")->SetValueFromVariant(true);
    art.FindProperty("Universe_LoggingMinimum Log Time")->SetValueFromVariant(long(20));
    tsUniverse veld;
    veld.SetUniverseType(Veldcast);
    veld.SetUniverseNumber(128);
    tsUniverse firstArt;
    firstArt.SetUniverseNumber(0);
    tsUniverse firstVeld;
    firstVeld.SetUniverseType(Veldcast);
    firstVeld.SetUniverseNumber(1);
    tsUniverse firstSacn;
    firstSacn.SetUniverseType(Sacn);
    firstSacn.SetUniverseNumber(1);

    const auto doc = SaveAndReparse({&sacn, &art, &veld, &firstArt, &firstVeld, &firstSacn});
    // The equals sign matters: a bare search for "Sender" could also hit the expected senders,
    // which are saved.
    EXPECT_FALSE(m_LastText.Contains("Sender=")) << m_LastText;
    EXPECT_FALSE(m_LastText.Contains("Info=")) << m_LastText;
    // Drops the calls made while preparing the originals, so that only those of the loader are
    // compared.
    network.calls.clear();
    kbPool pool;
    ASSERT_EQ(6, tsUniverse::LoadUniverses(doc->GetRoot(), pool));
    ASSERT_EQ(6u, pool.GetCount());

    tsUniverse* s = At(pool, 0);
    EXPECT_EQ("Stage <A> & \"B\"", s->GetName());
    EXPECT_EQ(Sacn, s->GetUniverseType());
    EXPECT_EQ(63999u, s->GetId());
    EXPECT_EQ(3, s->GetExpectedSenders());
    EXPECT_TRUE(s->AreSacnItemsShown());
    EXPECT_EQ("(1,2,3)", s->GetValueText("GenericUniverse Color"));
    EXPECT_EQ("Truss 2", s->GetValueText("GenericLocation"));
    // The status is not part of the show. A loaded universe starts without one until packets
    // arrive.
    EXPECT_EQ(tsUniverse::StatusNone, s->GetStatus());
    EXPECT_TRUE(s->Matches(63999, tsUniverseType::Sacn));
    EXPECT_EQ(1u, s->GetRingCapacity());
    tsUniverse* a = At(pool, 1);
    EXPECT_EQ(32766u, a->GetId());
    EXPECT_EQ(ArtNet, a->GetUniverseType());
    EXPECT_EQ(880u, a->GetRingCapacity()); // logging loaded: ring made for 20 s
    EXPECT_EQ(128u, At(pool, 2)->GetId());
    EXPECT_EQ(0u, At(pool, 3)->GetId());
    EXPECT_EQ(1u, At(pool, 4)->GetId());
    EXPECT_EQ(1u, At(pool, 5)->GetId());
    // Loading joins groups for the two sACN universes only, in document order, and records nothing
    // else.
    EXPECT_EQ((std::vector<NetworkCall>{{"join", 0, 63999}, {"join", 0, 1}}), network.calls);
    pool.Clear(false, true);
}

TEST_F(UniverseObject, OutOfRangeAndForeignElementsAreLeftOut)
{
    // Three elements miss the range of their type by one, one has an unknown type and one is not a
    // universe. The valid element comes last, which shows that loading goes on after a rejected
    // one.
    const char* show = R"(<Universes>
  <Universe><Generic ID="64000" Universe_Type="0" Name="Too high"/></Universe>
  <Universe><Generic ID="0" Universe_Type="2" Name="Veldcast zero"/></Universe>
  <Universe><Generic ID="32767" Universe_Type="1" Name="Art-Net end"/></Universe>
  <Universe><Generic ID="7" Universe_Type="9" Name="No type"/></Universe>
  <Fixture><Generic ID="1"/></Fixture>
  <Universe><Generic ID="7" Universe_Type="2" Name="Kept"/></Universe>
</Universes>)";
    wxStringInputStream in(show);
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(in));
    kbPool pool;
    EXPECT_EQ(1, tsUniverse::LoadUniverses(doc.GetRoot(), pool));
    ASSERT_EQ(1u, pool.GetCount());
    EXPECT_EQ("Kept", At(pool, 0)->GetName());
    // A missing section counts as an empty one.
    EXPECT_EQ(0, tsUniverse::LoadUniverses(nullptr, pool));
    pool.Clear(false, true);
}

TEST_F(UniverseObject, CompareSortsByTypeThenId)
{
    gSettings.LogEnable = false;
    tsUniverse s5;
    s5.SetUniverseType(Sacn);
    s5.SetUniverseNumber(5);
    tsUniverse a1;
    a1.SetUniverseNumber(1);
    tsUniverse a2;
    a2.SetUniverseNumber(2);
    tsUniverse a2b;
    a2b.SetUniverseNumber(2);
    // The type decides first: sACN 5 sorts before Art-Net 1 although its number is higher. Numbers
    // count only within one type.
    EXPECT_EQ(-1, s5.Compare(&a1));
    EXPECT_EQ(1, a1.Compare(&s5));
    EXPECT_EQ(-1, a1.Compare(&a2));
    EXPECT_EQ(1, a2.Compare(&a1));
    EXPECT_EQ(0, a2.Compare(&a2b));
    kbObjectWithProperties other;
    // An object of another class, like a null pointer, compares as equal, so it is given no order
    // against a universe.
    EXPECT_EQ(0, a1.Compare(&other));
    EXPECT_EQ(1, a1.GetNextFreeAddress(&other)); // no fixture patched anywhere
    EXPECT_EQ(0, a1.Compare(nullptr));
}
} // namespace

} // namespace objects_universe_object_test
