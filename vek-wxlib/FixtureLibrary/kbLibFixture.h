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
    int GetParameterCount() const { return static_cast<int>(m_Parameters.size()); }
    const kbParameterList& GetParameters() const { return m_Parameters; }
    const kbMacroList& GetMacros() const { return m_Macros; }
    const kbParameterListList& GetCells() const { return m_Cells; }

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

    const wxString& GetManufacturer() const { return m_Manufacturer; }
    void SetManufacturer(const wxString& text) { m_Manufacturer = text; }
    const wxString& GetName() const { return m_Name; }
    void SetName(const wxString& text) { m_Name = text; }
    const wxString& GetMode() const { return m_Mode; }
    void SetMode(const wxString& text) { m_Mode = text; }
    const wxColour& GetColour() const { return m_Colour; }
    void SetColour(const wxColour& colour) { m_Colour = colour; }
    const wxString& GetTypeIdentifier() const { return m_TypeIdentifier; }
    void SetTypeIdentifier(const wxString& text) { m_TypeIdentifier = text; }
    /// The library lines of the definition, each followed by a line feed.
    const wxString& GetText() const { return m_Text; }
    void SetText(const wxString& text) { m_Text = text; }
    const kbFixtureLibrary* GetLibrary() const { return m_Library; }

    bool HasMatrix() const { return m_HasMatrix; }
    bool PositionsGiven() const { return m_PositionsGiven; }
    int GetColumns() const { return m_Columns; }
    int GetRows() const { return m_Rows; }
    int GetStartCorner() const { return m_StartCorner; } ///< 0 ul, 1 ur, 2 ll, 3 lr
    int GetDirection() const { return m_Direction; }     ///< 0 horizontal, 1 vertical
    int GetCellStepping() const { return m_CellStepping; }
    int GetCellLayout() const { return m_CellLayout; }
    const wxArrayString& GetCellParameterNames() const { return m_CellParameterNames; }

    bool HasRgb() const { return m_HasRgb; }
    bool HasCmy() const { return m_HasCmy; }
    bool HasWhite() const { return m_HasWhite; }
    bool HasPanTilt() const { return m_HasPanTilt; }
    bool HasIntensity() const { return m_HasIntensity; }
    bool IsCmyHighlightFull() const { return m_CmyHighlightFull; }
    int GetIntensityChannel() const { return m_IntensityChannel; }
    int GetPanChannel() const { return m_PanChannel; }
    int GetTiltChannel() const { return m_TiltChannel; }
    int GetCyanChannel() const { return m_CyanChannel; }
    int GetMagentaChannel() const { return m_MagentaChannel; }
    int GetYellowChannel() const { return m_YellowChannel; }
    int GetRedChannel() const { return m_RedChannel; }
    int GetGreenChannel() const { return m_GreenChannel; }
    int GetBlueChannel() const { return m_BlueChannel; }
    int GetWhiteChannel() const { return m_WhiteChannel; }

    /// Derived data, run once after reading (an import runs them itself).
    void DetectColourCapabilities();
    void FindStandardMacros();
    void SetEndCellColours();

private:
    friend class kbLibParameter; // places itself in the matrix while it is read
    friend class kbGDTF;         // places channels at their offsets, filling gaps

    void ReadMatrix(tsConfigFile& file);

    wxString m_Manufacturer;
    wxString m_Name;
    wxString m_Mode;
    wxColour m_Colour;
    wxString m_TypeIdentifier;
    wxString m_Text;
    kbParameterList m_Parameters;
    kbMacroList m_Macros;
    bool m_HasMatrix = false;
    bool m_PositionsGiven = false;
    int m_CellColumn = 0;
    int m_CellRow = 0;
    int m_CellCounter = 0;
    int m_Columns = 0;
    int m_Rows = 0;
    int m_PositionCounter = 0;
    int m_StartCorner = 0;
    int m_Direction = 0;
    int m_CellStepping = 0;
    wxArrayString m_CellParameterNames;
    kbParameterListList m_Cells;
    int m_CellLayout = 0;
    bool m_HasRgb = false;
    bool m_HasCmy = false;
    bool m_HasWhite = false;
    bool m_HasPanTilt = false;
    bool m_HasIntensity = false;
    bool m_CmyHighlightFull = false;
    int m_IntensityChannel = -1;
    int m_PanChannel = -1;
    int m_TiltChannel = -1;
    int m_CyanChannel = -1;
    int m_MagentaChannel = -1;
    int m_YellowChannel = -1;
    int m_RedChannel = -1;
    int m_GreenChannel = -1;
    int m_BlueChannel = -1;
    int m_WhiteChannel = -1;
    const kbFixtureLibrary* m_Library = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbLibFixture);
};

using kbFixtureList = std::vector<std::shared_ptr<kbLibFixture>>;
