// The context menu of the maker's devices: replacing, templates, duplicate, partial save,
// RDM off, writing every setting, the firmware channel's entries and the port output views.
#include "TessraObjects/Nodes/tsVEKNodeMenu.h"

#include <memory>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "Object/kbPoolTypeIndex.h"
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "platform/HookSlot.h"

namespace
{
using platform::HookSlot;
// Each slot pairs a service's name with a probe for whether the service is set. The probes look
// into NodeServices whenever they are called, so they also see a service that is filled in later.
const HookSlot kShowReadOnlySlot("tsVEKNode::NodeServices.showReadOnly",
                                 [] { return bool(tsVEKNode::NodeServices().showReadOnly); });
const HookSlot kSavePartialSlot("tsVEKNode::NodeServices.savePartialFile",
                                [] { return bool(tsVEKNode::NodeServices().savePartialFile); });
const HookSlot kOpenPortViewSlot("tsVEKNode::NodeServices.openPortView",
                                 [] { return bool(tsVEKNode::NodeServices().openPortView); });
const HookSlot kReplaceWizardSlot("tsVEKNode::NodeServices.replaceNodeWizard",
                                  [] { return bool(tsVEKNode::NodeServices().replaceNodeWizard); });
const HookSlot kReplaceWarningSlot("tsVEKNode::NodeServices.replaceWarning",
                                   [] { return bool(tsVEKNode::NodeServices().replaceWarning); });

/// A read-only show programs nothing, as Update Network Items does not.
bool RefusedInReadOnlyShow()
{
    const auto& readOnly = tsVEKNode::NodeServices().showReadOnly;
    // Without a showReadOnly service the show counts as writable. A result of true means that the
    // user has been told and the caller must do nothing more.
    if (!readOnly || !readOnly())
    {
        return false;
    }
    kbShowMessage(_("Nodes can't be programmed."), _("Message"), wxOK);
    return true;
}

/// The part of a shortcut after its first ",": a bidirectional port's text without its
/// direction.
wxString AfterDirection(const wxString& shortcut)
{
    // "o,1,2" gives "1,2", since only the first comma splits. A text without a comma gives an
    // empty string.
    const int comma = shortcut.Find(',');
    return comma == wxNOT_FOUND ? wxString() : shortcut.Mid(static_cast<std::size_t>(comma) + 1);
}

int WorkingType(const tsBasePortProperty& port)
{
    // The result is -1 for a port that is not bidirectional and so has no type setting.
    const auto* both = dynamic_cast<const tsBidirectionalPortProperty*>(&port);
    return both != nullptr ? both->Settings().portType : -1;
}

/// Hands an active old port's settings to a free new port when their kinds fit; false when
/// they do not.
bool TakePort(const tsBasePortProperty& old, tsBasePortProperty& port)
{
    using Port = tsBasePortProperty;
    const int from = old.GetKind();
    const int to = port.GetKind();
    if (from == to)
    {
        // Ports of the same kind hand over a full value copy. The copy is made by the old port and
        // has to be given back to that same port, which needs non-const access. If there is no
        // copy, the caller goes on to the next new port.
        auto& source = const_cast<Port&>(old);
        kbValueCopy* copy = source.GetValueCopy();
        if (copy == nullptr)
        {
            return false;
        }
        port.SetValueFromCopy(copy);
        source.DeleteValueCopy(copy);
        return true;
    }
    if (to == Port::BidirectionalKind)
    {
        // A one-way port's shortcut has no direction, so it is put in front: an input port's text
        // "X" arrives as "i,X".
        port.SetFromShortcut((from == Port::InputKind ? "i," : "o,") + old.GetShortcutText());
        return true;
    }
    if (from != Port::BidirectionalKind)
    {
        return false; // input and output never fit each other
    }
    // A bidirectional port fits a one-way port only while it is set to work in that direction. Its
    // shortcut then loses the direction that the new port wouldn't understand.
    const int wanted = to == Port::InputKind ? tsBidirectionalPortProperty::TypeInput
                                             : tsBidirectionalPortProperty::TypeOutput;
    if (WorkingType(old) != wanted)
    {
        return false;
    }
    port.SetFromShortcut(AfterDirection(old.GetShortcutText()));
    return true;
}
} // namespace

void tsVEKNode::AddMenuItems(wxMenu* menu)
{
    tsNetworkItem::AddMenuItems(menu);
    tsVEKNodeMenu(*this).AppendItems(menu);
}

void tsVEKNode::OnMenuCommand(wxCommandEvent& event, void* arg)
{
    // Nothing after a handled entry: Replace Node may have deleted this node.
    if (!tsVEKNodeMenu(*this).OnCommand(event, arg))
    {
        tsNetworkItem::OnMenuCommand(event, arg);
    }
}

wxString tsVEKNode::GetHtmlRow()
{
    // The base class supplies the node's own row; each settings line follows as a further row with
    // an empty first cell. The lines are escaped so that a "<" or "&" in them can't break the
    // table.
    wxString rows = tsNetworkItem::GetHtmlRow();
    wxArrayString lines;
    m_Model.SettingsSummary(lines);
    for (const wxString& line : lines)
    {
        rows << "<tr><td></td><td>" << kbHtmlEscape(line) << "</td></tr>\n";
    }
    return rows;
}

void tsVEKNodeMenu::AppendItems(wxMenu* menu) const
{
    // The entries appear only for a selected node, which suits those that act on the whole
    // selection.
    if (menu == nullptr || !m_Node.IsSelected())
    {
        return;
    }
    // The program's wizard picks the model.
    menu->Append(ReplaceNodeCommandId, _("Replace Node"),
                 _("Replace this node with a different type"))
        ->Enable(bool(tsVEKNode::NodeServices().replaceNodeWizard));
    menu->Append(SaveTemplateCommandId, _("Save Template"),
                 _("Save a template with the settings of this node"));
    menu->Append(LoadTemplateCommandId, _("Load Template"),
                 _("Load the settings of this node from a template"));
    menu->Append(DuplicateCommandId, _("Duplicate"), _("Duplicate this node"));
    menu->Append(PartialSaveCommandId, _("Partially Save"),
                 _("Save the configuration of the selected nodes in a partially file"));
    menu->Append(DisableRdmCommandId, _("Disable RDM Communication"),
                 _("Stops the RDM communication for all the ports"));
    // From here on the entries need a device that answers. At Lost or below the method returns,
    // which leaves out the port output views as well.
    if (m_Node.GetStatus() > tsNetworkItemStatus::Lost)
    {
        menu->Append(UpdateSettingsCommandId, _("Update Settings"),
                     _("Update this item with the latest settings"));
        menu->Append(SetIpAddressCommandId, _("Set IP Address"),
                     _("Change the IP Address, Subnet and Gateway of the selected nodes"));
        menu->Append(UpdateFirmwareCommandId, _("Update Firmware"),
                     _("Update the firmware of the selected nodes"));
    }
    else
    {
        return;
    }
    // The gigabit switches list their slave units' ports under their own entry.
    const tsVEKNodeFamily family = m_Node.Model().Family();
    if (m_Node.Model().CanViewOutput() && family != tsVEKNodeFamily::SwitchV3 &&
        family != tsVEKNodeFamily::SwitchZelV2)
    {
        // The parent menu takes ownership of the submenu in AppendSubMenu, so it is not deleted
        // here.
        auto* outputs = new wxMenu();
        AppendViewOutputMenu(outputs, FirstViewPortCommandId);
        menu->AppendSubMenu(outputs, "View Output", wxString());
    }
}

// Entry i gets the id firstId + i, which OnCommand turns back into a port index by subtraction.
// The result is the first id after this node's block, also without a menu, so blocks of several
// nodes can follow one another: eight ports from 100 use 100 to 107 and return 108.
int tsVEKNodeMenu::AppendViewOutputMenu(wxMenu* menu, int firstId) const
{
    const int count = m_Node.Ports().Count();
    if (menu == nullptr)
    {
        return firstId + count;
    }
    for (int i = 0; i < count; ++i)
    {
        wxMenuItem* entry = menu->Append(firstId + i, wxString::Format(_("View Port %d"), i + 1),
                                         _("View the values currently comming out this port"));
        entry->Enable(m_Node.Ports().List()[static_cast<std::size_t>(i)]->IsOutputActive());
    }
    return firstId + count;
}

bool tsVEKNodeMenu::ViewPort(int portIndex, wxWindow* menuWindow) const
{
    tsBasePortProperty* port = m_Node.Ports().At(portIndex);
    const auto& open = tsVEKNode::NodeServices().openPortView;
    // The port is marked as viewed only after the view has really opened. A missing port, a
    // missing service or a refused view leaves the mark as it was.
    if (port == nullptr || !open || !open(m_Node, portIndex, menuWindow))
    {
        return false;
    }
    port->TakeOverPort().SetOutputView(true);
    return true;
}

// Takes back the mark set by ViewPort. An index without a port is ignored.
void tsVEKNodeMenu::DetachPortView(int portIndex) const
{
    if (tsBasePortProperty* port = m_Node.Ports().At(portIndex))
    {
        port->TakeOverPort().SetOutputView(false);
    }
}

void tsVEKNodeMenu::TransferTo(tsVEKNode& replacement) const
{
    replacement.SetName(m_Node.GetName());
    replacement.SetId(m_Node.GetId());
    replacement.SetPosition(static_cast<float>(m_Node.GetX()), static_cast<float>(m_Node.GetY()),
                            false);
    replacement.m_ColourProperty.SetValue(m_Node.m_ColourProperty.GetValue());
    replacement.m_NoteProperty.SetValue(m_Node.GetNote());
    // Both port lists are walked in order and the first fit wins. If an output and then an input
    // are active, and the new node offers an input and then an output, the old output passes over
    // the first port and takes the second, and the old input takes the first.
    const std::vector<tsBasePortProperty*> newPorts = replacement.GetConfigPorts();
    std::vector<bool> taken(newPorts.size(), false);
    for (const tsBasePortProperty* old : m_Node.GetConfigPorts())
    {
        // Inactive ports are skipped, so they don't use up a place on a replacement with fewer
        // ports.
        if (!old->IsActive())
        {
            continue;
        }
        // The first new port that is still free and fits takes it; none: it is dropped.
        for (std::size_t n = 0; n < newPorts.size(); ++n)
        {
            // Free means neither filled earlier in this loop nor already active when the
            // replacement came from the wizard.
            if (taken[n] || newPorts[n]->IsActive())
            {
                continue;
            }
            if (TakePort(*old, *newPorts[n]))
            {
                taken[n] = true;
                break;
            }
        }
    }
}

bool tsVEKNodeMenu::ReplaceWithWizardChoice(wxWindow* parent) const
{
    const auto& wizard = tsVEKNode::NodeServices().replaceNodeWizard;
    kbPool* pool = m_Node.GetPool();
    // Checked before the wizard opens, so the user isn't asked for a model that could not be put
    // in place. The result is true only when the nodes have been exchanged.
    if (!wizard || pool == nullptr)
    {
        return false;
    }
    const wxString title = _("Replace ") + m_Node.GetItemType() + " \"" + m_Node.GetName() + "\"";
    std::unique_ptr<tsVEKNode> replacement(wizard(m_Node, parent, title));
    if (replacement == nullptr)
    {
        return false;
    }
    // Name, ports and status are complete before the replacement joins the pool, so whoever reacts
    // to the new item finds it finished.
    TransferTo(*replacement);
    replacement->SetStatus(tsNetworkItemStatus::LoadedFromFile);
    // The new node goes in before the old one comes out. If the pool refuses it, the old node
    // stays in use and the unique_ptr deletes the replacement.
    if (!pool->Add(replacement.get(), true))
    {
        return false;
    }
    // The pool holds the node from here on; keeping it in the unique_ptr would delete it a second
    // time.
    replacement.release();
    m_Node.SetSelected(false, false);
    pool->Remove(&m_Node, true, true, false);
    if (tsVEKNode::NodeServices().replaceWarning)
    {
        tsVEKNode::NodeServices().replaceWarning();
    }
    // Deleted once this menu handler has returned: its ports were handed over, and nothing
    // else in the program holds it now.
    tsVEKNode* old = &m_Node;
    // The lambda captures the plain pointer and not this menu object, which is a temporary of
    // tsVEKNode::OnMenuCommand and is gone when the call runs. Without an application object there
    // is nothing to defer to, so the node is deleted at once and the callers must not touch it
    // again.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
    {
        app->CallAfter([old] { delete old; });
    }
    else
    {
        delete old;
    }
    return true;
}

// The result says whether the id belongs to this menu, not whether anything was done: a refused or
// unavailable command also gives true. Only false passes the event on to the base class.
bool tsVEKNodeMenu::OnCommand(const wxCommandEvent& event, void* arg) const
{
    const tsVEKNodeServices& services = tsVEKNode::NodeServices();
    switch (event.GetId())
    {
    case UpdateSettingsCommandId:
        if (!RefusedInReadOnlyShow())
        {
            m_Node.StartWriteConfig(true);
        }
        return true;
    case UpdateFirmwareCommandId:
        if (!RefusedInReadOnlyShow() && services.updateFirmware)
        {
            services.updateFirmware();
        }
        return true;
    case SetIpAddressCommandId:
        if (!RefusedInReadOnlyShow() && services.setIpAddress)
        {
            services.setIpAddress();
        }
        return true;
    case ReplaceNodeCommandId:
        // The node may be gone once it returns: nothing after it.
        ReplaceWithWizardChoice(static_cast<wxWindow*>(arg));
        return true;
    case PartialSaveCommandId:
        if (services.savePartialFile)
        {
            services.savePartialFile();
        }
        return true;
    case SaveTemplateCommandId:
        tsVEKNodeTemplate(m_Node).SaveDialog();
        return true;
    case LoadTemplateCommandId:
        tsVEKNodeTemplate(m_Node).LoadDialog();
        return true;
    case DuplicateCommandId:
        // MakeDuplicate hands over ownership. The pool takes it when Add succeeds; otherwise the
        // copy is deleted here.
        if (tsVEKNode* copy = MakeDuplicate())
        {
            kbPool* pool = m_Node.GetPool();
            if (pool == nullptr || !pool->Add(copy, true))
            {
                delete copy;
            }
        }
        return true;
    case DisableRdmCommandId:
        DisableRdmOnSelectedNodes();
        return true;
    default:
        // Each id from FirstViewPortCommandId upwards is taken as a port view, so other commands,
        // the base class's included, need ids below it.
        if (event.GetId() >= FirstViewPortCommandId)
        {
            ViewPort(event.GetId() - FirstViewPortCommandId, static_cast<wxWindow*>(arg));
            return true;
        }
        return false;
    }
}

// Works on all selected nodes of the pool, not just on the one whose menu was opened.
void tsVEKNodeMenu::DisableRdmOnSelectedNodes() const
{
    kbPool* pool = m_Node.GetPool();
    if (pool == nullptr)
    {
        return;
    }
    // A copy: the requests go out while the list may be asked for again.
    const std::vector<tsVEKNode*> nodes = kbPoolObjectsOf<tsVEKNode>(pool);
    for (tsVEKNode* node : nodes)
    {
        if (node->IsSelected())
        {
            node->Rdm().DisableOnAllPorts();
        }
    }
}

// Copies the settings by writing them as a template into an XML document in memory and reading
// that into a new node of the same type. The result is null when no node can be made from the type
// string; otherwise the caller owns it.
tsVEKNode* tsVEKNodeMenu::MakeDuplicate() const
{
    std::unique_ptr<tsVEKNode> copy(tsVEKNode::CreateFromTypeString(m_Node.GetItemType()));
    if (copy == nullptr)
    {
        return nullptr;
    }
    wxXmlDocument document;
    tsVEKNodeTemplate(m_Node).Write(document, false);
    tsVEKNodeTemplate(*copy).Read(document, false);
    // Set after Read, so that nothing in the template can replace the new name.
    copy->SetName(m_Node.GetName() + " (Copy)");
    // Loaded from file, so its address stays editable.
    copy->m_IpAddressProperty.m_Flags = 0x240;
    return copy.release();
}
