#include "Object/kbObjectXml.h"

#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbSortedPool.h"

void SaveObjectsToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects)
{
    // Each object's element goes in front of the children there, so walk from the last.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        (*it)->SaveToXml(parent);
    }
}

void SaveObjectsSortedToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects,
                            const wxString& grouping, bool appendHint)
{
    if (objects.empty())
    {
        return;
    }
    kbSortedPool pool(grouping, kbPool::kUnlimited);
    for (kbObjectWithProperties* o : objects)
    {
        pool.Add(o, false, false, appendHint);
    }
    SaveObjectsToXml(parent, pool.GetObjects());
}
