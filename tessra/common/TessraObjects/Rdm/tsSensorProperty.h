#pragma once
// The "Sensors" cell of an RDM device: the count, and one child per sensor with its present
// value, unit, normal and measuring range as the responder describes them. The descriptions
// stay with the device; this property keeps the names and values only. It sends nothing,
// saves nothing and takes nothing from the grid. User-interface thread only.
#include <cstddef>
#include <vector>

#include "Object/kbMultiProperty.h"

class tsRdmDevice;

class tsSensorProperty : public kbMultiProperty
{
public:
    tsSensorProperty() = default;
    tsSensorProperty(kbObjectWithProperties* owner, const wxString& label, std::uint32_t flags)
    {
        Init(owner, label, flags);
    }
    ~tsSensorProperty() override = default;

    void Init(kbObjectWithProperties* owner, const wxString& label, std::uint32_t flags);
    void Clear();
    /// Appends a value; the name is not kept (the descriptions bring the names).
    void AddSensor(const wxString& name, double value);
    void SetNames(const wxArrayString& names);
    /// As SetNames, sharing the list instead of copying it.
    void SetNames(const kbSubNames& names);
    /// The sub-value names as they are shared.
    const kbSubNames& GetSubNameList() const { return m_SubNames; }
    /// Stores a reading of a known sensor and renews the reading time; others are ignored.
    void SetReading(double value, std::size_t index);
    std::size_t GetValueCount() const { return m_Values.size(); }
    wxString GetReadingTime() const { return m_ReadingTime; }

    /// The owner's description text of that sensor; empty without one.
    wxString GetSensorName(std::size_t index) const;
    /// "23.50 <prefix><unit> Normal: 0-60 Min/Max: -20-100"; empty without a value or a
    /// description.
    wxString GetReadingText(std::size_t index) const;
    /// Every reading text, joined with " | ".
    wxString GetValueText(int flags = 0) const override;

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void SaveToXml(wxXmlNode*) override {}
    bool SetValueFromPGProperty(wxPGProperty*, kbProperty*) override { return false; }
    kbValueCopy* GetValueCopy() override { return nullptr; }
    void SetValueFromCopy(const kbValueCopy*) override {}
    void DeleteValueCopy(kbValueCopy*) override {}
    bool SetValueFromVariant(const wxVariant&) override { return false; }
    void UpdatePGProperty(wxPGProperty*) override {}
    int CompareValue(const kbProperty*) const override { return 0; }
    wxVariant GetVariant() const override { return wxVariant(GetValueText()); }
    int QueryHook(void*) override { return 0; }

private:
    const tsRdmDevice* Device() const;

    kbSubNames m_SensorNames; ///< kept in step with the sub-value names
    std::vector<double> m_Values;
    wxString m_ReadingTime;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsSensorProperty);
};
