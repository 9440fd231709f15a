// Node templates (".ntx"): the device's settings without its identity and place.
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "platform/FileWrite.h"
#include <wx/mstream.h>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectEvents.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

namespace
{
// Properties with this flag stay out of templates both ways: Write skips them and Read leaves them
// as they are.
constexpr std::uint32_t NotSaved = 0x10;

// Properties of these two categories are written only when full is asked for, and Read does not
// load them even if the file has them; the name has its own way in through takeName.
bool IsIdentityCategory(const wxString& category)
{
    return category == "Generic" || category == "Plan_view";
}

wxXmlNode* FindChild(const wxXmlNode* parent, const wxString& name)
{
    // Only direct children are searched and the first match wins. Text and comment nodes are
    // skipped by the type test.
    for (wxXmlNode* child = parent->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
        {
            return child;
        }
    }
    return nullptr;
}
} // namespace

void tsVEKNodeTemplate::Write(wxXmlDocument& document, bool full) const
{
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, Root);
    root->AddAttribute("version", "1.0");
    auto* items = new wxXmlNode(root, wxXML_ELEMENT_NODE, "NetworkItems");
    const wxString elementName =
        m_Node.GetElementName().empty() ? wxString("NetworkItem") : m_Node.GetElementName();
    auto* item = new wxXmlNode(items, wxXML_ELEMENT_NODE, elementName);
    m_Node.SaveChildrenToXml(item);
    // Follows the category element opened last. A category property has to come before its members
    // in GetProperties, or their settings would land under the wrong element.
    wxXmlNode* current = item;
    for (kbProperty* property : m_Node.GetProperties())
    {
        if (property->IsCategory())
        {
            // The element is added before its properties are looked at, so a category whose
            // properties are all left out still appears, empty.
            current = new wxXmlNode(wxXML_ELEMENT_NODE, property->ToXmlName(wxString()));
            item->AddChild(current);
            continue;
        }
        if (property->HasFlag(NotSaved) ||
            (!full && IsIdentityCategory(property->GetXmlCategoryName())))
        {
            continue;
        }
        // A property without a category is written straight to the item, even when a category
        // element is already open.
        property->SaveToXml(property->GetCategory().empty() ? item : current);
    }
    // The document owns the whole tree from here on and frees it.
    document.SetRoot(root);
}

bool tsVEKNodeTemplate::Read(const wxXmlDocument& document, bool takeName)
{
    m_Node.SetStatus(tsNetworkItemStatus::LoadedFromFile);
    const wxXmlNode* root = document.GetRoot();
    // The version is compared as text, so "1.00" is refused just like a missing attribute, which
    // reads as an empty string.
    if (root == nullptr || root->GetName() != Root ||
        root->GetAttribute("version", wxString()) != "1.0")
    {
        return false;
    }
    for (wxXmlNode* items = root->GetChildren(); items != nullptr; items = items->GetNext())
    {
        if (items->GetType() != wxXML_ELEMENT_NODE || items->GetName() != "NetworkItems")
        {
            continue;
        }
        // Each matching item is applied to the same node. If a document holds two with the same
        // setting, the later one is loaded last.
        for (wxXmlNode* item = items->GetChildren(); item != nullptr; item = item->GetNext())
        {
            if (item->GetType() != wxXML_ELEMENT_NODE || item->GetName() != "NetworkItem")
            {
                continue;
            }
            for (kbProperty* property : m_Node.GetProperties())
            {
                if (property->IsCategory() || property->HasFlag(NotSaved))
                {
                    continue;
                }
                if (takeName && property->GetName() == "GenericName")
                {
                    // An item without a Generic element leaves the device's name alone.
                    if (const wxXmlNode* generic = FindChild(item, "Generic"))
                    {
                        m_Node.SetName(generic->GetAttribute("Name", wxString()));
                    }
                }
                const wxString category = property->GetXmlCategoryName();
                // A property is loaded only if the item has an element for its category, so a
                // template that lacks a category leaves those settings unchanged.
                if (!category.empty() && !IsIdentityCategory(category) &&
                    FindChild(item, category) != nullptr)
                {
                    property->LoadFromXml(item);
                }
            }
            m_Node.LoadChildrenFromXml(item);
        }
    }
    // Sent after the last item and its children, so a listener that reads the device now finds the
    // finished settings.
    m_Node.SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    return true;
}

wxString tsVEKNodeTemplate::Path(const wxString& chosen)
{
    // "rack" becomes "rack.ntx", and "rack.NTX" becomes "rack.NTX.ntx".
    return chosen.EndsWith(".ntx") ? chosen : chosen + ".ntx";
}

bool tsVEKNodeTemplate::Save(const wxString& chosenPath) const
{
    const wxString path = Path(chosenPath);
    wxXmlDocument document;
    Write(document, false);
    // Written beside the old file and renamed over it only when complete.
    bool saved = false;
    {
        // The document is first turned into text in memory, so a failure at this stage leaves an
        // existing file untouched.
        wxMemoryOutputStream out;
        if (document.Save(out, 2))
        {
            std::string text(out.GetLength(), '\0');
            out.CopyTo(text.data(), text.size());
            saved = platform::ReplaceFile(std::string(path.fn_str()), text);
        }
    }
    // A failed conversion and a failed file write both end here with the same message, so
    // SaveDialog needs none of its own.
    if (!saved)
    {
        kbShowMessage(wxString::Format(_("The node template could not be saved to %s."), path),
                      _("Save Template"), wxOK | wxICON_ERROR);
    }
    return saved;
}

bool tsVEKNodeTemplate::Load(const wxString& path)
{
    wxXmlDocument document;
    // Shows no message box on failure; the caller only gets false. LoadDialog does its own reading
    // so that it can tell the user which step failed.
    if (!document.Load(path, "UTF-8"))
    {
        return false;
    }
    return Read(document, false);
}

bool tsVEKNodeTemplate::SaveDialog() const
{
    const auto& ask = tsVEKNode::NodeServices().askTemplateSavePath;
    if (!ask)
    {
        return false;
    }
    const wxString path = ask();
    // An empty path means the user cancelled. Save is then not called, and no error is shown.
    return !path.empty() && Save(path);
}

bool tsVEKNodeTemplate::LoadDialog()
{
    const auto& ask = tsVEKNode::NodeServices().askTemplateLoadPath;
    if (!ask)
    {
        return false;
    }
    const wxString path = ask();
    if (path.empty())
    {
        return false;
    }
    // The user hears why a file was not taken, in one message of ours instead of the
    // toolkit's parser log.
    wxXmlDocument document;
    bool parsed = false;
    {
        // Logging is silenced only while this object lives; the braces end that before any message
        // below is shown.
        wxLogNull quiet;
        parsed = document.Load(path, "UTF-8");
    }
    if (!parsed)
    {
        kbShowMessage(wxString::Format(_("The node template %s could not be read."), path),
                      _("Load Template"), wxOK | wxICON_ERROR);
        return false;
    }
    if (!Read(document, false))
    {
        kbShowMessage(
            wxString::Format(_("%s is not a node template (version 1.0); nothing was changed."),
                             path),
            _("Load Template"), wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}
