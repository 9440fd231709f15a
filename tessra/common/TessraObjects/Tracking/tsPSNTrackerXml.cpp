/*
 * Converts trackers to and from show-file XML: SaveTrackers passes each listed tracker through
 * Save, while LoadTrackers builds one per matching child through Load and hands its ownership to
 * the controller.
 */
#include "TessraObjects/Tracking/tsPSNTrackerXml.h"

#include <wx/xml/xml.h>

#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "Object/kbObjectXml.h"

void tsPSNTrackerXml::Save(const tsPSNTracker& tracker, wxXmlNode* section)
{
    if (section == nullptr)
    {
        return;
    }
    // The object model puts its element in front; a holder keeps the section's order.
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    const_cast<tsPSNTracker&>(tracker).SaveToXml(&holder);
    wxXmlNode* element = holder.GetChildren();
    if (element == nullptr)
    {
        return;
    }
    // Detached first because a wxXmlNode deletes its children when destroyed: still attached, the
    // element would be freed with the stack holder while section pointed at it.
    holder.RemoveChild(element);
    section->AddChild(element);
}

std::unique_ptr<tsPSNTracker> tsPSNTrackerXml::Load(wxXmlNode& element)
{
    auto tracker = std::make_unique<tsPSNTracker>(0);
    tracker->LoadFromXml(&element);
    // Set after the read, so a status from the element cannot survive; the flags are cleared last
    // to cover both steps.
    tracker->SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::LoadedFromFile));
    tracker->ClearChangedFlags();
    return tracker;
}

void tsPSNTrackerXml::SaveTrackers(const tsPSNController& controller, wxXmlNode* section)
{
    for (const tsPSNTracker* t : controller.Trackers())
    {
        Save(*t, section);
    }
}

std::size_t tsPSNTrackerXml::LoadTrackers(wxXmlNode& section, tsPSNController& controller)
{
    std::size_t read = 0;
    for (wxXmlNode* child = section.GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != ElementName)
        {
            continue;
        }
        if (!kbXmlDigestServe::Between())
        {
            // Ends the load early; trackers added so far stay and are counted.
            break;
        }
        read += controller.AddTracker(Load(*child)) ? 1 : 0;
    }
    return read;
}
