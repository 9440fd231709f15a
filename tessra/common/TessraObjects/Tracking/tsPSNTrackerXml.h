#pragma once
// The show file's form of a position tracker: one "PSNTracker" element written and read by
// the tracker's own object model, like every other document object (category elements
// "Generic", "Data" and "Plan_view" carrying the properties as attributes). User-interface
// thread only.
#include <cstddef>
#include <memory>

class tsPSNController;
class tsPSNTracker;
class wxXmlNode;

class tsPSNTrackerXml
{
public:
    static constexpr const char* ElementName = "PSNTracker";

    /// Appends the tracker's element to section (after its present children).
    static void Save(const tsPSNTracker& tracker, wxXmlNode* section);
    /// A tracker made from one element: ID 0 before the element's values are read, and
    /// the status "loaded from a show file" whatever the element says. The element is the
    /// reader's to read as the object model does (not changed).
    static std::unique_ptr<tsPSNTracker> Load(wxXmlNode& element);

    /// Every tracker of the controller's list, in list order.
    static void SaveTrackers(const tsPSNController& controller, wxXmlNode* section);
    /// A tracker per "PSNTracker" child, added to the controller's pool with notice (the
    /// pool's event puts it into the controller's list); other children are skipped. Returns
    /// how many the pool took.
    static std::size_t LoadTrackers(wxXmlNode& section, tsPSNController& controller);
};
