#pragma once
// One RDM device of the test's own with its engine, driven by answers handed to it: no pool,
// no port and no log installed, the device type list empty, the traces kept for the test.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "RdmResponder.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

namespace rdm_test
{
class DeviceTest : public ::testing::Test
{
protected:
    explicit DeviceTest(const tsRdmUid& uid) : m_Uid(uid) {}
    /// Again inside a test: a fresh device for the next case of a table.
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        tsNetworkItem::Services() = tsNetworkItemServices();
        gRdmLibDeviceList.Clear();
        SetDebugPrintSink([this](const wxString& text) { m_Debug << text; });
        m_Device = std::make_unique<tsRdmDevice>();
        m_Device->SetUid(m_Uid);
    }
    void TearDown() override
    {
        m_Device.reset();
        gRdmLibDeviceList.Clear();
        SetDebugPrintSink({});
        tsNetworkItem::Services() = m_SavedServices;
    }
    void Give(const Bytes& message) { m_Device->Engine().HandleResponse(message); }
    /// The parameter of each queued request, in queue order.
    std::vector<std::uint16_t> QueuedPids() const
    {
        std::vector<std::uint16_t> pids;
        for (const tsRdmRequest& r : m_Device->Engine().GetQueuedRequests())
        {
            pids.push_back(RdmU16(r, tsRdm::OffsetPid));
        }
        return pids;
    }

    const tsRdmUid m_Uid;
    /// Taken as the test is made, before any set-up empties them.
    const tsNetworkItemServices m_SavedServices = tsNetworkItem::Services();
    std::unique_ptr<tsRdmDevice> m_Device;
    wxString m_Debug;
};
} // namespace rdm_test
