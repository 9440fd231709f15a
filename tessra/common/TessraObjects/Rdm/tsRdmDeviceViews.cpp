// How an RDM device shows itself: tree and list items with their status dot, its context
// menu and the commands behind it, its report row, the control panel's text summaries, and
// identify following the selection while highlighting is on.
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Base/tsTreeItemData.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "TessraObjects/Rdm/tsRdmTables.h"
#include "Theme/tsDrawingResources.h"

namespace
{
constexpr int kMenuDiscovery = 6100;
constexpr int kMenuRefresh = 6101;
constexpr int kMenuClearDiscovery = 6102;
constexpr int kMenuClearRdmPortsDiscovery = 6103;
constexpr int kMenuAdditionalDiscovery = 6104;
constexpr int kMenuRemoveLost = 6105;
constexpr int kMenuStatusMessages = 6106;
constexpr int kMenuExportQr = 6107;

// A null pool or a filter without a match gives an empty list, so callers loop without a check of
// their own. The list is separate from the pool, which lets a caller remove objects while walking
// it.
kbObjectWithPropertiesPool RdmObjects(kbPool* pool, const char* filter, bool selectedOnly)
{
    kbObjectWithPropertiesPool objects;
    if (pool != nullptr)
    {
        if (selectedOnly)
        {
            pool->GetSelectedObjects(&objects, filter);
        }
        else
        {
            pool->GetFilteredObjects(&objects, filter);
        }
    }
    return objects;
}

// "Name: -" padded while the value is unread, else "Name: %d"; the line feed on the first.
wxString CounterLine(const wxString& unread, const wxString& format, std::int32_t value)
{
    // -1 alone marks an unread value, so a true zero still prints as 0.
    return value == -1 ? unread : wxString::Format(format, static_cast<int>(value));
}
} // namespace

// GetTreeImage counts on this order: with icons empty at the start, position 0 holds colour 3,
// position 1 colour 2, position 2 colour 1 and position 3 colour 0. An Online device returns 1 and
// so shows colour 2. A change here needs the same change there.
void AddRdmStatusIcons(std::vector<wxBitmapBundle>& icons)
{
    for (const unsigned colour : {3u, 2u, 1u, 0u})
    {
        AddStatusDotIcon(GetStatusColour(colour), icons);
    }
}

// Returns a position in the list that AddRdmStatusIcons fills. The state counts only when flag is
// 0: AddTreeItem passes 0 and FillListItem its column number, so column 2, for example, gets image
// 0, as does a state not named below.
int tsRdmDevice::GetTreeImage(int flag)
{
    if (flag != 0)
    {
        return 0;
    }
    switch (m_Engine.GetState())
    {
    case Online:
        return 1;
    case Error:
        return 2;
    case Lost:
    case BadCommunication:
        return 3;
    default:
        return 0;
    }
}

wxTreeItemId tsRdmDevice::AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                      const wxTreeItemId& existing)
{
    const int image = GetTreeImage(0);
    if (existing.IsOk())
    {
        tree->SetItemText(existing, GetUidText());
        tree->SetItemImage(existing, image, wxTreeItemIcon_Normal);
        // The control keeps one image for normal and one for selected items; without this call a
        // selected device would go on showing its old dot.
        tree->SetItemImage(existing, image, wxTreeItemIcon_Selected);
        return existing;
    }
    // The tree takes ownership of the item data and deletes it with the item, so nothing here
    // frees it.
    return tree->AppendItem(parent, GetUidText(), image, image, new tsTreeItemData(0, this));
}

void tsRdmDevice::FillListItem(const wxString& columnName, wxListItem& item)
{
    wxString text = GetValueString(columnName);
    // Address 0 lies outside the DMX range of 1 to 512. The substitution is made for the list item
    // only; GetHtmlRow prints the property's own text.
    if (columnName == "InfoAddress" && m_Address.GetValue() == 0)
    {
        text = _("N/A");
    }
    item.SetText(text);
    // SetMask replaces the whole mask, so the bits the caller had set are read first and the image
    // bit is added by hand below; otherwise the last call would drop them.
    long mask = item.GetMask() | wxLIST_MASK_TEXT;
    if (columnName == "GenericUID")
    {
        item.SetImage(GetTreeImage(item.GetColumn()));
        mask |= wxLIST_MASK_IMAGE;
    }
    item.SetMask(mask);
}

void tsRdmDevice::SetSelected(bool select, bool notify, bool third)
{
    // Compared before the base class call, which changes the selection: afterwards the two would
    // agree and no identify would go out. Selecting a device that is already selected sends
    // nothing.
    if (tsFixture::IsHighlightOn() && select != IsSelected())
    {
        m_Engine.SetIdentify(select ? 1 : 0, 0);
    }
    kbObjectWithPropertiesDV::SetSelected(select, notify, third);
}

void tsRdmDevice::AddMenuItems(wxMenu* menu)
{
    if (menu == nullptr)
    {
        return;
    }
    menu->Append(kMenuAdditionalDiscovery, _("Additional Discovery"),
                 _("Do an Additional Discovery Routine"));
    menu->Append(kMenuRefresh, _("Refresh Properties"),
                 _("Refresh the properties of the RDM Device(s)"));
    menu->Append(kMenuRemoveLost, _("Remove Lost"), _("Remove Lost RDM Devices"));
    menu->Append(kMenuStatusMessages, _("Get All Status Messages"),
                 _("Get the Status Messages of all RDM Devices"));
    menu->Append(kMenuExportQr, _("Export QR Code(s)"),
                 _("Export the QR-Code for the selected RDM Devices"));
}

// Every command is handed the holding pool rather than this device, so the function called chooses
// the devices: RefreshDevices prefers the selected ones, RequestAllStatusMessages takes them all.
void tsRdmDevice::OnMenuCommand(wxCommandEvent& event, void*)
{
    switch (event.GetId())
    {
    case kMenuDiscovery:
        StartRdmDiscoveryForUser(GetHoldingPool(), true, false, false);
        break;
    case kMenuRefresh:
        RefreshDevices(GetHoldingPool());
        break;
    case kMenuClearDiscovery:
        StartRdmDiscoveryForUser(GetHoldingPool(), true, true, false);
        break;
    case kMenuClearRdmPortsDiscovery:
        StartRdmDiscoveryForUser(GetHoldingPool(), true, true, true);
        break;
    case kMenuAdditionalDiscovery:
        StartRdmDiscoveryForUser(GetHoldingPool(), false, false, false);
        break;
    case kMenuRemoveLost:
        RemoveAllLostRdmDevices(GetHoldingPool());
        break;
    case kMenuStatusMessages:
        RequestAllStatusMessages(GetHoldingPool());
        break;
    case kMenuExportQr:
        ExportQrCodes(GetHoldingPool());
        break;
    default:
        break;
    }
}

wxArrayString tsRdmDevice::GetColumnNames()
{
    wxArrayString names;
    names.Add("GenericDescription");
    names.Add("GenericUID");
    return names;
}

// Ten headings, in the order of the cells in GetHtmlRow; a column added or moved here must be
// changed there too. The table and paragraph stay open until GetHtmlFooter closes them.
wxString tsRdmDevice::GetHtmlHeader()
{
    // The report's own markup, kept as every report of this program writes it.
    return "<b>RDM Devices</b>\n"
           "<p lign=\"center\">\n"
           "<table width=\"100%\">\n"
           "<tr><td><b>UID</b></td><td><b>Manufacturer<b></td><td><b>Type<b></td><td><b>Label<b>"
           "</td><td><b>Version<b></td><td><b>Node<b></td><td><b>Port</b></td><td><b>Address<b>"
           "</td><td><b>Mode<b></td><td><b>Fixture ID<b></td></tr>\n";
}

wxString tsRdmDevice::GetHtmlRow()
{
    const kbProperty* cells[] = {&m_UidText,  &m_Manufacturer, &m_Type,    &m_Label,
                                 &m_Version,  &m_NodeName,     &m_PortLabel, &m_Address,
                                 &m_Mode,     &m_FixtureId};
    wxString row = "<tr><td>";
    bool first = true;
    for (const kbProperty* cell : cells)
    {
        if (!first)
        {
            // The row starts with its first cell open and ends by closing the last, so this
            // close-and-open pair belongs between cells only: nine times for ten cells.
            row += "</td><td>";
        }
        first = false;
        row += kbHtmlEscape(cell->GetDisplayText());
    }
    return row + "</td></tr>\n";
}

wxString tsRdmDevice::GetHtmlFooter()
{
    return "</table></p>\n\n<hr/>\n";
}

void tsRdmDevice::RefreshDevices(kbPool* pool)
{
    kbObjectWithPropertiesPool devices = RdmObjects(pool, "GenericDescription==RDM Device", true);
    if (devices.empty())
    {
        devices = RdmObjects(pool, "GenericDescription==RDM Device", false);
    }
    bool firstOnline = true;
    for (kbObjectWithProperties* object : devices)
    {
        auto* device = dynamic_cast<tsRdmDevice*>(object);
        if (device == nullptr)
        {
            continue;
        }
        // This and the reset below reach devices that are not Online as well; the check after them
        // holds back only the refresh request.
        device->m_SensorsProperty.Clear();
        {
            std::lock_guard lock(device->m_Engine.m_Lock);
            device->m_Engine.m_RequestState = 0;
            device->m_Engine.WantTicks();
        }
        if (device->m_TypeRecord == nullptr || device->Engine().GetState() != Online)
        {
            continue;
        }
        if (firstOnline)
        {
            // Type-level parameters are read again, once per run.
            firstOnline = false;
            tsRdmLibDevice* type = device->m_TypeRecord;
            // The filling device may be another one than this. Its flag has to go before the
            // pointer does, or it would still count itself as the filler while the record names
            // none.
            if (type->m_FillingDevice != nullptr)
            {
                type->m_FillingDevice->m_Engine.m_FillsTypeRecord = false;
            }
            type->m_FillingDevice = nullptr;
            type->m_SupportedRead = 0;
        }
        device->Engine().RequestRefresh();
    }
}

// Returns how many network items were asked, not how many devices were found, since the answers
// come later. With clear set, the old devices are removed before the first item is asked, so no
// new find can go with them.
int StartRdmDiscovery(kbPool* pool, bool full, bool clear, bool onlyRdmPorts)
{
    if (pool == nullptr)
    {
        return 0;
    }
    if (clear)
    {
        const kbObjectWithPropertiesPool devices =
            RdmObjects(pool, "GenericDescription==RDM Device", false);
        pool->BeginUpdate();
        for (kbObjectWithProperties* object : devices)
        {
            if (auto* device = dynamic_cast<tsRdmDevice*>(object))
            {
                // Waiting requests are dropped while the device still exists; after Remove the
                // pointer must not be used.
                device->Engine().ClearRequests();
            }
            // The device leaves its port and node as it is deleted.
            pool->Remove(object, false, true, true);
        }
        pool->EndUpdate();
    }
    const kbObjectWithPropertiesPool items =
        RdmObjects(pool, "GenericDescription==Network Item", false);
    int asked = 0;
    for (kbObjectWithProperties* object : items)
    {
        if (clear)
        {
            gRdmLibDeviceList.Clear();
        }
        // These items get both flags. The other branch sends the same request whatever full and
        // onlyRdmPorts say, and only while gRdmEnabled is set. Items that take neither branch are
        // not counted: two tsVEKNode objects and three other items with gRdmEnabled off return 2.
        if (auto* node = dynamic_cast<tsVEKNode*>(object))
        {
            node->Rdm().StartDiscovery(full, onlyRdmPorts);
            ++asked;
        }
        else if (auto* item = dynamic_cast<tsNetworkItem*>(object);
                 item != nullptr && gRdmEnabled && !item->IsVEKNode())
        {
            // Other makers' nodes keep their own table: it is asked for again.
            item->SendArtTodRequest();
            ++asked;
        }
    }
    return asked;
}

void StartRdmDiscoveryForUser(kbPool* pool, bool full, bool clear, bool onlyRdmPorts)
{
    const int asked = StartRdmDiscovery(pool, full, clear, onlyRdmPorts);
    // The answers take a while: the log says at once what was asked.
    if (tsNetworkItem::Services().log)
    {
        tsNetworkItem::Services().log(
            wxString::Format(full ? _("RDM Discovery started on %d network item(s)")
                                  : _("RDM Additional Discovery started on %d network item(s)"),
                             asked),
            nullptr, false);
    }
}

void RemoveAllLostRdmDevices(kbPool* pool)
{
    if (pool == nullptr)
    {
        return;
    }
    // Each network item first drops its own lost devices. The second loop fetches its list only
    // after this one has ended, so it does not meet devices that have already left the pool.
    for (kbObjectWithProperties* object :
         RdmObjects(pool, "GenericDescription==Network Item", false))
    {
        if (auto* item = dynamic_cast<tsNetworkItem*>(object))
        {
            item->RemoveLostRdmDevices();
        }
    }
    for (kbObjectWithProperties* object : RdmObjects(pool, "GenericDescription==RDM Device", false))
    {
        auto* device = dynamic_cast<tsRdmDevice*>(object);
        // The countdown decides, whichever network item the device belonged to: one with 3 left
        // stays, one at 0 goes.
        if (device != nullptr && device->Engine().GetLostCountdown() <= 0)
        {
            pool->Remove(device, true, true, true);
        }
    }
}

void RequestAllStatusMessages(kbPool* pool)
{
    for (kbObjectWithProperties* object : RdmObjects(pool, "GenericDescription==RDM Device", false))
    {
        if (auto* device = dynamic_cast<tsRdmDevice*>(object))
        {
            device->Engine().RequestStatusMessages();
        }
    }
}

// Text summaries of the control panel. A device that has not answered DEVICE_INFO has no
// type record and nothing to summarise.

wxString tsRdmDevice::GetUsageText() const
{
    if (m_TypeRecord == nullptr)
    {
        return "-";
    }
    wxString text;
    // A counter has three outcomes: no line when the type lacks the PID, a dash while the value is
    // unread, else the number. A type that supports neither PID gives an empty text, not the "-"
    // of a missing record.
    if (m_TypeRecord->IsSupported(0x0400))
    {
        text += CounterLine(_("Device Hours: -         \n"), _("Device Hours: %d\n"),
                            m_DeviceHours);
    }
    if (m_TypeRecord->IsSupported(0x0405))
    {
        text += CounterLine(_("Device Power Cycles: -         "), _("Device Power Cycles: %d"),
                            m_DevicePowerCycles);
    }
    return text;
}

wxString tsRdmDevice::GetLampText() const
{
    if (m_TypeRecord == nullptr)
    {
        return "-";
    }
    wxString text;
    // Support is read from the shared type record, the counter values from this device.
    if (m_TypeRecord->IsSupported(0x0401))
    {
        text += CounterLine(_("Lamp Hours: -         \n"), _("Lamp Hours: %d\n"), m_LampHours);
    }
    if (m_TypeRecord->IsSupported(0x0402))
    {
        text += CounterLine(_("Lamp Strikes: -         "), _("Lamp Strikes: %d"), m_LampStrikes);
    }
    return text;
}

wxString tsRdmDevice::GetSensorText() const
{
    // No type record is needed here: names and readings come from m_SensorsProperty, and the
    // heading appears even when it holds no values.
    wxString text = _("Last Update: ") + m_SensorsProperty.GetReadingTime() + "\n\n";
    for (std::size_t i = 0; i < m_SensorsProperty.GetValueCount(); ++i)
    {
        if (i > 0)
        {
            text += "\n";
        }
        text += m_SensorsProperty.GetSensorName(i) + ": " + m_SensorsProperty.GetReadingText(i);
    }
    return text;
}

wxString tsRdmDevice::GetSlotText() const
{
    if (m_TypeRecord == nullptr)
    {
        return "-";
    }
    // Where the type lacks this parameter no slot shows a default, whatever defaultValue holds.
    const bool defaults = m_TypeRecord->IsSupported(0x0122);
    wxString text;
    for (const tsRdmSlot& slot : m_TypeRecord->m_Slots)
    {
        // Offsets count from 0 and the display from 1, so offset 4 prints as 5.
        text += wxString::Format("%d:\t", slot.offset + 1);
        if (!slot.description.empty())
        {
            text += slot.description;
        }
        else
        {
            text += GetRdmSlotIdName(slot.slotLabelId);
            const wxString type = GetRdmSlotTypeName(slot.slotType);
            if (!type.empty())
            {
                text += ", " + type;
            }
        }
        // -1 means no default was read; 0 is a real value and prints as (0).
        if (defaults && slot.defaultValue != -1)
        {
            text += wxString::Format(" (%d)", static_cast<int>(slot.defaultValue));
        }
        text += "\n";
    }
    return text;
}

wxString tsRdmDevice::GetStatusMessageText() const
{
    if (!m_Engine.m_HasStatusMessage)
    {
        return "-";
    }
    wxString text;
    // A cleared type is the plain one plus 0x10: 0x03 is a warning, 0x13 a warning cleared. Type
    // 0x00 adds no prefix.
    switch (m_Engine.m_StatusType)
    {
    case 0x00:
        break;
    case 0x02:
        text = "Advisory: ";
        break;
    case 0x03:
        text = "Warning: ";
        break;
    case 0x04:
        text = "Error: ";
        break;
    case 0x12:
        text = "Advisory Cleared: ";
        break;
    case 0x13:
        text = "Warning Cleared: ";
        break;
    case 0x14:
        text = "Error Cleared: ";
        break;
    default:
        text = "-";
        break;
    }
    const wxString description = DecodeRdmText(m_StatusDescription.data(), m_StatusDescription.size());
    if (!description.empty())
    {
        return text + description;
    }
    // Reached only without a description from the device. E1.20 leaves status message IDs from
    // 0x8000 up to manufacturers, so no standard text exists for them; lower IDs are looked up
    // together with their two data values.
    if (m_Engine.m_StatusMessageId >= 0x8000)
    {
        return text + "Unknow";
    }
    return text + GetRdmStatusMessageText(m_Engine.m_StatusMessageId, m_Engine.m_StatusData1,
                                          m_Engine.m_StatusData2, this);
}
