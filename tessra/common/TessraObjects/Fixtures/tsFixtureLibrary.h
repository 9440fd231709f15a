#pragma once
// The application's fixture library: the shared library object with the application's
// colour, picture and path storage (the process-wide settings), plus the "UsedFixtures"
// section of a show, which carries the cached library fixtures so that a show opened
// elsewhere still has their definitions. One instance, gFixtureLibrary, made by the main
// window. User-interface thread only.
#include <wx/xml/xml.h>

#include "FixtureLibrary/kbFixtureLibrary.h"

class tsFixtureLibrary : public kbFixtureLibrary
{
public:
    explicit tsFixtureLibrary(wxWindow* mainWindow = nullptr);

    void StoreLibraryPaths() override;
    wxBitmap GetMessageBitmap() override;
    wxString GetLibraryPath() const override;
    void SetLibraryPath(const wxString& path) override;
    wxString GetCustomLibraryPath() const override;
    void SetCustomLibraryPath(const wxString& path) override;

    /// Appends one "LibFixture" element per cached fixture, in cache order.
    void SaveUsedFixtures(wxXmlNode* usedFixtures);
    /// Adds the stored definitions to the cache; one already cached is kept. The stored
    /// text is read with includes off, so a show cannot make the program read other files.
    void LoadUsedFixtures(const wxXmlNode* usedFixtures);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFixtureLibrary);
};

/// The program's library; null until the main window has made it.
extern tsFixtureLibrary* gFixtureLibrary;
