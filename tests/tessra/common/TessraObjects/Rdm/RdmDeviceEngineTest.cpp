// A device's engine driven on its own: no pool, no port, no log installed. What it hands out
// (the updated event's client data, the log's object, the type record's filling device) is its
// device, never the engine.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbObject.h"
#include "RdmDeviceFixture.h"
#include "TessraObjects/Rdm/tsRdmDeviceEngine.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_device_engine_test
{

namespace
{
using namespace rdm_test;
constexpr tsRdmUid Uid{0x7F, 0xF0, 0x00, 0x00, 0x00, 0x0B};

class RdmDeviceEngine : public DeviceTest
{
protected:
    RdmDeviceEngine() : DeviceTest(Uid) {}
};
} // namespace

TEST_F(RdmDeviceEngine, WhatItHandsOutIsItsDevice)
{
    struct Case
    {
        const char* what;
        std::function<const void*(tsRdmDevice&)> run; ///< the pointer handed out
    };
    const Case cases[] = {
        {"the updated event's client data",
         [](tsRdmDevice& device) -> const void*
         {
             wxEvtHandler listener;
             const void* data = nullptr;
             listener.Bind(tsEVT_RDM_DEVICE_UPDATED,
                           [&](wxCommandEvent& event) { data = event.GetClientData(); });
             // A typed device: an untyped one stores no answer but DEVICE_INFO.
             device.Engine().HandleResponse(GetAck(Uid, 0x0060, DeviceInfo().Data()));
             device.AddReference(&listener);
             device.Engine().HandleResponse(GetAck(Uid, 0x0031, Ascii("Lamp")));
             listener.ProcessPendingEvents();
             device.RemoveReference(&listener);
             return data;
         }},
        {"the log's object",
         [](tsRdmDevice& device) -> const void*
         {
             const void* object = nullptr;
             tsNetworkItem::Services().log =
                 [&](const wxString&, const kbObjectWithProperties* from, bool) { object = from; };
             const Bytes big(232, 0x11);
             device.Engine().SendSetCommand(0x8001, big.data(), big.size());
             tsNetworkItem::Services().log = nullptr;
             return object;
         }},
        {"the type record's filling device",
         [](tsRdmDevice& device) -> const void*
         {
             device.Engine().HandleResponse(GetAck(Uid, 0x0060, DeviceInfo().Data()));
             return device.GetTypeRecord() != nullptr ? device.GetTypeRecord()->m_FillingDevice
                                                      : nullptr;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EXPECT_EQ(static_cast<const void*>(m_Device.get()), c.run(*m_Device));
    }
}

TEST_F(RdmDeviceEngine, AnswersWithoutAPoolMoveTheRefreshOnAndQueueItsRequests)
{
    // The first tick asks for DEVICE_INFO; its answer gives the device a type record it
    // fills, and the refresh asks for the software version and the supported parameters.
    m_Device->OnTick(50);
    ASSERT_EQ(2, m_Device->Engine().GetRefreshStage());
    m_Device->Engine().PopNextRequest();
    m_Device->Engine().HandleResponse(GetAck(Uid, 0x0060, DeviceInfo().Data()));
    m_Device->OnTick(50);
    EXPECT_EQ((std::vector<std::uint16_t>{0x00C0, 0x0050}), QueuedPids());
    EXPECT_EQ(4, m_Device->Engine().GetRefreshStage());
    EXPECT_TRUE(m_Device->Engine().FillsTypeRecord());
    EXPECT_EQ(tsRdmDevice::Online, m_Device->Engine().GetState());
}

} // namespace objects_rdm_device_engine_test
