#pragma once
// Writing lists of objects as XML elements: every XML file of the system that stores document
// objects uses these. Each object's own element comes from kbObjectWithProperties::SaveToXml.
#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class wxXmlNode;

/// Appends the objects in list order in front of parent's existing children.
void SaveObjectsToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects);
/// The same, ordered by the grouping properties (e.g. "GenericDescription,GenericID").
void SaveObjectsSortedToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects,
                            const wxString& grouping, bool appendHint);
