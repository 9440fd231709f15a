/*
 * Drives an 8-port switch whose settings travel in one packet, followed by four merge outputs that
 * the base class walks. A read fills the port properties from the reply and a verify compares them
 * with it, while a write sends the packet built from them. Separately, it sends cable tests and
 * matches each answer to the request the session kept. Status reports are compared with the last
 * stored link bytes and loop words, changes are logged, and the stored link bytes colour the port
 * squares in the drawing.
 */
#include "TessraObjects/Switches/tsVEKSwitchDov.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/intl.h>

#include "Devices/tsSoftpatchTables.h"
#include "Dialog/kbMessageSink.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "Protocol/tsVeknetCodes.h"
#include "Theme/tsDrawingResources.h"
#include "platform/Cp1252.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchDov, tsVEKNodeV2);

namespace
{
using namespace tsVeknetCodes;
constexpr std::size_t DovNameAt = 8;
constexpr std::size_t DovNameBytes = 16;
constexpr std::size_t DovReplyEnd = 410;
// The report fields adjoin: eight link bytes from 44 end at 52, and four 16-bit loop words from 52
// end at 60, which is DovReportEnd.
constexpr std::size_t DovLinksAt = 44;
constexpr std::size_t DovLoopsAt = 52;
constexpr std::size_t DovReportEnd = 60;

// Gives an empty string when the data ends before the field, and clips a field that is cut short:
// 20 bytes read at offset 8 with width 16 yield 12 bytes.
wxString DovTextAt(std::span<const std::uint8_t> p, std::size_t offset, std::size_t width)
{
    if (p.size() <= offset)
    {
        return wxString();
    }
    const auto field = p.subspan(offset, std::min(width, p.size() - offset));
    return wxString::FromUTF8(platform::FixedFieldToUtf8(std::string(field.begin(), field.end())));
}

// Does no bounds check, so the caller must know that at + 1 lies inside the data. The bytes 0x34
// 0x12 give 0x1234.
std::uint16_t DovU16LE(std::span<const std::uint8_t> p, std::size_t at)
{
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}
} // namespace

tsVEKSwitchDov::tsVEKSwitchDov()
{
    SetItemType("VEK Tessra switchmarl Dov");
    SetOemCode(8);
    m_NodeGeneration.SetValue(2);
    // Softpatch generation 2, a read that takes port replies of any code, and a verify that passes
    // false for skipRate.
    m_WalkShape = {2, false, false};
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    m_IpAddressProperty.m_Flags = 0x240;
    m_Lock.m_Flags = kbPROP_HIDDEN;
    m_Backlight.m_Flags = kbPROP_HIDDEN;
    m_NodePorts.SetPresetMask(0);
    m_Model.SetFamily(tsVEKNodeFamily::SwitchDov);
    m_Model.Scheme().summary = [this](wxArrayString& lines) { GetSettingsSummary(lines); };
    m_Model.SetPortStatusReport(true);
    // The two prefixes match the property names given below, "Port 1" to "Port 8" and "Merge 1" to
    // "Merge 4", so new names have to keep them.
    m_UpdateQueue.AddGlobalPrefix("Merge");
    m_UpdateQueue.AddGlobalPrefix("Port");
    for (int i = 0; i < SwitchPorts; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        port.Init(this, wxString::Format("Port %d", i + 1), wxString(), kbPROP_TELL_OWNER);
        AddProperty(&port);
    }
    m_MergeCategory.Init(this, "Merge");
    AddProperty(&m_MergeCategory);
    for (int i = 0; i < MergeOutputs; ++i)
    {
        auto& merge = m_Merge[static_cast<std::size_t>(i)];
        merge.Init(this, wxString::Format("Merge %d", i + 1), wxString(), 2, kbPROP_TELL_OWNER,
                   true, 0);
        merge.Rdm().SetMode(-1);
        AddProperty(&merge);
    }
}

// ---- settings ------------------------------------------------------------------------------

std::vector<std::uint8_t> tsVEKSwitchDov::BuildSettingsPacket() const
{
    // The packet starts zeroed, so whatever is not written below goes out as 0, including the rest
    // of a name shorter than its field.
    std::vector<std::uint8_t> packet(SettingsSize, 0);
    tsVeknetCodec::WriteHeader(packet, CodeSwitchSettings);
    const std::string name = platform::Utf8ToCp1252(GetName().ToStdString(wxConvUTF8));
    // The limit counts bytes after the conversion to the single-byte code page, so cutting at 16
    // cannot split a character. A name that fills the field has no terminating zero.
    std::copy_n(name.begin(), std::min(name.size(), DovNameBytes),
                packet.begin() + static_cast<std::ptrdiff_t>(DovNameAt));
    for (int i = 0; i < SwitchPorts; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].WriteConfigEntry(packet, i);
    }
    return packet;
}

void tsVEKSwitchDov::ParseGlobalSettings(std::span<const std::uint8_t> reply)
{
    SetName(DovTextAt(reply, DovNameAt, DovNameBytes).Left(MaxNameLength));
    for (int i = 0; i < SwitchPorts; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].ReadConfigEntry(reply, i);
    }
}

// Changes nothing itself and stops at the first mismatch; TakeSwitchSettings turns the result into
// m_Modified.
bool tsVEKSwitchDov::VerifyGlobalSettings(std::span<const std::uint8_t> reply) const
{
    if (DovTextAt(reply, DovNameAt, DovNameBytes) != GetName().Left(MaxNameLength))
    {
        return false;
    }
    for (int i = 0; i < SwitchPorts; ++i)
    {
        if (!m_SwitchPorts[static_cast<std::size_t>(i)].VerifyConfigEntry(reply, i))
        {
            return false;
        }
    }
    return true;
}

bool tsVEKSwitchDov::ShouldResend() const
{
    return !m_Session.AwaitsFirstPort();
}

bool tsVEKSwitchDov::IsSwitchSettingsReply(const tsVeknetReply& reply) const
{
    return reply.bytes.size() >= DovReplyEnd; // long enough for the port entries and the table
}

void tsVEKSwitchDov::TakeSwitchSettings(std::span<const std::uint8_t> reply, bool verify)
{
    if (!verify)
    {
        ParseGlobalSettings(reply);
        return;
    }
    // The merge walk reads m_Modified straight after this call to learn whether the settings
    // matched, so a verify has to set it both ways.
    m_Modified = VerifyGlobalSettings(reply) ? 0 : 1;
}

void tsVEKSwitchDov::StartReadConfig()
{
    RequestSwitchConfig(Read);
}

void tsVEKSwitchDov::StartVerifyConfig()
{
    RequestSwitchConfig(Verify);
}

// The queueAll argument is ignored because a write here sends the whole settings packet and then
// the merge outputs in turn. A call during a running password check returns before it can change
// the current operation.
void tsVEKSwitchDov::StartWriteConfig(bool)
{
    if (m_Session.IsPasswordCheckBusy())
    {
        return;
    }
    m_Session.SetOperation(Write);
    m_Comparison.ClearDismissed();
    m_Session.CheckPassword(std::string());
}

// ---- cable test ----------------------------------------------------------------------------

void tsVEKSwitchDov::StartCableTest(int portIndex)
{
    // The index is narrowed to one byte for the packet, where -1 would become 255, so it is
    // checked first.
    if (portIndex < 0 || portIndex >= SwitchPorts)
    {
        return;
    }
    std::array<std::uint8_t, CableTestSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeCableTest);
    tsVeknetSwitchCodec::WritePort(request, static_cast<std::uint8_t>(portIndex));
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKSwitchDov::HandleIdleReply(const tsVeknetReply& reply)
{
    if (reply.code == CodeCableTest)
    {
        HandleCableTestReply(reply.bytes);
        return;
    }
    tsVEKNodeV2::HandleIdleReply(reply);
}

// In each reading, the bits under 0x6000 give the kind of fault and the low byte the distance. The
// mask 0x60FF keeps just these, and the value 0x00FF under it means a good pair.
wxString tsVEKSwitchDov::CableTestText(int portIndex, std::uint16_t tx, std::uint16_t rx)
{
    const int p = portIndex + 1;
    // Has to come before the pair decoding: 0x2700 has the short-circuit bits and a low byte of 0,
    // so it would otherwise read as a short circuit at 0.0 m.
    if (tx == 0x2700 && rx == 0x2700)
    {
        return wxString::Format(_("Cannot Test Fiber Optic Port %d"), p);
    }
    if ((tx & 0x60FF) == 0x00FF && (rx & 0x60FF) == 0x00FF)
    {
        return wxString::Format(_("UTP Cable on port %d is OK"), p);
    }
    wxString text = wxString::Format(_("UTP cable has a problem on port %d"), p);
    const auto pair = [&text](const wxString& heading, std::uint16_t x)
    {
        // A good pair adds no line, so a cable with one bad pair names that pair alone.
        if ((x & 0x60FF) == 0x00FF)
        {
            return;
        }
        // A reading below the first step would be a negative distance: it is shown as 0.0 m.
        const float metres = std::max(0.0f, static_cast<float>(x & 0xFF) * 0.7861f - 18.862f);
        const wxString distance = wxString::FromCDouble(static_cast<double>(metres), 1);
        wxString line;
        switch (x & 0x6000)
        {
        case 0x0000:
            line = _("Impedance mismatch at %1.1fm");
            break;
        case 0x2000:
            line = _("Short circuit at %1.1fm");
            break;
        case 0x4000:
            line = _("Open cable at %1.1fm");
            break;
        default:
            line = _("Unable to Test");
            break;
        }
        // The %1.1f in the translated text is a plain placeholder replaced as text, so
        // translations must keep it exactly. "Unable to Test" has none and stays unchanged.
        line.Replace("%1.1f", distance);
        text += heading + line;
    };
    pair("\n  TX Pair: ", tx);
    pair("\n  RX Pair: ", rx);
    return text;
}

void tsVEKSwitchDov::HandleCableTestReply(std::span<const std::uint8_t> reply)
{
    // Only the answer to this station's own test is shown.
    const auto kept = m_Session.KeptRequest();
    tsSwitchCableTest test;
    if (tsVeknetSwitchCodec::ParseCableTest(reply, test) != tsVeknetSwitchError::None ||
        kept.size() < CableTestSize)
    {
        return;
    }
    const tsSwitchReply asked = tsVeknetSwitchCodec::Reply(kept);
    // The answer must name the port that was asked for, and that port must exist on this switch.
    if (asked.code != CodeCableTest || asked.port != test.port || test.port >= SwitchPorts)
    {
        return;
    }
    // The kept request is dropped before the message is shown, so that the same answer cannot
    // match it a second time.
    m_Session.DropKept();
    kbShowMessage(CableTestText(test.port, test.tx, test.rx), _("Test Result"), wxOK | wxCENTRE);
}

// ---- link and loop report ------------------------------------------------------------------

void tsVEKSwitchDov::HandleSwitchPortStatus(std::span<const std::uint8_t> report)
{
    if (m_Status != tsNetworkItemStatus::Online || report.size() < DovReportEnd)
    {
        return;
    }
    std::array<std::uint8_t, SwitchPorts> links{};
    std::copy_n(report.begin() + static_cast<std::ptrdiff_t>(DovLinksAt), SwitchPorts,
                links.begin());
    std::array<std::uint16_t, Loops> loops{};
    for (int i = 0; i < Loops; ++i)
    {
        loops[static_cast<std::size_t>(i)] =
            DovU16LE(report, DovLoopsAt + 2 * static_cast<std::size_t>(i));
    }
    // The first report is only the starting point. Compared with the initial zeros, it would log a
    // connection for every port already in use.
    if (m_FirstReport)
    {
        m_LinkBytes = links;
        m_LoopWords = loops;
        m_FirstReport = false;
        return;
    }
    if (loops != m_LoopWords)
    {
        // Ports in loop mode, in port order, are paired two by two: with ports 2, 5, 6 and 8 in
        // that mode, loop 0 is 2 and 5, loop 1 is 6 and 8.
        std::vector<int> loopPorts;
        for (int i = 0; i < SwitchPorts; ++i)
        {
            if (m_SwitchPorts[static_cast<std::size_t>(i)].GetMode() == tsSwitchPortProperty::Loop)
            {
                loopPorts.push_back(i);
            }
        }
        for (int i = 0; i < Loops; ++i)
        {
            const std::uint16_t word = loops[static_cast<std::size_t>(i)];
            if (word == m_LoopWords[static_cast<std::size_t>(i)])
            {
                continue;
            }
            // Stored before the pair is looked up, so a change that has no pair to name is not
            // taken up again with the next report.
            m_LoopWords[static_cast<std::size_t>(i)] = word;
            // A loop whose ports are not both in loop mode has no pair to name.
            if (static_cast<int>(loopPorts.size()) < 2 * i + 2)
            {
                continue;
            }
            const int a = loopPorts[static_cast<std::size_t>(2 * i)] + 1;
            const int b = loopPorts[static_cast<std::size_t>(2 * i + 1)] + 1;
            // Bit 0x10 outranks the failure bits. Without it, 0x01 and 0x02 stand for the first
            // and second port of the pair, and 0x03 logs both.
            if ((word & 0x10) != 0)
            {
                Log(wxString::Format("Loop is Back (Port %d & %d)", a, b), false);
                continue;
            }
            if ((word & 0x01) != 0)
            {
                Log(wxString::Format("Loop Failed (Port %d)", a), false);
            }
            if ((word & 0x02) != 0)
            {
                Log(wxString::Format("Loop Failed (Port %d)", b), false);
            }
        }
        // Link changes that arrive together with a loop change are stored without log lines of
        // their own.
        m_LinkBytes = links;
        return;
    }
    for (int i = 0; i < SwitchPorts; ++i)
    {
        const std::uint8_t now = links[static_cast<std::size_t>(i)];
        if (now != m_LinkBytes[static_cast<std::size_t>(i)])
        {
            Log(wxString::Format("Port %d", i + 1) +
                    (now != 0 ? " is connected" : " is disconnected"),
                false);
        }
    }
    m_LinkBytes = links;
}

// ---- summary, roles, drawing ---------------------------------------------------------------

void tsVEKSwitchDov::DrawObjectDetails(wxGraphicsContext* gc, float, bool)
{
    if (gc == nullptr)
    {
        return;
    }
    // The node's own colour remains for any status not named below.
    wxColour status = m_ColourProperty.GetValue();
    if (m_Status == tsNetworkItemStatus::Lost)
    {
        status = wxColour(177, 0, 0);
    }
    else if (m_Status == tsNetworkItemStatus::Online)
    {
        status = wxColour(55, 177, 0);
    }
    else if (m_Status == tsNetworkItemStatus::MultipleSenders)
    {
        status = wxColour(207, 200, 0);
    }
    gc->SetPen(wxPen(GetTextColour(), 1));
    gc->SetBrush(wxBrush(status));
    gc->DrawEllipse(12.0, 7.0, 20.0, 20.0);
    double x = 14.0;
    // The squares start at x = 14 and step by 20, so the eighth is at 154. Until a first report is
    // stored the link bytes are 0 and the squares are red.
    for (std::uint8_t link : m_LinkBytes)
    {
        gc->SetBrush(wxBrush(link != 0 ? wxColour(55, 177, 0) : wxColour(177, 0, 0)));
        gc->DrawRoundedRectangle(x, 124.0, 12.0, 12.0, 2.0);
        x += 20.0;
    }
    DrawCaption(gc, GetName());
}
