#include "TessraMain/tsShowClear.h"

#include <functional>

#include "Object/kbPool.h"

void tsShowClear::DeleteObjects(kbPool& pool)
{
    const auto removeAll = [&pool](const std::function<bool(kbObjectWithProperties*)>& which)
    {
        pool.BeginUpdate();
        kbObjectWithPropertiesPool doomed;
        for (kbObjectWithProperties* o : pool.GetObjects())
        {
            if (which(o))
            {
                doomed.push_back(o);
            }
        }
        pool.DeleteObjects(doomed);
        pool.EndUpdate(false);
    };
    // Made once: a narrow literal is converted to a wide text at every comparison, which was
    // most of an exit's time with 100,000 objects.
    static const wxString description = "GenericDescription";
    static const wxString universe = "Universe";
    static const wxString networkItem = "NetworkItem";
    removeAll([](kbObjectWithProperties* o) { return o->GetValueString(description) == universe; });
    removeAll([](kbObjectWithProperties* o) { return o->GetElementName() == networkItem; });
    removeAll([](kbObjectWithProperties*) { return true; });
}
