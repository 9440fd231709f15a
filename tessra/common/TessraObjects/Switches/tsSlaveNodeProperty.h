#pragma once
// One slave unit of a gigabit switch in the switch's property list: the unit node's DMX ports
// re-initialised as ports of the switch (device port numbers 16 * (unit + 1) + port), their
// names as this property's sub-value names so that grid edits and lookups reach them, the
// unit's cells in the grid, and the unit node written to the show under the switch. The node
// is not owned (the switch owns it). User-interface thread only.
#include <wx/colour.h>
#include <wx/string.h>

#include "Object/kbMultiProperty.h"

class tsBasePortProperty;
class tsBidirectionalPortProperty;
class tsVEKNode;

struct tsSlaveDescription
{
    kbObjectWithProperties* master = nullptr;
    wxString name;
    tsVEKNode* slave = nullptr;
    std::uint32_t flags = 0;
    int portCount = 0;
    int unitNumber = 0;
};

class tsSlaveNodeProperty : public kbMultiProperty
{
public:
    tsSlaveNodeProperty();
    ~tsSlaveNodeProperty() override;

    void Init(const tsSlaveDescription& description);

    tsVEKNode* GetSlaveNode() const { return m_Slave; }
    int GetUnitNumber() const { return m_UnitNumber; }
    int GetPortCount() const;
    /// Port i of the unit, or null.
    tsBidirectionalPortProperty* GetPort(int index) const;
    /// The position of the port among the unit's ports, or -1.
    int FindPort(const tsBasePortProperty* port) const;
    /// The first port edited in the grid since the last call (its mark is cleared), or null.
    tsBidirectionalPortProperty* TakeChangedPort();

    const wxString& GetSoftwareVersion() const { return m_SoftwareVersion; }
    const wxString& GetIpAddressText() const { return m_IpAddress; }
    void SetUnitInfo(const wxString& version, const wxString& ipAddress);

    /// The colour the unit's cells take for the node's status; invalid for no change.
    static wxColour StatusColour(int status);

    // kbProperty
    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void SaveToXml(wxXmlNode* element) override;
    bool ReadXmlAttribute(wxXmlNode* element) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    kbValueCopy* GetValueCopy() override;
    void SetValueFromCopy(const kbValueCopy* copy) override;
    void DeleteValueCopy(kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override;
    bool MatchesName(const wxString& name) const override;
    int QueryHook(void*) override { return 0; }

private:
    void Apply(const tsSlaveDescription& description);
    void RebuildSubNames();

    int m_UnitNumber = 0;
    tsVEKNode* m_Slave = nullptr;
    int m_PortCount = 0;
    wxString m_SoftwareVersion;
    wxString m_IpAddress;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsSlaveNodeProperty);
};
