#pragma once
// One fixture type of the library in one mode: its parameters (one per DMX channel,
// grouped into patch parts), macros, matrix layout and the capabilities derived from the
// parameter names. Owns its parameter and macro lists; parameters and macros are shared
// so that users outliving a refresh (CopyFrom) keep theirs. UI thread.
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "FixtureLibrary/kbLibMacro.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbObject.h"

class tsConfigFile;
class kbFixtureLibrary;

class kbLibFixture : public kbObject
{
public:
    static constexpr int CategoryBasic = 0;
    static constexpr int CategoryColour = 1;
    static constexpr int CategoryBeam = 2;
    static constexpr int CategoryOther = 3;

    static constexpr int CapabilityRgb = 1;
    static constexpr int CapabilityCmy = 2;
    static constexpr int CapabilityWhite = 4;

    kbLibFixture();
    /// Reads the fixture block that follows the file's current line. The library (may be
    /// none) gives the default colour and the parameter categories.
    kbLibFixture(tsConfigFile& file, const wxString& manufacturer, const wxString& name,
                 const wxString& mode, const kbFixtureLibrary* library = nullptr);
    ~kbLibFixture() override;

    /// Deep copy. The previous parameters and macros are released, not destroyed while a
    /// user still shares them.
    void CopyFrom(const kbLibFixture& other);

    kbLibParameter* FindParameter(const wxString& name, bool includeMatrix = false) const;
    kbLibParameter* FindParameterWithFine(const wxString& name, bool includeMatrix = false) const;
    kbLibMacro* FindMacro(const wxString& name) const;
    kbLibParameter* GetParameterAt(int position) const;
    int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
    const kbParameterList& GetParameters() const { return m_parameters; }
    const kbMacroList& GetMacros() const { return m_macros; }
    const kbParameterListList& GetCells() const { return m_cells; }

    int GetPartCount() const;
    /// -1 for a part number not below the part count.
    int GetPartSize(int part) const;
    std::vector<int> GetPartSizes() const;
    /// The name of the first parameter of each part.
    wxArrayString GetParameterNames() const;
    /// A fine parameter is listed as its name and " Fine".
    wxArrayString GetPartParameterNames(int part) const;
    wxArrayString GetMacroNames() const;
    /// Names of the non-fine parameters whose base name is in the category, per the
    /// library's parameter lists (Category*).
    wxArrayString GetParameterBaseNames(int category) const;
    /// Capability* bits.
    int GetColourCapabilities() const;

    /// Appends a parameter built elsewhere (an import), taking ownership.
    void AddParameter(std::shared_ptr<kbLibParameter> parameter);
    void AddMacro(std::shared_ptr<kbLibMacro> macro);

    const wxString& GetManufacturer() const { return m_manufacturer; }
    void SetManufacturer(const wxString& text) { m_manufacturer = text; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& text) { m_name = text; }
    const wxString& GetMode() const { return m_mode; }
    void SetMode(const wxString& text) { m_mode = text; }
    const wxColour& GetColour() const { return m_colour; }
    void SetColour(const wxColour& colour) { m_colour = colour; }
    const wxString& GetTypeIdentifier() const { return m_typeIdentifier; }
    void SetTypeIdentifier(const wxString& text) { m_typeIdentifier = text; }
    /// The library lines of the definition, each followed by a line feed.
    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text; }
    const kbFixtureLibrary* GetLibrary() const { return m_library; }

    bool HasMatrix() const { return m_hasMatrix; }
    bool PositionsGiven() const { return m_positionsGiven; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetStartCorner() const { return m_startCorner; } ///< 0 ul, 1 ur, 2 ll, 3 lr
    int GetDirection() const { return m_direction; }     ///< 0 horizontal, 1 vertical
    int GetCellStepping() const { return m_cellStepping; }
    int GetCellLayout() const { return m_cellLayout; }
    const wxArrayString& GetCellParameterNames() const { return m_cellParameterNames; }

    bool HasRgb() const { return m_hasRgb; }
    bool HasCmy() const { return m_hasCmy; }
    bool HasWhite() const { return m_hasWhite; }
    bool HasPanTilt() const { return m_hasPanTilt; }
    bool HasIntensity() const { return m_hasIntensity; }
    bool IsCmyHighlightFull() const { return m_cmyHighlightFull; }
    int GetIntensityChannel() const { return m_intensityChannel; }
    int GetPanChannel() const { return m_panChannel; }
    int GetTiltChannel() const { return m_tiltChannel; }
    int GetCyanChannel() const { return m_cyanChannel; }
    int GetMagentaChannel() const { return m_magentaChannel; }
    int GetYellowChannel() const { return m_yellowChannel; }
    int GetRedChannel() const { return m_redChannel; }
    int GetGreenChannel() const { return m_greenChannel; }
    int GetBlueChannel() const { return m_blueChannel; }
    int GetWhiteChannel() const { return m_whiteChannel; }

    /// Derived data, run once after reading (an import runs them itself).
    void DetectColourCapabilities();
    void FindStandardMacros();
    void SetEndCellColours();

private:
    friend class kbLibParameter; // places itself in the matrix while it is read

    void ReadMatrix(tsConfigFile& file);

    wxString m_manufacturer;
    wxString m_name;
    wxString m_mode;
    wxColour m_colour;
    wxString m_typeIdentifier;
    wxString m_text;
    kbParameterList m_parameters;
    kbMacroList m_macros;
    bool m_hasMatrix = false;
    bool m_positionsGiven = false;
    int m_cellColumn = 0;
    int m_cellRow = 0;
    int m_cellCounter = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_positionCounter = 0;
    int m_startCorner = 0;
    int m_direction = 0;
    int m_cellStepping = 0;
    wxArrayString m_cellParameterNames;
    kbParameterListList m_cells;
    int m_cellLayout = 0;
    bool m_hasRgb = false;
    bool m_hasCmy = false;
    bool m_hasWhite = false;
    bool m_hasPanTilt = false;
    bool m_hasIntensity = false;
    bool m_cmyHighlightFull = false;
    int m_intensityChannel = -1;
    int m_panChannel = -1;
    int m_tiltChannel = -1;
    int m_cyanChannel = -1;
    int m_magentaChannel = -1;
    int m_yellowChannel = -1;
    int m_redChannel = -1;
    int m_greenChannel = -1;
    int m_blueChannel = -1;
    int m_whiteChannel = -1;
    const kbFixtureLibrary* m_library = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibFixture);
};

using kbFixtureList = std::vector<std::shared_ptr<kbLibFixture>>;
