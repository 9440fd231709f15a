/*
 * Compares two snapshots of link states port by port and passes a line of text to the caller's log
 * function for changes worth reporting.
 */
#include "TessraObjects/Switches/tsVEKSwitchBase.h"

#include <wx/string.h>

#include "TessraObjects/Switches/tsSwitchPimPortProperty.h"

void LogSwitchLinkChanges(const std::function<void(const wxString&)>& log,
                          const tsSwitchPortOwner<tsSwitchPimPortProperty>& ports, std::span<const std::uint8_t> states,
                          std::span<const std::uint8_t> previous, int n, int partnerLimit)
{
    // A port without an alias is named by its number counted from 1, so index 2 reads "Port 3".
    const auto nameOf = [&ports](int i)
    {
        const tsSwitchPimPortProperty* port = ports.GetSwitchPortProperty(i);
        const wxString alias = port != nullptr ? port->GetAlias() : wxString();
        return alias.empty() ? wxString::Format("Port %d", i + 1) : alias;
    };
    // Both snapshots must hold at least n entries, as they are indexed without a check.
    for (int i = 0; i < n; ++i)
    {
        const int state = states[static_cast<std::size_t>(i)];
        const tsSwitchPimPortProperty* port = ports.GetSwitchPortProperty(i);
        if (state == previous[static_cast<std::size_t>(i)] || port == nullptr)
        {
            continue;
        }
        const int partner = port->GetLoopPartner();
        if (port->GetMode() != tsSwitchPimPortProperty::TrunkLoop || partner < 0 ||
            partner >= partnerLimit)
        {
            static const char* const Texts[] = {" Disconnected", " Connected (10MBit)",
                                                " Connected (100MBit)", " Connected (1GB)"};
            if (state >= 0 && state <= 3)
            {
                log(nameOf(i) + Texts[state]);
            }
            continue;
        }
        const wxString pair = nameOf(i) + " & " + nameOf(partner);
        if (state == 0)
        {
            // One end going down is enough to report a failure, but a return needs the partner up
            // as well. The partner is compared with n first, because partnerLimit may exceed the
            // number of states.
            log("Loop Failed (" + pair + ")");
        }
        else if (partner < n && states[static_cast<std::size_t>(partner)] != 0)
        {
            log("Loop is Back (" + pair + ")");
        }
    }
}
