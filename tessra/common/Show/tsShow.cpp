#include "Show/tsShow.h"

#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Universes/tsUniverseListDirectory.h"

tsShow::tsShow(tsFixtureLibrary* library, tsPSNController* psn)
    : m_Library(library), m_Psn(psn), m_Undo(std::make_unique<kbUndoController>()),
      m_Pool(std::make_unique<kbPool>(kbPool::kUnlimited))
{
    m_Pool->SetUndoController(m_Undo.get());
    m_Universes = std::make_unique<tsSingleTypeList>(nullptr, "Universe", m_Pool.get());
    m_Pool->AddReference(m_Universes.get());
    m_NetworkItems = std::make_unique<tsSingleTypeList>(nullptr, "Network Item", m_Pool.get());
    m_Pool->AddReference(m_NetworkItems.get());
    // The receive threads find universes through the list, under its lock.
    tsSingleTypeList* universes = m_Universes.get();
    m_UniverseDirectory = std::make_unique<tsUniverseListDirectory>(
        universes->GetObjects(), [universes] { universes->Lock(); },
        [universes] { universes->Unlock(); }, [universes] { return universes->GetChangeCount(); });
    m_FixtureContext = std::make_unique<tsFixtureShowContext>(m_Pool.get(), universes);
}

tsShow::~tsShow()
{
    Clear();
    m_FixtureContext.reset();
    m_UniverseDirectory.reset();
    // Each list takes itself off the pool's references as it goes.
    m_NetworkItems.reset();
    m_Universes.reset();
    m_Pool.reset();
    m_Undo.reset();
}

tsShowContext tsShow::Context()
{
    tsShowContext context;
    context.pool = m_Pool.get();
    context.universes = m_Universes.get();
    context.fixtures = m_FixtureContext.get();
    context.library = m_Library;
    context.psn = m_Psn;
    return context;
}

void tsShow::Clear()
{
    for (tsSingleTypeList* list : {m_Universes.get(), m_NetworkItems.get()})
    {
        list->Clear();
    }
    // Universes first: a universe reads its members when it goes. In one batch, not a search
    // of the pool for each.
    kbObjectWithPropertiesPool universes;
    m_Pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
    m_Pool->DeleteObjects(universes);
    m_Pool->Clear(false, true, false);
}
