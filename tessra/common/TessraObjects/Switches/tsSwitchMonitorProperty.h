#pragma once
// The port-mirroring setting of the V2 gigabit switches: one monitor port that receives a copy
// of the other ports' traffic, and per port the direction copied (off, in, out, both). Shown
// as one grid cell with a monitor-port choice and a row per port; kept in the show file only
// (the switch's TLV configuration has no place for it). Owned by its switch; user-interface
// thread only.
#include <array>
#include <cstdint>

#include "Object/kbMultiProperty.h"

class tsVEKSwitchZelV2Base;
class wxPGChoices;

class tsSwitchMonitorProperty : public kbMultiProperty
{
public:
    static constexpr int MaxPorts = 18;
    static constexpr std::uint8_t InvalidDirection = 255;

    tsSwitchMonitorProperty();
    ~tsSwitchMonitorProperty() override = default;

    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags);
    void SetSwitch(tsVEKSwitchZelV2Base* owner);
    void InitSubNames();
    static void FillDirectionChoices(wxPGChoices& choices);

    int GetMonitorPort() const { return m_MonitorPort; }
    void SetMonitorPort(int port) { m_MonitorPort = port; }
    std::uint8_t GetDirection(int port) const;
    void SetDirection(int port, std::uint8_t direction);

    // Grid
    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    wxString GetValueText(int flags = 0) const override;

    // Undo
    kbValueCopy* GetValueCopy() override;
    void SetValueFromCopy(const kbValueCopy* copy) override;
    void DeleteValueCopy(kbValueCopy* copy) override { delete copy; }

    // Show file
    void SaveToXml(wxXmlNode* element) override;
    bool ReadXmlAttribute(wxXmlNode* element) override;

    bool SetValueFromVariant(const wxVariant& variant) override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override;

private:
    int PortCount() const;

    int m_MonitorPort = -1;
    tsVEKSwitchZelV2Base* m_Switch = nullptr;
    std::array<std::uint8_t, MaxPorts> m_Directions{};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsSwitchMonitorProperty);
};
