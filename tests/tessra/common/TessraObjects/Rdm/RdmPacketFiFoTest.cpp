// The per-port queue on its own: strikes, the black list, removal and the bound.
#include <gtest/gtest.h>

#include "Object/kbObject.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_packet_fi_fo_test
{

namespace
{
// The queue and three devices with neighbouring UIDs, linked to no port or pool. Debug output is
// collected in m_Debug, because the messages about the black list and a full queue are part of
// what is checked.
class RdmFiFo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        SetDebugPrintSink([this](const wxString& text) { m_Debug << text; });
        m_One.SetUid({0, 1, 0, 0, 0, 1});
        m_Two.SetUid({0, 1, 0, 0, 0, 2});
        m_Three.SetUid({0, 1, 0, 0, 0, 3});
    }
    // The sink installed in SetUp captures this, so it has to be replaced before the object goes;
    // later debug output would otherwise write into a destroyed string.
    void TearDown() override { SetDebugPrintSink({}); }
    void Strike(tsRdmDevice& device, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            m_FiFo.StrikeDevice(&device);
        }
    }
    tsRdmPacketFiFo m_FiFo;
    tsRdmDevice m_One;
    tsRdmDevice m_Two;
    tsRdmDevice m_Three;
    wxString m_Debug;
};
} // namespace

TEST_F(RdmFiFo, SixthStrikeBlackListsAndPopSkipsTheDevice)
{
    ASSERT_TRUE(m_FiFo.Push(&m_One));
    ASSERT_TRUE(m_FiFo.Push(&m_Two));
    ASSERT_TRUE(m_FiFo.Push(&m_Three));
    // Five strikes change nothing visible, neither the list nor the state. The sixth does both at
    // once.
    Strike(m_Two, 5);
    EXPECT_FALSE(m_FiFo.IsBlackListed(&m_Two));
    EXPECT_EQ(tsRdmDevice::Online, m_Two.Engine().GetState());
    Strike(m_Two, 1);
    EXPECT_TRUE(m_FiFo.IsBlackListed(&m_Two));
    EXPECT_EQ(tsRdmDevice::BadCommunication, m_Two.Engine().GetState());
    EXPECT_TRUE(m_Debug.Contains("BlackListed Item: 0001-00000002\n"));
    m_Two.OnTick(50);
    EXPECT_EQ(tsRdmDevice::BadCommunication, m_Two.GetStatusValue());

    EXPECT_FALSE(m_FiFo.Push(&m_Two));
    // The second device was queued before its last strike, so its entry is still there. Pop
    // discards it on the way, which gives one, three and then null.
    EXPECT_EQ(&m_One, m_FiFo.Pop());
    EXPECT_EQ(&m_Three, m_FiFo.Pop());
    EXPECT_EQ(nullptr, m_FiFo.Pop());
    EXPECT_FALSE(m_FiFo.Contains(&m_Two));

    // Answers keep Bad Communication; only the loss replaces it.
    m_Two.OnTick(1000);
    EXPECT_EQ(tsRdmDevice::BadCommunication, m_Two.Engine().GetState());
    m_Two.OnTick(40000);
    EXPECT_EQ(tsRdmDevice::Lost, m_Two.Engine().GetState());
}

TEST_F(RdmFiFo, RemovalForgetsStrikes)
{
    struct Case
    {
        const char* what;
        tsRdmDevice* removed;
        bool all;
        int strikesOfTwoAfter;
        int strikesOfThreeAfter;
    };
    // With the flag set, removing any device wipes the strikes of all: 6 and 2 become 0 and 0.
    // Without it, just the removed device is forgiven.
    const Case cases[] = {
        {"another device, all", &m_One, true, 0, 0},
        {"the device itself", &m_Two, false, 0, 2},
        {"another device, only its own", &m_One, false, 6, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Also drops what the Push at the end of the previous round left in the queue, so each
        // round starts from zero strikes.
        m_FiFo.Clear();
        Strike(m_Two, 6);
        Strike(m_Three, 2);
        Strike(m_One, 1);
        m_FiFo.Remove(c.removed, c.all);
        EXPECT_EQ(c.strikesOfTwoAfter, m_FiFo.GetStrikes(&m_Two));
        EXPECT_EQ(c.strikesOfThreeAfter, m_FiFo.GetStrikes(&m_Three));
        EXPECT_EQ(c.strikesOfTwoAfter < 6, m_FiFo.Push(&m_Two));
    }
    m_FiFo.Clear();
    EXPECT_EQ(0, m_FiFo.GetStrikes(&m_Three));
    EXPECT_EQ(0u, m_FiFo.GetCount());
}

TEST_F(RdmFiFo, FullQueueRefuses)
{
    // The queue stores plain wxObject pointers, so objects that are not devices can fill it.
    // PopDevice must then return null and not pass one off as a device.
    std::vector<wxObject> others(tsRdmPacketFiFo::Capacity);
    for (wxObject& o : others)
    {
        ASSERT_TRUE(m_FiFo.Push(&o));
    }
    m_Debug.clear();
    EXPECT_FALSE(m_FiFo.Push(&m_One));
    EXPECT_TRUE(m_Debug.Contains("FiFo is Full!"));
    EXPECT_EQ(nullptr, m_FiFo.PopDevice()) << "no device among them";
}

} // namespace objects_rdm_packet_fi_fo_test
