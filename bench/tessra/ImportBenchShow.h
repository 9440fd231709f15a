#pragma once
// The show the import benchmarks import into, installed as the program's start-up does: the
// library at a given path, the pool with its universe list (universes found through the
// index kept on the list's change count), the universe services and the fixture context.
// Removed again, with whatever the pool holds, when the object goes.
#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"

namespace bench_support
{
struct ImportBenchShow
{
    explicit ImportBenchShow(const std::string& libraryPath)
    {
        gSettings.LogEnable = false;
        library.SetLibraryPath(libraryPath);
        library.SetCustomLibraryPath(wxString());
        gFixtureLibrary = &library;
        list = std::make_unique<tsSingleTypeList>(nullptr, "Universe", &pool);
        pool.AddReference(list.get());
        tsUniverse::SetShowUniverses(&list->GetObjects(),
                                     [this] { return list->GetChangeCount(); });
        tsUniverseServices services;
        services.pool = &pool;
        tsUniverse::SetServices(services);
        context = std::make_unique<tsFixtureShowContext>(&pool);
        tsFixtureContext::Install(context.get());
    }
    ~ImportBenchShow()
    {
        tsFixtureContext::Install(nullptr);
        pool.RemoveReference(list.get());
        tsUniverse::SetShowUniverses(nullptr);
        pool.Clear(false, true);
        tsUniverse::SetServices({});
        gFixtureLibrary = nullptr;
    }
    ImportBenchShow(const ImportBenchShow&) = delete;
    ImportBenchShow& operator=(const ImportBenchShow&) = delete;

    /// "Universe N" of sACN universe N; a type of -1 leaves the universe's default.
    void AddUniverse(int number, int type = -1)
    {
        auto* universe = new tsUniverse;
        universe->SetName(wxString::Format("Universe %d", number));
        if (type >= 0)
        {
            universe->SetUniverseType(type);
        }
        universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
        universe->ApplyType();
        pool.Add(universe, true);
    }
    /// Every fixture out of the pool; announced, their universes let go of them first.
    void ClearFixtures(bool announce)
    {
        kbObjectWithPropertiesPool fixtures;
        pool.GetObjectsOfType(&fixtures, "Fixture");
        for (kbObjectWithProperties* f : fixtures)
        {
            pool.Remove(f, announce, true, true);
        }
    }

    tsFixtureLibrary library;
    kbPool pool;
    std::unique_ptr<tsSingleTypeList> list;
    std::unique_ptr<tsFixtureShowContext> context;
};
} // namespace bench_support
