/*
 * Checks how received Art-Net poll replies and saved XML turn into network item objects, down to
 * the concrete device class. The first tests cover the lookup tables that map a type string, a
 * device type code or an OEM code to a class. The later ones build replies byte by byte with
 * PollReply, feed them to ProcessArtPollReply and look at what the fixture's pool and log then
 * hold. Because pool and log carry over from one step to the next within a test, many expected
 * values are running totals and the order of the calls matters.
 */
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "NodeEngineTestSupport.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "Protocol/tsNetworkItemPollReply.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_network_item_factory_test
{

using namespace node_engine_test;
using network_item_test::Ip;

namespace
{
// Puts the item limit back after each test. The limit is set through a static function, so a test
// that lowers it to 3 would otherwise stop later tests from filling their pools.
class NetworkItemFactoryTest : public NodeEngineTestBase
{
protected:
    void TearDown() override
    {
        tsNetworkItemLookup::SetPollReplyItemLimit(tsNetworkItemLookup::DefaultPollReplyItemLimit);
        NodeEngineTestBase::TearDown();
    }
};

TEST_F(NetworkItemFactoryTest, EveryTypeStringMapsToItsClass)
{
    // First the type string, then the class expected for it. Strings may share a class, as
    // "nodecorrin" and "nodecorrin(k)" do, but a string has one class. The spellings are part of
    // the lookup, odd ones such as "nodequenbyx" and "tsVEKPlayvualtZel" included, so tidying one
    // up here breaks the match.
    const std::pair<const char*, const char*> rows[] = {
        {"VEK Tessra nodepell", "tsVEKNodePell"},
        {"VEK Tessra nodecorrin", "tsVEKNodeCorrin"},
        {"VEK Tessra nodecorrin(k)", "tsVEKNodeCorrin"},
        {"VEK Tessra nodeamsel", "tsVEKNodeAmsel"},
        {"VEK Tessra nodeveshel", "tsVEKNodeVeshel"},
        {"VEK Tessra Wrenlet", "tsVEKNodeAmselWrenlet"},
        {"VEK Tessra nodetolva", "tsVEKNodeTolva"},
        {"VEK Tessra nodebrisco", "tsVEKNodeBrisco"},
        {"VEK Tessra nodequenbyx", "tsVEKNodeQuenby"},
        {"VEK Tessra nodeosmer", "tsVEKNodeOsmer"},
        {"VEK Tessra nodehaskel", "tsVEKNodeHaskel"},
        {"VEK Tessra nodehaskel/k", "tsVEKNodeHaskel"},
        {"VEK Tessra nodeZel Ambry", "tsVEKNodeAmbryZel"},
        {"VEK Tessra nodeKip Varro", "tsVEKNodeKipVarro"},
        {"VEK Tessra PlayVault Orla", "tsVEKPlayVaultOrla"},
        {"VEK Tessra playVaultZel", "tsVEKPlayvualtZel"},
        {"VEK Tessra switchmarl Dov", "tsVEKSwitchDov"},
        {"VEK Tessra switchmarl Tamo", "tsVEKSwitchTamo"},
        {"VEK Tessra switchmarl Pim", "tsVEKSwitchPim"},
        {"VEK Tessra switchZel Aster", "tsVEKSwitchAsterZel"},
        {"VEK Tessra switchZel Bryn", "tsVEKSwitchBrynZel"},
        {"VEK Tessra switchZel Aster (V2.xx)", "tsVEKSwitchAsterZelV2"},
        {"VEK Tessra switchZel Bryn (V2.xx)", "tsVEKSwitchBrynZelV2"},
        {"VEK Tessra switchZel Cove", "tsVEKSwitchZelCove"},
        {"NRK Corvan Vireo", "tsNRKNodeVireo"},
        {"NRK Corvan Gorran/Ledwin", "tsNRKNodeGorran"},
        {"Marwick Coltan Veld Node Sorrel", "tsColtanNodeSorrel"},
        {"Marwick Coltan Veld Rheolink", "tsColtanNodeRheolink"},
        {"Marwick Coltan Veld Node Bracken", "tsColtanNodeBracken"},
        {"Marwick Coltan Veld Node Bracken embedded", "tsColtanNodeBrackenemb"},
        {"Marwick Coltan Veld Node Bracken DIN", "tsColtanNodeBrackendin"},
        {"Marwick Coltan Veld Node Dunlin", "tsColtanNodeDunlin"},
        {"Tarn-Beam Networking Node Sorrel Port", "tsColtanNodeSorrel"},
        {"Tarn-Beam Networking Node Rheolink", "tsColtanNodeRheolink"},
        {"Tarn-Beam Networking Node Bracken Port", "tsColtanNodeBracken"},
        {"Tarn-Beam Networking Node Bracken Port Embedded", "tsColtanNodeBrackenemb"},
        {"Tarn-Beam Networking Node Bracken Port DIN", "tsColtanNodeBrackendin"},
        {"Tarn-Beam Networking Node Dunlin Port", "tsColtanNodeDunlin"},
    };
    for (const auto& [type, model] : rows)
    {
        SCOPED_TRACE(type);
        // The caller owns what the factory returns, so the unique_ptr frees the node at the end of
        // the round.
        std::unique_ptr<tsVEKNode> node(tsVEKNode::CreateFromTypeString(type));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(model, node->GetModelClassName());
        EXPECT_EQ(tsNetworkItemStatus::Offline, node->GetStatus());
    }
    // The match is exact: a different case, a trailing blank and an empty string yield null, not a
    // nearest model or a plain item.
    for (const char* unknown : {"vek tessra nodepell", "VEK Tessra nodepell ", "", "Unknown"})
    {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(nullptr, tsVEKNode::CreateFromTypeString(unknown));
    }
    // The models write the newer forms, so a saved device loads back as itself.
    for (const tsNodeModelInfo& model : tsNetworkItemFactory::Models())
    {
        // Round trip for every registered model: create it, take the type string it reports, and
        // create again from that string. A model added to the factory whose string the lookup
        // doesn't know fails here, even without a row in the table above.
        SCOPED_TRACE(model.className);
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateModel(model));
        std::unique_ptr<tsVEKNode> again(tsVEKNode::CreateFromTypeString(node->GetItemType()));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(model.className, again->GetModelClassName());
    }
}

TEST_F(NetworkItemFactoryTest, DeviceTypeCodesAndGenerations)
{
    // Device type code and expected class. The codes have gaps, so they can't be computed from one
    // another; a new model needs its own row.
    const std::pair<int, const char*> rows[] = {
        {1, "tsVEKNodePell"},
        {3, "tsVEKNodeAmsel"},
        {4, "tsVEKNodeVeshel"},
        {101, "tsNRKNodeVireo"},
        {102, "tsNRKNodeGorran"},
        {201, "tsColtanNodeSorrel"},
        {202, "tsColtanNodeRheolink"},
        {203, "tsColtanNodeBracken"},
        {204, "tsColtanNodeBrackenemb"},
        {205, "tsColtanNodeBrackendin"},
        {206, "tsColtanNodeDunlin"},
        {259, "tsVEKNodeTolva"},
        {260, "tsVEKNodeBrisco"},
        {262, "tsVEKNodeQuenby"},
        {263, "tsVEKNodeAmselWrenlet"},
        {264, "tsVEKNodeOsmer"},
        {265, "tsVEKNodeHaskel"},
        {266, "tsVEKNodeAmbryZel"},
        {267, "tsVEKNodeKipVarro"},
        {273, "tsVEKNodeCorrin"},
        {513, "tsVEKPlayVaultOrla"},
        {515, "tsVEKPlayvualtZel"},
        {776, "tsVEKSwitchDov"},
        {792, "tsVEKSwitchPim"},
        {793, "tsVEKSwitchBrynZel"},
        {12302, "tsVEKSwitchTamo"},
    };
    for (const auto& [code, model] : rows)
    {
        SCOPED_TRACE(code);
        std::unique_ptr<tsVEKNode> node(
            tsVEKNode::CreateFromDeviceType(static_cast<std::uint16_t>(code)));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(model, node->GetModelClassName());
    }
    // Codes without a model give null. 2, 261 and 777 lie right next to known codes (1 and 3, 260
    // and 262, 776), which would expose a range check used in place of an exact match; 0 and 65535
    // are the ends of the 16-bit range.
    for (int code : {0, 2, 261, 777, 65535})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(nullptr, tsVEKNode::CreateFromDeviceType(static_cast<std::uint16_t>(code)));
    }
    // One sample per generation: the casts prove the base class a model derives from, and the
    // values after them pin what its constructor sets up. A preset mask of 7 has the three lowest
    // bits set.
    std::unique_ptr<tsVEKNode> pell(tsNetworkItemFactory::CreateByClassName("tsVEKNodePell"));
    EXPECT_NE(nullptr, dynamic_cast<tsVEKNodeV1*>(pell.get()));
    EXPECT_EQ(7, pell->Ports().PresetMask());
    std::unique_ptr<tsVEKNode> ambry(tsNetworkItemFactory::CreateByClassName("tsVEKNodeAmbryZel"));
    EXPECT_NE(nullptr, dynamic_cast<tsVEKNodeV3*>(ambry.get()));
    EXPECT_EQ(8, ambry->Ports().Count());
    std::unique_ptr<tsVEKNode> corrin(tsNetworkItemFactory::CreateByClassName("tsVEKNodeCorrin"));
    EXPECT_EQ(0x52u, corrin->FindProperty("GenericID")->m_Flags);
}

TEST_F(NetworkItemFactoryTest, OemCodesOfPollReplies)
{
    // OEM code, long name and expected class. The long name decides only in the two rows for 147:
    // with "playVaultZel" at its start the reply is the Zel model, with the same word further back
    // it is the Orla. An empty class (159) means that no object is to be made, while the code 1,
    // which belongs to no model, falls back to the plain tsNetworkItem.
    const std::tuple<int, const char*, const char*> rows[] = {
        {144, "", "tsVEKNodeAmsel"},
        {145, "", "tsVEKNodeBrisco"},
        {146, "", "tsVEKNodeCorrin"},
        {147, "playVaultZel 1", "tsVEKPlayvualtZel"},
        {147, "My playVaultZel", "tsVEKPlayVaultOrla"},
        {148, "", "tsVEKNodeOsmer"},
        {149, "", "tsVEKNodeTolva"},
        {153, "", "tsVEKNodeQuenby"},
        {155, "", "tsVEKNodeHaskel"},
        {156, "", "tsVEKNodeVeshel"},
        {157, "", "tsVEKNodeAmselWrenlet"},
        {158, "", "tsVEKNodeAmbryZel"},
        {159, "", ""},
        {256, "", "tsVEKNodeKipVarro"},
        {2832, "", "tsNRKNodeVireo"},
        {2834, "", "tsNRKNodeGorran"},
        {4832, "", "tsColtanNodeSorrel"},
        {11752, "", "tsColtanNodeSorrel"},
        {4833, "", "tsColtanNodeBracken"},
        {4834, "", "tsColtanNodeBrackendin"},
        {11748, "", "tsColtanNodeBrackendin"},
        {4835, "", "tsColtanNodeBrackenemb"},
        {11749, "", "tsColtanNodeBrackenemb"},
        {4836, "", "tsColtanNodeDunlin"},
        {11750, "", "tsColtanNodeDunlin"},
        {4837, "", "tsColtanNodeRheolink"},
        {11751, "", "tsColtanNodeRheolink"},
        {1, "", "tsNetworkItem"},
    };
    for (const auto& [oem, longName, model] : rows)
    {
        SCOPED_TRACE(oem);
        EXPECT_EQ(model, tsNetworkItemFactory::ClassForOemCode(oem, longName));
    }
}

// An ArtPollReply of the standard layout: 239 bytes.
std::vector<std::uint8_t> PollReply(const std::string& shortName, const std::string& longName,
                                    int oem, std::array<std::uint8_t, 6> mac,
                                    std::size_t size = 239)
{
    // The buffer starts with at least 239 bytes even when a shorter reply is asked for, so the
    // fixed offsets below stay inside it. The cut to the requested size comes last.
    std::vector<std::uint8_t> p(std::max<std::size_t>(size, 239), 0);
    // The array includes the terminating NUL, so the eight bytes copied are the seven letters and
    // the zero that ends the Art-Net identifier.
    const char id[] = "Art-Net";
    std::copy(id, id + 8, p.begin());
    // The opcode 0x2100 of a poll reply, low byte first. The OEM code further down goes the other
    // way round, high byte first: 0x1234 becomes 0x12, 0x34.
    p[8] = 0x00;
    p[9] = 0x21;
    // Net and sub-net form the upper part of every port address: (1 << 8) | (2 << 4) = 0x120. The
    // universe of a port is added to that, which is where the 0x12x values in the tests come from.
    p[18] = 0x01; // net
    p[19] = 0x02; // sub-net
    p[20] = static_cast<std::uint8_t>(oem >> 8);
    p[21] = static_cast<std::uint8_t>(oem & 0xFF);
    // A name is cut at its field, 18 bytes here and 64 for the long name, so it can't run into the
    // next one. A name that fills its field has no NUL behind it, a case the parser has to cope
    // with.
    std::copy(shortName.begin(),
              shortName.begin() +
                  std::min<std::ptrdiff_t>(18, static_cast<std::ptrdiff_t>(shortName.size())),
              p.begin() + 26);
    std::copy(longName.begin(),
              longName.begin() +
                  std::min<std::ptrdiff_t>(64, static_cast<std::ptrdiff_t>(longName.size())),
              p.begin() + 44);
    // Universe of the first output port at offset 190 and of the first input port at 186. With the
    // base 0x120 they give 0x123 and 0x125; the other three ports stay at 0 and so at 0x120.
    p[190] = 3;
    p[186] = 5;
    // The MAC takes the offsets 201 to 206, so a reply has to be at least 207 bytes long to hold
    // it whole.
    std::copy(mac.begin(), mac.end(), p.begin() + 201);
    p.resize(size);
    return p;
}

// The two addresses differ in their last byte only, so a lookup that compared just the upper part
// would mix up the devices. Parsed, Mac1 splits into a high part of two bytes, 0x0200, and a low
// part of four, 0x0A0B0C0D.
constexpr std::array<std::uint8_t, 6> Mac1{0x02, 0x00, 0x0A, 0x0B, 0x0C, 0x0D};
constexpr std::array<std::uint8_t, 6> Mac2{0x02, 0x00, 0x0A, 0x0B, 0x0C, 0x0E};

TEST_F(NetworkItemFactoryTest, PollReplyFieldsAreReadInsideTheReply)
{
    tsNetworkItemPollReply r;
    const auto reply = PollReply("Node 1", std::string(64, 'L'), 0x1234, Mac1);
    ASSERT_TRUE(tsNetworkItemPollReply::Parse(reply, r));
    EXPECT_EQ("Node 1", r.shortName);
    EXPECT_EQ(std::string(63, 'L'), r.longName); // 64 bytes without a NUL: the first 63
    EXPECT_EQ(0x1234, r.oemCode);
    EXPECT_EQ(0x0200u, r.macHigh);
    EXPECT_EQ(0x0A0B0C0Du, r.macLow);
    // The comma expression parses first and then yields the freshly read name. 18 bytes without a
    // NUL give 17 characters, the last byte of the field being kept for the terminator.
    EXPECT_EQ(std::string(17, 'S'),
              (tsNetworkItemPollReply::Parse(PollReply(std::string(18, 'S'), "", 0, Mac1), r),
               r.shortName));
    // Lengths that must be refused. 206 is the boundary: the last MAC byte sits at offset 206, so
    // just that one is missing.
    for (std::size_t n : {std::size_t{0}, std::size_t{100}, std::size_t{206}})
    {
        SCOPED_TRACE(n);
        EXPECT_FALSE(tsNetworkItemPollReply::Parse(PollReply("x", "y", 1, Mac1, n), r));
    }
    // The number after "ID:" is read up to the first character that doesn't belong to it, so "7x"
    // gives 7. A missing marker and a marker without a number both give 0, which callers therefore
    // have to take as "no ID". A minus sign is accepted, hence the signed type.
    const std::pair<const char*, long> ids[] = {
        {"VEK Tessra ID: 12", 12}, {"ID:7x", 7}, {"ID:", 0}, {"no id", 0}, {"ID: -1", -1},
    };
    for (const auto& [name, id] : ids)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(id, tsNetworkItemPollReply::DeviceId(name));
    }
    EXPECT_TRUE(tsNetworkItemPollReply::HasBrandToken("by Tarn-Beam"));
    EXPECT_FALSE(tsNetworkItemPollReply::HasBrandToken("tessra"));
}

TEST_F(NetworkItemFactoryTest, BrandedRepliesCreateAndFindTheirModel)
{
    const std::uint32_t a = Ip(10, 0, 0, 30);
    // The long name does two jobs here: it marks the reply as one of the maker's and supplies the
    // ID 12. The OEM code 144 then picks the class.
    tsNetworkItem* made = tsNetworkItemLookup::ProcessArtPollReply(
        &pool, a, PollReply("Amsel", "VEK Tessra ID: 12", 144, Mac1));
    ASSERT_NE(made, nullptr);
    auto* node = dynamic_cast<tsVEKNode*>(made);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ("tsVEKNodeAmsel", node->GetModelClassName());
    EXPECT_EQ(12u, node->GetId());
    EXPECT_EQ("Amsel", node->GetName());
    EXPECT_EQ("10.0.0.30", node->GetIpAddressText());
    EXPECT_EQ(144, node->GetOemCode());
    EXPECT_EQ(0x0A0B0C0Du, node->GetMacLow());
    ASSERT_NE(node->GetFirstSender(), nullptr);
    // Found again by ID and OEM code after its address changed.
    EXPECT_EQ(made,
              tsNetworkItemLookup::ProcessArtPollReply(
                  &pool, Ip(10, 0, 0, 31), PollReply("Amsel", "VEK Tessra ID: 12", 144, Mac1)));
    EXPECT_EQ(1u, pool.GetCount());
    // Without an ID: by address and MAC.
    tsNetworkItem* second = tsNetworkItemLookup::ProcessArtPollReply(
        &pool, Ip(10, 0, 0, 40), PollReply("Osmer", "Tessra node", 148, Mac2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, tsNetworkItemLookup::ProcessArtPollReply(
                          &pool, Ip(10, 0, 0, 40), PollReply("Osmer", "Tessra node", 148, Mac2)));
    EXPECT_EQ(2u, pool.GetCount());
    // OEM code 159 makes nothing; a short reply is dropped.
    EXPECT_EQ(nullptr, tsNetworkItemLookup::ProcessArtPollReply(
                           &pool, Ip(10, 0, 0, 50), PollReply("X", "Tessra", 159, Mac1)));
    EXPECT_EQ(nullptr, tsNetworkItemLookup::ProcessArtPollReply(
                           &pool, Ip(10, 0, 0, 51), PollReply("X", "Tessra", 144, Mac1, 206)));
    EXPECT_EQ(2u, pool.GetCount());
    // A MAC of zero in the query leaves the match to the address alone, although this item was
    // made from a reply with Mac2. A MAC that is given and differs finds nothing, even at the
    // right address.
    EXPECT_EQ(second, tsNetworkItemLookup::Find(&pool, Ip(10, 0, 0, 40), 0, 0));
    EXPECT_EQ(nullptr, tsNetworkItemLookup::Find(&pool, Ip(10, 0, 0, 40), 1, 2));
}

TEST_F(NetworkItemFactoryTest, ForeignDevicesArePlainItemsNamedAfterTheirSenders)
{
    const std::uint32_t a = Ip(10, 0, 0, 60);
    // Neither the long name nor the OEM code 7 points to the maker, so the result is a plain item.
    // It still takes its port addresses from the reply: 0x123 for output and 0x125 for input.
    tsNetworkItem* item =
        tsNetworkItemLookup::ProcessArtPollReply(&pool, a, PollReply("A", "Other", 7, Mac1));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsVEKNode());
    EXPECT_EQ((0x01 << 8) | (0x02 << 4) | 3, item->GetOutputPortAddress(0));
    EXPECT_EQ((0x01 << 8) | (0x02 << 4) | 5, item->GetInputPortAddress(0));
    // A sender is told apart by its name: the same reply again adds none, while "B" from the same
    // address and MAC becomes a second sender of the same item, and the item's name joins both.
    EXPECT_EQ(item,
              tsNetworkItemLookup::ProcessArtPollReply(&pool, a, PollReply("A", "Other", 7, Mac1)));
    EXPECT_EQ(1u, item->GetSenders().size());
    EXPECT_EQ(item,
              tsNetworkItemLookup::ProcessArtPollReply(&pool, a, PollReply("B", "Other", 7, Mac1)));
    EXPECT_EQ(2u, item->GetSenders().size());
    EXPECT_EQ("A | B", item->GetName());
    // Status and warning are looked at after a tick, once the item has had the chance to weigh up
    // its senders.
    Tick(*item, 1000);
    EXPECT_EQ(tsNetworkItemStatus::MultipleSenders, item->GetStatus());
    EXPECT_EQ("Warning! Double IP addresses detected on the network!", log.back().text);
    // An item that knows no MAC takes replies from its address whatever their MAC.
    auto* noMac = new tsNetworkItem();
    noMac->SetIpAddress(Ip(10, 0, 0, 70));
    pool.Add(noMac, false);
    // FindByAddress accepts an item without a MAC for whatever MAC is asked for; Find insists on
    // the MAC and returns null for the same query. Swapping the two would either lose such items
    // or match the wrong device.
    EXPECT_EQ(noMac, tsNetworkItemLookup::FindByAddress(&pool, Ip(10, 0, 0, 70), 5, 6));
    EXPECT_EQ(nullptr, tsNetworkItemLookup::Find(&pool, Ip(10, 0, 0, 70), 5, 6));
}

TEST_F(NetworkItemFactoryTest, ForeignNodesPatchedLaterMoveTheirPortAddresses)
{
    const std::uint32_t a = Ip(10, 0, 0, 61);
    // Varies just the first output universe and the bind index; names and MAC stay the same, so
    // each reply leads to the same item.
    const auto reply = [](std::uint8_t out0, std::uint8_t bindIndex)
    {
        auto r = PollReply("ola", "OLA node", 0, Mac1);
        r[190] = out0;
        r[211] = bindIndex;
        return r;
    };
    tsNetworkItem* item = tsNetworkItemLookup::ProcessArtPollReply(&pool, a, reply(0, 0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(0x120, item->GetOutputPortAddress(0));
    // Drops what the creation may have logged, so that the line counts below start at zero.
    log.clear();
    struct Step
    {
        const char* what;
        std::uint8_t out0;
        std::uint8_t bindIndex;
        int expected;
        std::size_t logLines;
    };
    // The steps build on one another, and logLines is the total so far, not the number per step. A
    // changed port logs one line (0x120 to 0x121, then to 0x122), an unchanged one none. The last
    // reply has bind index 2 and describes further ports, so its universe 7 must not overwrite the
    // first port's 0x122.
    const Step steps[] = {
        {"the same reply again", 0, 0, 0x120, 0},
        {"its port patched to universe 1", 1, 0, 0x121, 1},
        {"an Art-Net 4 root reply", 2, 1, 0x122, 2},
        {"the reply of its further ports", 7, 2, 0x122, 2},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(item,
                  tsNetworkItemLookup::ProcessArtPollReply(&pool, a, reply(s.out0, s.bindIndex)));
        EXPECT_EQ(s.expected, item->GetOutputPortAddress(0));
        EXPECT_EQ(s.logLines, log.size());
    }
    // The line written by the second step, with addresses in decimal: 289 is 0x121, 288 is 0x120
    // and 293 is 0x125, the input universe 5 that PollReply sets.
    EXPECT_EQ("Port addresses changed to output 289 288 288 288, input 293 288 288 288",
              log[0].text);
    EXPECT_EQ(item, log[0].sender);
    EXPECT_FALSE(log[0].alert);
    EXPECT_EQ(1u, pool.GetCount());
}

TEST_F(NetworkItemFactoryTest, RdmReachesThePortsThatOutputDmxInEveryBoundReply)
{
    struct Case
    {
        const char* name;
        std::uint16_t numPorts;
        std::array<std::uint8_t, 4> types;
        std::array<int, 4> expected; ///< base 0x120 and SwOut 3, 4, 5, 6
    };
    // A port gets an address if it lies within NumPorts and its type has the bit 0x80; otherwise
    // its place holds -1. In the third row the second port has only 0x40, and ports three and four
    // are left out by the count despite their 0x80. In the last row 0x85 shows that the lower bits
    // don't matter, and a count of 300 is treated as four.
    const Case cases[] = {
        {"four ports in and out", 4, {0xC0, 0xC0, 0xC0, 0xC0}, {0x123, 0x124, 0x125, 0x126}},
        {"NumPorts 0 (no ports named)", 0, {0xC0, 0xC0, 0xC0, 0xC0}, {-1, -1, -1, -1}},
        {"two ports, the second input only", 2, {0x80, 0x40, 0x80, 0x80}, {0x123, -1, -1, -1}},
        {"NumPorts above four", 300, {0x85, 0x80, 0x80, 0x80}, {0x123, 0x124, 0x125, 0x126}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto bytes = PollReply("n", "other", 0, Mac1);
        // NumPorts is sent high byte first: 300 becomes 0x01, 0x2C. A parser reading the low byte
        // alone would see 44.
        bytes[172] = static_cast<std::uint8_t>(c.numPorts >> 8);
        bytes[173] = static_cast<std::uint8_t>(c.numPorts & 0xFF);
        for (std::size_t k = 0; k < 4; ++k)
        {
            bytes[174 + k] = c.types[k];
            bytes[190 + k] = static_cast<std::uint8_t>(3 + k);
        }
        tsNetworkItemPollReply r;
        ASSERT_TRUE(tsNetworkItemPollReply::Parse(bytes, r));
        EXPECT_EQ(c.expected, r.RdmPortAddresses());
    }

    // A node of eight ports answers in three replies: the root's, then bind index 2 and 3.
    const std::uint32_t a = Ip(10, 0, 0, 62);
    // Fills in four output ports whatever the count says, so that a reply with two ports proves
    // that the count, not the port types, limits the list.
    const auto reply = [](std::uint8_t bindIndex, std::uint8_t firstUniverse, std::uint8_t ports)
    {
        auto r = PollReply("gw", "Gateway", 0, Mac1);
        r[173] = ports;
        for (std::size_t k = 0; k < 4; ++k)
        {
            r[174 + k] = 0x80;
            r[190 + k] = static_cast<std::uint8_t>(firstUniverse + k);
        }
        r[211] = bindIndex;
        return r;
    };
    using Port = tsNetworkItem::RdmPort;
    // The root reply must come first, since it creates the item. Its ports are numbered from 1.
    tsNetworkItem* item = tsNetworkItemLookup::ProcessArtPollReply(&pool, a, reply(1, 0, 4));
    ASSERT_NE(nullptr, item);
    EXPECT_EQ((std::vector<Port>{{0x120, 1}, {0x121, 2}, {0x122, 3}, {0x123, 4}}),
              item->GetRdmPorts());
    // Index 3 arrives before index 2 on purpose: the list must come out ordered all the same. A
    // bind index stands for a block of four port numbers, so index 3 starts at (3 - 1) * 4 + 1 = 9
    // and index 2 at 5. As each of these replies names two ports, 7 and 8 are absent.
    EXPECT_EQ(item, tsNetworkItemLookup::ProcessArtPollReply(&pool, a, reply(3, 8, 2)));
    EXPECT_EQ(item, tsNetworkItemLookup::ProcessArtPollReply(&pool, a, reply(2, 4, 2)));
    EXPECT_EQ((std::vector<Port>{{0x120, 1},
                                 {0x121, 2},
                                 {0x122, 3},
                                 {0x123, 4},
                                 {0x124, 5},
                                 {0x125, 6},
                                 {0x128, 9},
                                 {0x129, 10}}),
              item->GetRdmPorts());
    EXPECT_EQ("Port 10", item->GetRdmPortLabel(0x129).utf8_string());
    EXPECT_EQ("Ethernet", item->GetRdmPortLabel(0x12F).utf8_string()) << "a port it names not";
    EXPECT_EQ(1u, item->GetSenders().size()) << "a bound reply is no sender of its own";
    // The bound reply of a node not known yet makes nothing.
    EXPECT_EQ(nullptr,
              tsNetworkItemLookup::ProcessArtPollReply(&pool, Ip(10, 0, 0, 63), reply(3, 8, 2)));
    EXPECT_EQ(1u, pool.GetCount());
}

TEST_F(NetworkItemFactoryTest, DiscoveryStopsAtTheItemLimit)
{
    // Twenty replies from twenty addresses, half foreign and half the maker's, must leave three
    // items. Were only one of the two kinds held to the limit, the pool would grow past it.
    tsNetworkItemLookup::SetPollReplyItemLimit(3);
    for (int i = 1; i <= 10; ++i)
    {
        tsNetworkItemLookup::ProcessArtPollReply(&pool, Ip(10, 0, 1, i),
                                                 PollReply("x", "Other", 7, Mac1));
        tsNetworkItemLookup::ProcessArtPollReply(&pool, Ip(10, 0, 2, i),
                                                 PollReply("y", "Tessra", 144, Mac2));
    }
    EXPECT_EQ(3u, pool.GetCount());
}

TEST_F(NetworkItemFactoryTest, NetworkItemsSectionLoadsWithStatusZero)
{
    // Written the way a show writes its devices.
    std::unique_ptr<tsVEKNode> amsel(tsNetworkItemFactory::CreateByClassName("tsVEKNodeAmsel"));
    amsel->SetName("Truss");
    amsel->SetIpAddressText("10.0.0.80");
    tsNetworkItem plain;
    plain.SetName("Desk");
    plain.SetItemType("Some Console");
    plain.SetIpAddressText("10.0.0.81");
    // The document takes over the section as its root and frees it, so the raw pointer needs no
    // delete. The items write themselves into it one after the other.
    wxXmlNode* section = new wxXmlNode(wxXML_ELEMENT_NODE, "NetworkItems");
    wxXmlDocument doc;
    doc.SetRoot(section);
    amsel->SaveToXml(section);
    plain.SaveToXml(section);
    // The section as read back from text.
    wxString text;
    wxStringOutputStream out(&text);
    ASSERT_TRUE(doc.Save(out));
    wxStringInputStream in(text);
    wxXmlDocument loaded;
    ASSERT_TRUE(loaded.Load(in));
    // Compared as a set, so the order of the saved elements doesn't matter.
    std::set<std::string> types;
    for (wxXmlNode* e = loaded.GetRoot()->GetChildren(); e != nullptr; e = e->GetNext())
    {
        types.insert(tsNetworkItemLookup::ReadItemType(e).utf8_string());
    }
    EXPECT_EQ((std::set<std::string>{"VEK Tessra nodeamsel", "Some Console"}), types);

    tsNetworkItemLookup::LoadNetworkItems(loaded.GetRoot(), pool, false);
    ASSERT_EQ(2u, pool.GetCount());
    tsVEKNode* node = nullptr;
    tsNetworkItem* other = nullptr;
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        // The pool's order isn't relied on. The cast to tsVEKNode has to be tried first, because a
        // maker's node is a tsNetworkItem too and would pass the second cast as well.
        if (auto* n = dynamic_cast<tsVEKNode*>(object))
        {
            node = n;
        }
        else
        {
            other = dynamic_cast<tsNetworkItem*>(object);
        }
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ("tsVEKNodeAmsel", node->GetModelClassName());
    EXPECT_EQ("Truss", node->GetName());
    EXPECT_EQ(Ip(10, 0, 0, 80), node->GetIpAddress());
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, node->GetStatus());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsVEKNode());
    EXPECT_EQ("Some Console", other->GetItemType());
    EXPECT_EQ(tsNetworkItemStatus::LoadedFromFile, other->GetStatus());

    // A partial load programs the matching device instead of adding another.
    tsNetworkItemLookup::LoadNetworkItems(loaded.GetRoot(), pool, true);
    EXPECT_EQ(3u, pool.GetCount()); // the console had no counterpart of the maker's
    EXPECT_EQ(tsVEKNode::Write, node->Session().GetOperation());
}
} // namespace

namespace
{
// A device that sends reply after reply under new names must leave one item with a bounded
// sender list and name, and say so once.
TEST_F(NetworkItemFactoryTest, NameStormsFromOneDeviceStayBounded)
{
    // One row per storm: how many replies to send, how to name the i-th, and how many senders and
    // warning lines may remain.
    struct Storm
    {
        const char* what;
        int replies;
        std::function<std::string(int)> shortName;
        const char* longName;
        int oem;
        std::size_t senders;
        long limitLines;
    };
    // Has to outlive the storms table, as the third row's lambda holds it by reference. The number
    // stands in front of the 30 letters so that the 40 names still differ once they are cut to the
    // width of the field.
    const std::string wide(30, 'W');
    const Storm storms[] = {
        {"5,000 distinct names", 5000, [](int i) { return "n" + std::to_string(i); }, "Other", 7,
         tsNetworkItem::MaxSenders, 1},
        {"one name 5,000 times", 5000, [](int) { return std::string("same"); }, "Other", 7, 1, 0},
        {"names wider than the field", 40,
         [&](int i) { return std::to_string(i) + wide; }, "Other", 7, tsNetworkItem::MaxSenders,
         1},
        // The maker's device is found by its ID and refreshes the sender of its address.
        {"a maker's device renamed 5,000 times", 5000,
         [](int i) { return "amsel" + std::to_string(i); }, "VEK Tessra ID: 5", 144, 1, 0},
    };
    // The text spells out the 16 while the rows use MaxSenders, so a change of the constant has to
    // be followed up here.
    const std::string limit = "Warning! More than 16 senders: further names are ignored.";
    for (const Storm& storm : storms)
    {
        SCOPED_TRACE(storm.what);
        // Every storm uses the same address and MAC, so without clearing pool and log it would
        // meet the item and the lines of the one before.
        pool.Clear(false, true);
        log.clear();
        for (int i = 0; i < storm.replies; ++i)
        {
            tsNetworkItemLookup::ProcessArtPollReply(
                &pool, Ip(10, 0, 9, 1),
                PollReply(storm.shortName(i), storm.longName, storm.oem, Mac1));
        }
        ASSERT_EQ(1u, pool.GetCount());
        auto* item = dynamic_cast<tsNetworkItem*>(pool.GetObjects().front());
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(storm.senders, item->GetSenders().size());
        for (const auto& sender : item->GetSenders())
        {
            EXPECT_LE(sender->name.length(), 17u); // the short name's field, less its NUL
        }
        // Each sender contributes at most 17 characters plus the three of the " | " separator.
        EXPECT_LE(item->GetName().length(), tsNetworkItem::MaxSenders * (17 + 3));
        // Counts the exact text over the whole log: the warning is due once per storm, not once
        // for every name refused.
        EXPECT_EQ(storm.limitLines,
                  std::count_if(log.begin(), log.end(),
                                [&](const auto& row) { return row.text == limit; }));
    }
}
} // namespace

} // namespace objects_network_item_factory_test
