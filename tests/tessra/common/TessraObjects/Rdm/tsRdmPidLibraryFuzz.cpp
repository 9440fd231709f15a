// A parameter library file of any content: the loader reads every manufacturer it names
// without reading past anything, and every field it describes encodes its own range and
// label values into a buffer of any PDL size without writing past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <wx/log.h>

#include "Object/kbObject.h"
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "support/WxTest.h"
#include "support/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    SetDebugPrintSink([](const wxString&) {});
    fuzzscratch::SilentSink sink;
    kbMessageSink* previous = kbSetMessageSink(&sink);
    // The first byte is the PDL size of the records the fields are encoded for.
    const std::uint8_t pdl = size > 0 ? data[0] : 0;
    const std::string path = fuzzscratch::WriteInput(
        "ManufacturerSpecificPIDs.xml", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    for (std::uint16_t id : {std::uint16_t{0x70}, std::uint16_t{0}, std::uint16_t{0xFFFF}})
    {
        const auto entry = LoadManufacturerPidLibrary(path, id);
        if (!entry)
        {
            continue;
        }
        for (const auto& parameter : entry->parameters)
        {
            tsRdmManuafacturerSpecificPid record;
            record.pid = static_cast<std::uint16_t>(parameter->pid);
            record.pdlSize = pdl;
            record.minimum = -5;
            record.maximum = 300;
            record.libraryDescription = parameter.get();
            std::vector<std::uint8_t> buffer(pdl, 0);
            std::int32_t length = 0;
            std::int32_t index = 0;
            for (const auto& field : parameter->setRequest)
            {
                std::vector<wxString> texts{wxString::Format("%d", field.rangeMinimum),
                                            wxString::Format("%d", field.rangeMaximum), field.name};
                for (std::int32_t value : field.labelValues)
                {
                    texts.push_back(wxString::Format("%d", value));
                }
                for (const wxString& text : texts)
                {
                    EncodeRdmFieldValue(record, text, index, buffer.data(), length, field.type);
                    if (length < 0 || length > pdl)
                    {
                        std::abort();
                    }
                }
                ++index;
            }
        }
    }
    kbSetMessageSink(previous);
    return 0;
}
