// Feeds arbitrary bytes to the show file's checks and section loading, then writes the loaded
// show again: hostile or truncated files must give a status, never a crash or an over-read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "ShowTestObject.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "TessraMain/tsShowFile.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    static const tsShowSections sections = showtest::Sections();
    const tsShowFile::Opened opened = tsShowFile::Parse(data, size);
    if (opened.status != tsShowFile::Status::Ok)
    {
        return 0;
    }
    kbPool pool;
    tsPSNController psn(&pool);
    tsShowContext context;
    context.pool = &pool;
    context.psn = &psn;
    tsShowFile::LoadSections(*opened.document->GetRoot(), sections, context, {});
    // Kept sections and trackers go out again with the rest.
    const auto again = tsShowFile::Build(sections, context);
    wxMemoryOutputStream out;
    again->Save(out);
    sections.ForgetKept();
    pool.Clear(true, true);
    return 0;
}
