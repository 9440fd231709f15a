#include "TessraObjects/Tracking/tsPSNTrackerXml.h"

#include <initializer_list>

#include <wx/colour.h>
#include <wx/xml/xml.h>

#include "Canvas/kbCanvasPositionProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"

namespace
{
// The tracker's properties as a document object, so that the element names, the number
// forms and the reading rules are the object model's own. Labels are not translated: they
// are the names in the file.
class TrackerProperties : public kbObjectWithProperties
{
public:
    TrackerProperties()
    {
        SetElementName(tsPSNTrackerXml::ElementName);
        m_Generic.Init(this, "Generic");
        m_TrackerId.Init(this, "Tracker ID", wxString(), 0x41, 0);
        m_Name.Init(this, "Name", wxString(), 0x41, "New Tracker");
        m_Description.Init(this, "Description", wxString(), 0x01, "PSN Tracker");
        m_System.Init(this, "System", wxString(), 0x41, wxString());
        m_Status.Init(this, "Status", wxString(), 0x03, 2);
        m_Data.Init(this, "Data");
        m_Position.Init(this, "Position", true, 0x41);
        m_Speed.Init(this, "Speed", true, 0x41);
        m_Orientation.Init(this, "Orientation", true, 0x41);
        m_Acceleration.Init(this, "Acceleration", true, 0x41);
        m_Target.Init(this, "Target", true, 0x41);
        m_TimeStamp.Init(this, "Time Stamp", wxString(), 0x41, 0);
        m_Validity.Init(this, "Validity", wxString(), 0x41, 0.0f);
        m_PlanView.Init(this, "Plan view");
        m_Colour.Init(this, "Color", wxString(), 0, wxColour(150, 150, 150));
        m_PlanPosition.Init(this, "Position", false, 0);
        for (kbProperty* p : std::initializer_list<kbProperty*>{
                 &m_Generic, &m_TrackerId, &m_Name, &m_Description, &m_System, &m_Status, &m_Data,
                 &m_Position, &m_Speed, &m_Orientation, &m_Acceleration, &m_Target, &m_TimeStamp,
                 &m_Validity, &m_PlanView, &m_Colour, &m_PlanPosition})
        {
            AddProperty(p);
        }
    }

    void From(const tsPSNTracker& t)
    {
        m_TrackerId.SetValue(t.TrackerId());
        m_Name.SetValue(wxString::FromUTF8(t.Name()));
        m_Description.SetValue(wxString::FromUTF8(t.Description()));
        m_System.SetValue(wxString::FromUTF8(t.System()));
        m_Status.SetValue(t.Status());
        Put(m_Position, t.Position());
        Put(m_Speed, t.Speed());
        Put(m_Orientation, t.Orientation());
        Put(m_Acceleration, t.Acceleration());
        Put(m_Target, t.Target());
        m_TimeStamp.SetValue(t.TimeStamp());
        m_Validity.SetValue(t.Validity());
        const tsPSNTracker::Colour& c = t.PlanColour();
        m_Colour.SetValue(wxColour(c.red, c.green, c.blue));
        m_PlanPosition.SetValue(t.Plan().x, 0);
        m_PlanPosition.SetValue(t.Plan().y, 1);
    }

    void To(tsPSNTracker& t) const
    {
        t.SetTrackerId(m_TrackerId.GetValue());
        t.SetName(m_Name.GetValue().ToStdString(wxConvUTF8));
        t.SetDescription(m_Description.GetValue().ToStdString(wxConvUTF8));
        t.SetSystem(m_System.GetValue().ToStdString(wxConvUTF8));
        t.SetPosition(Get(m_Position));
        t.SetSpeed(Get(m_Speed));
        t.SetOrientation(Get(m_Orientation));
        t.SetAcceleration(Get(m_Acceleration));
        t.SetTarget(Get(m_Target));
        t.SetTimeStamp(m_TimeStamp.GetValue());
        t.SetValidity(m_Validity.GetValue());
        const wxColour c = m_Colour.GetValue();
        t.SetPlanColour({c.Red(), c.Green(), c.Blue()});
        t.SetPlan({static_cast<float>(m_PlanPosition.GetValue(0)),
                   static_cast<float>(m_PlanPosition.GetValue(1))});
    }

private:
    static void Put(kbCanvasPositionProperty& p, const tsPsnVector& v)
    {
        p.SetValue(v.x, 0);
        p.SetValue(v.y, 1);
        p.SetValue(v.z, 2);
    }
    static tsPsnVector Get(const kbCanvasPositionProperty& p)
    {
        return {static_cast<float>(p.GetValue(0)), static_cast<float>(p.GetValue(1)),
                static_cast<float>(p.GetValue(2))};
    }

    kbCategoryProperty m_Generic;
    kbUIntProperty m_TrackerId;
    kbStringProperty m_Name;
    kbStringProperty m_Description;
    kbStringProperty m_System;
    kbUIntProperty m_Status;
    kbCategoryProperty m_Data;
    kbCanvasPositionProperty m_Position;
    kbCanvasPositionProperty m_Speed;
    kbCanvasPositionProperty m_Orientation;
    kbCanvasPositionProperty m_Acceleration;
    kbCanvasPositionProperty m_Target;
    kbUIntProperty m_TimeStamp;
    kbFloatProperty m_Validity;
    kbCategoryProperty m_PlanView;
    kbColorProperty m_Colour;
    kbCanvasPositionProperty m_PlanPosition;
};
} // namespace

void tsPSNTrackerXml::Save(const tsPSNTracker& tracker, wxXmlNode* section)
{
    if (section == nullptr)
    {
        return;
    }
    TrackerProperties properties;
    properties.From(tracker);
    // The object model puts its element in front; a holder keeps the section's order.
    wxXmlNode holder(wxXML_ELEMENT_NODE, "holder");
    properties.SaveToXml(&holder);
    wxXmlNode* element = holder.GetChildren();
    holder.RemoveChild(element);
    section->AddChild(element);
}

std::unique_ptr<tsPSNTracker> tsPSNTrackerXml::Load(const wxXmlNode& element)
{
    TrackerProperties properties;
    properties.LoadFromXml(const_cast<wxXmlNode*>(&element));
    auto tracker = std::make_unique<tsPSNTracker>(0);
    properties.To(*tracker);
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

std::size_t tsPSNTrackerXml::LoadTrackers(const wxXmlNode& section, tsPSNController& controller)
{
    std::size_t read = 0;
    for (const wxXmlNode* child = section.GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == ElementName)
        {
            controller.AddTracker(Load(*child));
            ++read;
        }
    }
    return read;
}
