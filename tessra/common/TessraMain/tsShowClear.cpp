#include "TessraMain/tsShowClear.h"

#include <functional>

#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "platform/Sanitizer.h"

void tsShowClear::DeleteObjects(kbPool& pool, Ending ending)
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
    // A fixture's destructor only unlinks it from other objects of the show and frees its
    // blocks (each property's texts, the patch, the parameters): at the end 100,000 of them took
    // seconds. The objects still deleted after it may reach it (an RDM device unmatching it): it
    // stays whole.
    const bool leaveFixtures = ending == Ending::Program && !platform::kLeakCheckBuild;
    removeAll([leaveFixtures](kbObjectWithProperties* o)
              { return !leaveFixtures || dynamic_cast<tsFixture*>(o) == nullptr; });
    pool.Clear(false, false, false);
}
