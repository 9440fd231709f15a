#pragma once
// What every switch generation of the maker shares, over the node generation it speaks
// (tsVEKNodeV2 or tsVEKNodeV3): the password step of a write and the log of its ports' link
// changes. User-interface thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <wx/string.h>

#include "Object/kbUIntProperty.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Nodes/tsVEKNodeComparison.h"

class tsSwitchPimPortProperty;
template <class Port> class tsSwitchPortOwner;

/// Logs each port whose link state changed: its connection, or for a port of a trunk loop
/// (with its partner below partnerLimit) the loop failing or coming back. Only the first n
/// states count; a port the owner does not have is passed over.
void LogSwitchLinkChanges(const std::function<void(const wxString&)>& log,
                          const tsSwitchPortOwner<tsSwitchPimPortProperty>& ports, std::span<const std::uint8_t> states,
                          std::span<const std::uint8_t> previous, int n, int partnerLimit);

template <class Node> class tsVEKSwitchBase : public Node
{
protected:
    /// The name, lock and backlight of the settings as a write sends them.
    tsSwitchGlobals WrittenGlobals(int portCount) const
    {
        tsSwitchGlobals globals;
        globals.name = this->GetName().ToStdString(wxConvUTF8);
        globals.lock = this->m_Lock.GetValue() ? 2 : 1;
        globals.portCount = static_cast<std::uint8_t>(portCount);
        globals.backlight = static_cast<std::uint16_t>(this->m_Backlight.GetValue());
        return globals;
    }

    /// How a generation reads the globals of its settings reply (tsVeknetSwitchCodec).
    using GlobalsParser = tsVeknetSwitchError (*)(std::span<const std::uint8_t>, tsSwitchGlobals&);

    /// Reads the globals of a settings reply with the generation's parser and takes the name,
    /// control VLAN, firmware version, lock and backlight the device holds; with keepHidden a
    /// hidden control VLAN or backlight keeps its value and a hidden lock is off. The globals
    /// read, or none (nothing taken) when the parser refused the reply.
    std::optional<tsSwitchGlobals> TakeGlobals(std::span<const std::uint8_t> reply,
                                               GlobalsParser parse, kbUIntProperty& controlVlan,
                                               bool keepHidden)
    {
        tsSwitchGlobals globals;
        if (parse(reply, globals) != tsVeknetSwitchError::None)
        {
            return std::nullopt;
        }
        const auto taken = [keepHidden](const kbProperty& property)
        { return !keepHidden || !property.HasFlag(kbPROP_HIDDEN); };
        this->SetName(wxString::FromUTF8(globals.name).Left(Node::MaxNameLength));
        if (taken(controlVlan))
        {
            controlVlan.SetValue(globals.controlVlan);
        }
        this->m_SoftwareVersion.SetValue(wxString::FromUTF8(globals.version));
        this->m_Lock.SetValue(taken(this->m_Lock) && globals.lock == 2);
        if (taken(this->m_Backlight))
        {
            this->m_Backlight.SetValue(globals.backlight);
        }
        return globals;
    }

    /// The device's settings against the switch's: a name, lock or backlight that differs is
    /// queued for the write (false then); the control VLAN (unless hidden) and the firmware
    /// version are taken from the device. locked is the generation's reading of the lock
    /// byte; a device without a lock (0) hides the switch's, its flags then only the hidden
    /// flag when replaceLockFlags.
    bool CompareGlobals(const tsSwitchGlobals& globals, kbUIntProperty& controlVlan, bool locked,
                        bool replaceLockFlags)
    {
        bool equal = true;
        // What the device holds is noted for the question's list of differences.
        tsVEKNodeComparison& compare = this->m_Comparison;
        if (wxString::FromUTF8(globals.name) != this->GetName().Left(Node::MaxNameLength))
        {
            this->AddPropertyToUpdateList(this->m_NameProperty.GetName(), wxString());
            compare.NoteDeviceValue(this->m_NameProperty.GetName(), wxString::FromUTF8(globals.name));
            equal = false;
        }
        if (!controlVlan.HasFlag(kbPROP_HIDDEN) && controlVlan.GetValue() != globals.controlVlan)
        {
            controlVlan.SetValue(globals.controlVlan);
        }
        this->m_SoftwareVersion.SetValue(wxString::FromUTF8(globals.version));
        if (globals.lock == 0)
        {
            this->m_Lock.m_Flags =
                replaceLockFlags ? kbPROP_HIDDEN : this->m_Lock.m_Flags | kbPROP_HIDDEN;
        }
        else if (locked != this->m_Lock.GetValue())
        {
            this->AddPropertyToUpdateList(this->m_Lock.GetName(), wxString());
            compare.NoteDeviceValue(this->m_Lock.GetName(), tsVEKNodeComparison::LockText(locked));
            equal = false;
        }
        if (globals.backlight != this->m_Backlight.GetValue())
        {
            this->AddPropertyToUpdateList(this->m_Backlight.GetName(), wxString());
            compare.NoteDeviceValue(this->m_Backlight.GetName(),
                                    tsVEKNodeComparison::ChoiceText(this->m_Backlight,
                                                                    globals.backlight));
            equal = false;
        }
        return equal;
    }

    /// The answer to a write's password check. True when it passed: the write then starts
    /// from its first step. A refusal asks for the password again; other replies are not it.
    bool PasswordPassed(const tsSwitchReply& reply)
    {
        if (reply.code != tsVeknetCodes::CodePasswordCheck)
        {
            return false;
        }
        if (!this->m_Session.TakeCheckAnswer(reply.accepted))
        {
            return false;
        }
        this->m_Comparison.ClearDismissed();
        return true;
    }
};
