// Devices after the first take its recorded property texts and share its fixed choice lists;
// each must stay what a device built property by property is, and keep its own changes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <wx/propgrid/property.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Object/kbEnumProperty.h"
#include "Object/kbPropertyLayout.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/Rdm/RdmResponder.h"

namespace objects_rdm_device_layout_test
{
using namespace rdm_test;

namespace
{
// The first two bytes make the part before the dash and the last four the part after it, so this
// one reads 1234-00000007.
constexpr tsRdmUid LayoutUid{0x12, 0x34, 0, 0, 0, 7};

// The document owns the root node it is given, so nothing here deletes it. SaveToXml writes below
// that root, and two devices give the same string only if they write the same content in the same
// order.
wxString SavedText(tsRdmDevice& device)
{
    wxXmlDocument document;
    auto* section = new wxXmlNode(wxXML_ELEMENT_NODE, "Devices");
    document.SetRoot(section);
    device.SaveToXml(section);
    wxStringOutputStream out;
    document.Save(out);
    return out.GetString();
}

class RdmDeviceLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { gRdmLibDeviceList.Clear(); }
    void TearDown() override { gRdmLibDeviceList.Clear(); }
};
} // namespace

TEST_F(RdmDeviceLayoutTest, DevicesMadeFromTheRecordedLayoutEqualOneMadePropertyByProperty)
{
    // The layout record is static and may already be filled by an earlier test. Forgetting it
    // forces byHand to be built property by property, and that construction makes the new record.
    tsRdmDevice::GetPropertyLayout().Forget();
    tsRdmDevice byHand;
    // Without a record the next device would be built by hand as well, and comparing the two would
    // prove nothing.
    ASSERT_TRUE(tsRdmDevice::GetPropertyLayout().IsRecorded());
    tsRdmDevice laid;

    const kbPropertyList& expected = byHand.GetProperties();
    const kbPropertyList& got = laid.GetProperties();
    // The loop uses one index for both lists, so it must not start when the sizes differ.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        const kbProperty& a = *expected[i];
        const kbProperty& b = *got[i];
        SCOPED_TRACE(a.GetName().ToStdString());
        // References to the base class give the dynamic types here. The static_cast further down
        // relies on b having the same class as a.
        EXPECT_EQ(typeid(a), typeid(b));
        EXPECT_EQ(b.GetName(), a.GetName());
        EXPECT_EQ(b.GetLabel(), a.GetLabel());
        EXPECT_EQ(b.GetCategory(), a.GetCategory());
        EXPECT_EQ(b.GetXmlName(), a.GetXmlName());
        EXPECT_EQ(b.m_TlvId, a.m_TlvId);
        EXPECT_EQ(b.m_Flags, a.m_Flags);
        // Everything else matches the first device, but the owner must be the new one; a pointer
        // carried over from the recording device would fail here.
        EXPECT_EQ(b.GetOwner(), &laid);
        EXPECT_EQ(b.GetValueText(kbVALUE_TEXT_CLEAR), a.GetValueText(kbVALUE_TEXT_CLEAR));
        // Looking up by name must lead to this device's own property object, not merely to one
        // with equal texts.
        EXPECT_EQ(laid.FindProperty(a.GetName()), &b);
        if (const auto* choice = dynamic_cast<const kbEnumProperty*>(&a))
        {
            const wxPGChoices& want = choice->GetChoices();
            const wxPGChoices& have = static_cast<const kbEnumProperty&>(b).GetChoices();
            ASSERT_EQ(have.GetCount(), want.GetCount());
            for (unsigned c = 0; c < want.GetCount(); ++c)
            {
                EXPECT_EQ(have.GetLabel(c), want.GetLabel(c));
                EXPECT_EQ(have.GetValue(c), want.GetValue(c));
            }
        }
    }
    // Found and read alike, both save alike.
    for (tsRdmDevice* device : {&byHand, &laid})
    {
        // The answer below is made for LayoutUid, so the device takes that UID before it handles
        // it.
        device->SetUid(LayoutUid);
        device->Engine().HandleResponse(GetAck(LayoutUid, 0x0060, DeviceInfo().Data()));
    }
    EXPECT_EQ(laid.GetUidText(), "1234-00000007");
    EXPECT_EQ(laid.FindProperty("GenericDevice Model ID")->GetValueText(), "0102");
    EXPECT_EQ(SavedText(laid), SavedText(byHand));
}

TEST_F(RdmDeviceLayoutTest, AChangedChoiceListStaysTheDevicesOwn)
{
    // Grid cells need the toolkit's property grid module, alone as in a batch.
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    tsRdmDevice a;
    tsRdmDevice b;
    // Counted before the change, so that a's growth and b's standstill are both measured from the
    // same number.
    const unsigned modes = b.GetModeProperty().GetChoices().GetCount();
    a.GetModeProperty().GetChoices().Add("Mode 2", 2);
    EXPECT_EQ(a.GetModeProperty().GetChoices().GetCount(), modes + 1);
    EXPECT_EQ(b.GetModeProperty().GetChoices().GetCount(), modes);
    // This device is built after the change, so it also shows that the list later devices start
    // from was not altered.
    EXPECT_EQ(tsRdmDevice().GetModeProperty().GetChoices().GetCount(), modes);

    // A grid cell made from the Status of one leaves the others' list alone.
    kbProperty* status = a.FindProperty("GenericStatus");
    ASSERT_NE(status, nullptr);
    // With no grid passed in, no grid takes the cell over, and the test has to delete it itself.
    std::unique_ptr<wxPGProperty> cell(status->AddPropertyToPropertyGrid(nullptr));
    ASSERT_NE(cell, nullptr);
    const unsigned states = cell->GetChoices().GetCount();
    cell->AddChoice("From the cell", 77);
    // Made only after the extra choice went in, so a choice list shared through the property would
    // already count states + 1.
    std::unique_ptr<wxPGProperty> other(
        b.FindProperty("GenericStatus")->AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(other->GetChoices().GetCount(), states);
}

TEST_F(RdmDeviceLayoutTest, DevicesMadeAndDroppedByTheHundredKeepTheirOwnMemory)
{
    std::vector<std::unique_ptr<tsRdmDevice>> devices;
    for (std::uint8_t round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 150; ++i)
        {
            auto device = std::make_unique<tsRdmDevice>();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(device.get()) % alignof(tsRdmDevice), 0u);
            // The round and the two bytes of i keep the UIDs of all 300 devices apart: in round 1,
            // i = 149 gives 12 34 01 00 00 95.
            device->SetUid({0x12, 0x34, round, 0, static_cast<std::uint8_t>(i >> 8),
                            static_cast<std::uint8_t>(i)});
            devices.push_back(std::move(device));
        }
        // Every other one goes; the next round takes their memory.
        for (std::size_t i = 0; i < devices.size(); i += 2)
        {
            devices[i].reset();
        }
        // Dropping the emptied pointers closes the gaps, so the next round again removes every
        // other living device, old and new mixed.
        std::erase(devices, nullptr);
    }
    std::vector<std::uint64_t> seen;
    for (const auto& device : devices)
    {
        seen.push_back(device->GetUidNumber());
        // The text is compared with one formatted afresh from the UID, so a device whose memory
        // was written over by a neighbour would show a mismatch.
        EXPECT_EQ(device->GetUidText(), tsRdmDevice::FormatUid(device->GetUid()));
    }
    // Sorting brings equal numbers side by side, which is what adjacent_find needs to notice a
    // duplicate.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // Round 0 keeps 75 of 150. Round 1 starts from 75 + 150 = 225, drops the 113 even indexes and
    // leaves 112.
    EXPECT_EQ(devices.size(), 112u);
}
} // namespace objects_rdm_device_layout_test
