/*
 * Composes the show's overview as one text in memory and, as a separate step, writes such a text
 * to disk. Compose calls one writer per chosen section; each writer has its objects filtered and
 * sorted by SortedSection, then appends a heading, a column line, the rows and an empty line to
 * the shared output. Names and property texts pass through Field, which does the quoting, while
 * numbers formatted here go out directly.
 */
#include "TessraMain/tsCsvExport.h"
#include "platform/FileWrite.h"

#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "Object/kbSortedPool.h"
#include "Show/tsShowFile.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// The result holds pointers to the objects, not copies, so the pool must not lose objects while a
// section is being written. The grouping text names the properties that set the order.
kbObjectWithPropertiesPool SortedSection(kbPool& pool, const wxString& filter,
                                         const wxString& grouping)
{
    kbObjectWithPropertiesPool objects;
    pool.GetFilteredObjects(&objects, filter);
    kbSortedPool sorted(grouping, kbPool::kUnlimited);
    for (kbObjectWithProperties* object : objects)
    {
        sorted.Add(object, false, false, true);
    }
    return sorted.GetObjects();
}

wxString LabelField(const kbObjectWithProperties* object, const char* label)
{
    return tsCsvExport::Field(object->GetValueTextByLabel(label));
}

void WriteUniverses(kbPool& pool, wxString& out)
{
    out << "UNIVERSES:\nName,Type,ID\n";
    for (kbObjectWithProperties* object : SortedSection(pool, "GenericDescription==Universe",
                                                        "GenericDescription,GenericUniverseID"))
    {
        out << LabelField(object, "Name") << ",";
        if (const auto* universe = dynamic_cast<const tsUniverse*>(object))
        {
            // The same number is written in decimal for sACN and in hexadecimal for Art-Net: 26
            // gives "26" or "1A". Two digits are the minimum, so 300 still comes out whole as
            // "12C".
            const unsigned number = universe->GetId();
            if (universe->GetUniverseType() == 0)
            {
                out << "sACN," << wxString::Format("%u", number);
            }
            else if (universe->GetUniverseType() == 1)
            {
                out << "Art-Net," << wxString::Format("%02X", number);
            }
        }
        out << "\n";
    }
    out << "\n";
}

void WriteNetworkItems(kbPool& pool, wxString& out)
{
    out << "NETWORK ITEMS:\nName,Type,IP Address,ID\n";
    for (kbObjectWithProperties* object :
         SortedSection(pool, "GenericDescription==Network Item", "GenericDescription,GenericID"))
    {
        out << LabelField(object, "Name") << "," << LabelField(object, "Item Type") << ","
            << LabelField(object, "IP Address") << ",";
        // An item of another class ends its row here with an empty ID and has no settings lines.
        const auto* node = dynamic_cast<const tsVEKNode*>(object);
        if (node == nullptr)
        {
            out << "\n";
            continue;
        }
        out << (node->GetId() == 0 ? wxString("-") : wxString::Format("%u", node->GetId())) << "\n";
        // The settings follow below the item's row, one line each, indented by a tab inside the
        // field.
        wxArrayString lines;
        node->Model().SettingsSummary(lines);
        for (const wxString& line : lines)
        {
            out << tsCsvExport::Field("\t" + line) << "\n";
        }
    }
    out << "\n";
}

// Writes the three columns Patch Part, Universe and Address, each with its comma, so the caller
// can go on with the next column.
void WritePatchPart(const tsMultiPatchProperty& patch, int index, wxString& out)
{
    const tsPatchProperty* part = patch.GetPart(index);
    out << tsCsvExport::Field(part != nullptr ? part->GetDisplayText() : wxString()) << ",";
    // A part set to "-" still names its last universe: it lies in none.
    const bool patched = part != nullptr && part->m_Mode != tsPatchProperty::Unpatched;
    // The cast of a null pointer gives null, so a part without a universe takes the same branch as
    // an unpatched one.
    const auto* universe =
        patched ? dynamic_cast<const tsUniverse*>(patch.GetPartUniverse(index)) : nullptr;
    if (universe == nullptr)
    {
        out << "Upatched,-,";
        return;
    }
    const int address = patch.GetPartAddress(index);
    out << tsCsvExport::Field(universe->GetName()) << ","
        << (address < 0 ? wxString("-,") : wxString::Format("%d,", address));
}

void WriteFixtures(kbPool& pool, wxString& out)
{
    out << "FIXTURES:\nID,Name,Manufacturer,Type,Mode,Location,Patch Part,Universe,Address,Note,"
           "Info\n";
    for (kbObjectWithProperties* object :
         SortedSection(pool, "GenericDescription==Fixture", "GenericDescription,GenericID"))
    {
        const auto* fixture = dynamic_cast<const tsFixture*>(object);
        out << (fixture != nullptr ? wxString::Format("%u", fixture->GetId())
                                   : LabelField(object, "ID"))
            << ",";
        for (const char* label : {"Name", "Manufacturer", "Type", "Mode", "Location"})
        {
            out << LabelField(object, label) << ",";
        }
        if (const tsMultiPatchProperty* patch = tsMultiPatchProperty::Of(object))
        {
            // Parts after the first get a row of their own; six commas skip ID to Location. Note
            // and Info are written after the loop and so stand on the last part's row.
            for (int i = 0; i < patch->GetPartCount(); ++i)
            {
                if (i > 0)
                {
                    // The next part's line starts under "Patch Part".
                    out << "\n,,,,,,";
                }
                WritePatchPart(*patch, i, out);
            }
        }
        out << LabelField(object, "Note") << "," << LabelField(object, "Info") << "\n";
    }
    out << "\n";
}
} // namespace

std::string tsCsvExport::Compose(kbPool& pool, const wxString& showFilePath,
                                 const tsCsvSections& sections)
{
    // The whole heading is one field: a comma in the file name puts quotes around all of it, and
    // the leading "File: " means that no apostrophe is added.
    wxString out = Field("File: " + tsShowFile::DisplayName(showFilePath) + ".tsl") + "\n\n";
    if (sections.summary)
    {
        out << "SUMMARY:\n" << tsMainFrame::GetShowSummary(&pool) << "\n\n";
    }
    if (sections.universes)
    {
        WriteUniverses(pool, out);
    }
    if (sections.networkItems)
    {
        WriteNetworkItems(pool, out);
    }
    if (sections.fixtures)
    {
        WriteFixtures(pool, out);
    }
    return out.utf8_string();
}

// The order of the steps matters: the apostrophe must end up inside the quotes, and inner quotes
// are doubled before the outer ones are added. =A,B becomes '=A,B and then "'=A,B".
wxString tsCsvExport::Field(const wxString& text)
{
    wxString field = text;
    // A spreadsheet would run a cell that starts like a formula.
    if (!field.empty() && field != "-" && wxString("=+-@").find(field[0]) != wxString::npos)
    {
        field.Prepend("'");
    }
    if (field.find_first_of(",\"\r\n") != wxString::npos)
    {
        field.Replace("\"", "\"\"");
        field = "\"" + field + "\"";
    }
    return field;
}

bool tsCsvExport::WriteFile(const wxString& path, const std::string& text)
{
    // Through a temporary file beside it: a full disk or a failed write leaves the old file.
    return platform::ReplaceFile(std::string(path.fn_str()), text);
}

// The user has already been told when this returns false, so a caller need not report the failure
// again.
bool tsCsvExport::WriteReported(const wxString& path, const std::string& text)
{
    if (WriteFile(path, text))
    {
        return true;
    }
    kbShowMessage(wxString::Format(_("The export could not be written to %s; a file that "
                                     "was there is left as it was."),
                                   path),
                  _("Error"), wxOK | wxICON_ERROR);
    return false;
}
