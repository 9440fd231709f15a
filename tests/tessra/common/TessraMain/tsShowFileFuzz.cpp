// Feeds arbitrary bytes to the show file's checks and to the program's own section readers
// (universes, network items and their ports, fixtures of the test library, groups, drawing
// objects, trackers, layouts), then writes the loaded show again: hostile or truncated files
// must give a status, never a crash, a hang or an over-read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "Canvas/kbDrawObject.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "TessraMain/tsLayout.h"
#include "Show/tsShowFile.h"
#include "Show/tsShowSections.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
// What stays from input to input: the program's table with the layouts joined, and the
// fixture library of the test data (read once, as the program reads its library once).
struct Program
{
    Program()
    {
        testing_support::EnsureWxBase();
        JoinLayoutShowSections();
        sections = std::make_unique<tsShowSections>(tsShowSections::Standard());
        library.SetLibraryPath(testing_support::DataDir("Fixtures") + "/fixture.txt");
        library.SetCustomLibraryPath(wxString());
    }
    std::unique_ptr<tsShowSections> sections;
    tsFixtureLibrary library;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Program program;
    wxLogNull quiet;
    // A loader's question (an unknown fixture type) is answered at once.
    testing_support::ScriptedMessageSink sink;
    const tsShowFile::Opened opened = tsShowFile::Parse(data, size);
    if (opened.status != tsShowFile::Status::Ok)
    {
        return 0;
    }
    kbPool pool;
    kbUndoController undo;
    kbDrawObject::SetServices(&pool, &undo);
    // Ports create the universes they name in the show's pool, as in the program.
    tsUniverseServices universes;
    universes.pool = &pool;
    tsUniverse::SetServices(universes);
    tsFixtureLibrary* previousLibrary = gFixtureLibrary;
    gFixtureLibrary = &program.library;
    tsPSNController psn(&pool);
    tsShowContext context;
    context.pool = &pool;
    context.library = &program.library;
    context.psn = &psn;
    pool.BeginUpdate();
    tsShowFile::LoadSections(*opened.document->GetRoot(), *program.sections, context, {});
    pool.EndUpdate(false);
    // What was loaded and kept goes out again with the rest.
    const auto again = tsShowFile::Build(*program.sections, context);
    wxMemoryOutputStream out;
    again->Save(out);
    program.sections->ForgetKept();
    pool.Clear(true, true);
    gFixtureLibrary = previousLibrary;
    kbDrawObject::SetServices(nullptr, nullptr);
    tsUniverse::SetServices({});
    return 0;
}
