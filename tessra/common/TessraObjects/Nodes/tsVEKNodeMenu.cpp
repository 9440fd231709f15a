// The context menu of the maker's devices: templates, duplicate and writing every setting.
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <memory>

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"

void tsVEKNode::AddMenuItems(wxMenu* menu)
{
    tsNetworkItem::AddMenuItems(menu);
    // The device's own entries only for a selected device, as they act on what is selected.
    if (menu == nullptr || !IsSelected())
    {
        return;
    }
    menu->Append(SaveTemplateCommandId, _("Save Template"),
                 _("Save a template with the settings of this node"));
    menu->Append(LoadTemplateCommandId, _("Load Template"),
                 _("Load the settings of this node from a template"));
    menu->Append(DuplicateCommandId, _("Duplicate"), _("Duplicate this node"));
    menu->Append(DisableRdmCommandId, _("Disable RDM Communication"),
                 _("Stops the RDM communication for all the ports"));
    if (GetStatus() > tsNetworkItemStatus::Lost)
    {
        menu->Append(UpdateSettingsCommandId, _("Update Settings"),
                     _("Update this item with the latest settings"));
        menu->Append(SetIpAddressCommandId, _("Set IP Address"),
                     _("Change the IP Address, Subnet and Gateway of the selected nodes"));
        menu->Append(UpdateFirmwareCommandId, _("Update Firmware"),
                     _("Update the firmware of the selected nodes"));
    }
}

void tsVEKNode::OnMenuCommand(wxCommandEvent& event, void* arg)
{
    switch (event.GetId())
    {
    case UpdateSettingsCommandId:
        StartWriteConfig(true);
        break;
    case UpdateFirmwareCommandId:
        if (NodeServices().updateFirmware)
        {
            NodeServices().updateFirmware();
        }
        break;
    case SetIpAddressCommandId:
        if (NodeServices().setIpAddress)
        {
            NodeServices().setIpAddress();
        }
        break;
    case SaveTemplateCommandId:
        SaveTemplateDialog();
        break;
    case LoadTemplateCommandId:
        LoadTemplateDialog();
        break;
    case DuplicateCommandId:
        if (tsVEKNode* copy = MakeDuplicate())
        {
            kbPool* pool = GetPool();
            if (pool == nullptr || !pool->Add(copy, true))
            {
                delete copy;
            }
        }
        break;
    case DisableRdmCommandId:
        DisableRdmOnSelectedNodes();
        break;
    default:
        tsNetworkItem::OnMenuCommand(event, arg);
        break;
    }
}

void tsVEKNode::DisableRdmOnSelectedNodes()
{
    kbPool* pool = GetPool();
    if (pool == nullptr)
    {
        return;
    }
    const kbObjectWithPropertiesPool& objects = pool->GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        auto* node = dynamic_cast<tsVEKNode*>(objects[i]);
        if (node != nullptr && node->IsSelected())
        {
            node->DisableRdmOnAllPorts();
        }
    }
}

tsVEKNode* tsVEKNode::MakeDuplicate()
{
    std::unique_ptr<tsVEKNode> copy(CreateFromTypeString(GetItemType()));
    if (copy == nullptr)
    {
        return nullptr;
    }
    wxXmlDocument document;
    WriteTemplate(document, false);
    copy->ReadTemplate(document, false);
    copy->SetName(GetName() + " (Copy)");
    // Loaded from file, so its address stays editable.
    copy->m_IpAddressProperty.m_Flags = 0x240;
    return copy.release();
}
