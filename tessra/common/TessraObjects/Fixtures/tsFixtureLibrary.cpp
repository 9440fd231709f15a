/*
 * Ties the general fixture library to the program's settings and to the show file. The path
 * setters change only gSettings in memory; StoreLibraryPaths is the step that makes them last.
 * SaveUsedFixtures writes each held definition with its full text into the show, and
 * LoadUsedFixtures turns those texts back into library fixtures by way of temporary files.
 * Manufacturer, type and mode together identify a definition in both directions.
 */
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "Theme/tsDrawingResources.h"
#include "Settings/tsPathSettingsStore.h"
#include "Settings/tsSettings.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFixtureLibrary, kbFixtureLibrary);

tsFixtureLibrary* gFixtureLibrary = nullptr;

namespace
{
const platform::HookSlot kLibrarySlot("gFixtureLibrary", [] { return gFixtureLibrary != nullptr; });
} // namespace

namespace
{
// Temp-file names keep only letters, digits, blanks, "-" and "_", and stay short.
wxString TempPrefix(const wxString& text)
{
    wxString prefix;
    for (wxUniChar c : text)
    {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
        if (keep)
        {
            prefix += c;
        }
        // Tested after the append, so the prefix stops at exactly 64 characters. Dropped
        // characters leave no gap: "Spot/1:8" gives "Spot18".
        if (prefix.length() >= 64)
        {
            break;
        }
    }
    return prefix;
}
} // namespace

tsFixtureLibrary::tsFixtureLibrary(wxWindow* mainWindow) : kbFixtureLibrary(mainWindow)
{
    SetDefaultFixtureColour(GetTextColour());
}

void tsFixtureLibrary::StoreLibraryPaths()
{
    // The settings dialog takes the paths into its fields and stores its Paths page; without
    // one (tools, tests) the store alone is brought up to date.
    if (tsPathSettingsStore::Run())
    {
        return;
    }
    // Get(false) does not create a configuration object on demand; when none is set, nothing is
    // stored.
    if (wxConfigBase* config = wxConfigBase::Get(false))
    {
        gSettings.SavePathSettings(*config);
        tsSettings::FlushStore(*config);
    }
}

wxBitmap tsFixtureLibrary::GetMessageBitmap()
{
    return wxBitmap(GetMessageBitmapXpm());
}

wxString tsFixtureLibrary::GetLibraryPath() const
{
    return gSettings.FixtureLibraryLocation;
}

void tsFixtureLibrary::SetLibraryPath(const wxString& path)
{
    gSettings.FixtureLibraryLocation = path;
}

wxString tsFixtureLibrary::GetCustomLibraryPath() const
{
    return gSettings.CustomFixtureLibraryLocation;
}

void tsFixtureLibrary::SetCustomLibraryPath(const wxString& path)
{
    gSettings.CustomFixtureLibraryLocation = path;
}

void tsFixtureLibrary::SaveUsedFixtures(wxXmlNode* usedFixtures)
{
    if (usedFixtures == nullptr)
    {
        return;
    }
    for (const auto& fixture : GetFixtures())
    {
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "LibFixture");
        element->AddAttribute("manufacturer", fixture->GetManufacturer());
        element->AddAttribute("type", fixture->GetName());
        element->AddAttribute("mode", fixture->GetMode());
        element->AddAttribute("blob", fixture->GetText());
        // The parent node takes ownership of the element, so it is not deleted here.
        usedFixtures->AddChild(element);
    }
}

void tsFixtureLibrary::LoadUsedFixtures(const wxXmlNode* usedFixtures)
{
    if (usedFixtures == nullptr)
    {
        return;
    }
    for (const wxXmlNode* child = usedFixtures->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("LibFixture"))
        {
            continue;
        }
        // A false answer ends the whole load, not just this element; definitions added before it
        // stay.
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        const wxString manufacturer = child->GetAttribute("manufacturer");
        const wxString type = child->GetAttribute("type");
        // The mode is kept as written, colons included, so that the show's fixtures find
        // their definition again under the same mode.
        const wxString mode = child->GetAttribute("mode");
        const wxString blob = child->GetAttribute("blob");

        // All three names must match exactly, case included. A definition already held wins: the
        // show's text for it is not parsed.
        bool cached = false;
        for (const auto& f : GetFixtures())
        {
            if (f->GetManufacturer() == manufacturer && f->GetName() == type &&
                f->GetMode() == mode)
            {
                cached = true;
                break;
            }
        }
        if (cached)
        {
            continue;
        }

        wxFFile temp;
        const wxString path =
            wxFileName::CreateTempFileName(TempPrefix(manufacturer + type + mode), &temp);
        // Without an open temporary file only this definition is skipped; the loop goes on with
        // the next.
        if (path.empty() || !temp.IsOpened())
        {
            continue;
        }
        // Lengths are compared in UTF-8 bytes, not characters: "é" is one character but two bytes.
        const wxScopedCharBuffer utf8 = blob.utf8_str();
        const bool written = temp.Write(utf8.data(), utf8.length()) == utf8.length();
        // Closing flushes the buffered text, which must be on disk before the file is opened again
        // by its path.
        temp.Close();
        if (written)
        {
            auto file = OpenConfigFile(path, false);
            AddFixture(std::make_shared<kbLibFixture>(*file, manufacturer, type, mode, this));
        }
        // Reached after a short write too, so a text that was not parsed leaves no temporary file
        // behind.
        wxRemoveFile(path);
    }
}
