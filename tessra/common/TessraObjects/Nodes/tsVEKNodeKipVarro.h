#pragma once
// The 24-port node of the Zel line, built from four exchangeable connector modules: bays A and
// B on the front, C and D on the back; a front bay and its back partner serve the same twelve
// ports, so fitting one empties the other. Its poll reply's node report is its temperature.
// Pool-owned; user-interface thread only.
#include <array>

#include "Object/kbCategoryProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbStringProperty.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

class tsVEKNodeKipVarro : public tsVEKNodeV3
{
public:
    enum Module
    {
        Empty = 0,
        EtherCon = 1,
        Rj45 = 2,
    };
    enum Bay
    {
        BayA,
        BayB,
        BayC,
        BayD,
    };
    static constexpr int BayCount = 4;

    tsVEKNodeKipVarro();
    ~tsVEKNodeKipVarro() override = default;

    void OnPropertyChanged(const wxString& key) override;
    wxString GetFrontSvg() override;
    wxString GetBackSvg() override;
    void OnArtPollReply(std::span<const std::uint8_t> reply) override;
    void UpdateStatus() override;
    int GetExtraImageCount() const override { return 2; }
    wxString GetExtraImageSvg(int index) override;
    void FillClickRegions(tsClickRegionList& regions) override;
    /// Second pass only: the connector glyph and alias of a port region.
    void DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                   double scale, bool after) override;
    /// The bay letters in white.
    void DrawPortTexts(wxGraphicsContext* gc, double scale, bool front) override;
    /// The fitted inserts of the side's bays; an empty bay is a dark blue plate.
    void DrawPortSymbols(wxGraphicsContext* gc, double scale, bool front,
                         const std::vector<wxBitmap>& pictures) override;
    void ParseConfigReply(std::span<const std::uint8_t> reply) override;

    kbEnumProperty& GetModule(int bay) { return m_Modules[static_cast<std::size_t>(bay)]; }
    wxString GetTemperature() const { return m_Temperature.GetValue(); }
    /// Set when the module kinds changed; the view refills the regions and clears it.
    bool AreClickRegionsOutdated() const { return m_ClickRegionsOutdated; }
    void SetClickRegionsOutdated(bool outdated) { m_ClickRegionsOutdated = outdated; }

protected:
    std::array<tsBidirectionalPortProperty, 24> m_PortProperties;
    kbStringProperty m_Temperature;
    kbCategoryProperty m_ModuleCategory;
    std::array<kbEnumProperty, BayCount> m_Modules;
    bool m_ClickRegionsOutdated = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeKipVarro);
};
