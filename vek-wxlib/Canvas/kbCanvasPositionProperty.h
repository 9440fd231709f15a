#pragma once
// Where a canvas object sits: its centre x and y in canvas units, optionally a third coordinate
// z. Shown in the grid as a summary cell with one child cell per coordinate, written in XML as
// one child element (named by the label) with an attribute per coordinate, and edited in series
// when several objects are selected ("100" lays them out in a row, "100/80" start and step).
// Owned by its canvas object (a member). User-interface thread only.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "Object/kbMultiProperty.h"

class kbCanvasPositionProperty : public kbMultiProperty
{
public:
    kbCanvasPositionProperty();
    ~kbCanvasPositionProperty() override;

    /// Two coordinates (three with hasZ), all 0; the label is also the XML element's name.
    void Init(kbObjectWithProperties* owner, const wxString& label, bool hasZ, std::uint32_t flags);
    /// As Init with like's label, coordinate count and flags; its texts are shared, not looked
    /// up again (every canvas object starts from the same position).
    void InitAs(kbObjectWithProperties* owner, const kbCanvasPositionProperty& like);

    /// The coordinate widened to double; 0 for an index past the sub-values.
    double GetValue(int index) const;
    /// Stores a coordinate; marks the property changed when the value differs.
    void SetValue(float value, int index);
    void OffsetBy(int delta);
    /// The edit rule for one coordinate; previous is the same property of the object handled
    /// just before in a grid edit (or null).
    void SetValueFromText(int index, const wxString& text, kbProperty* previous);
    /// Coordinate index from a variant (a text is read as a number, non-numbers give 0); a
    /// null variant changes nothing.
    void SetValueFromVariant(const wxVariant& variant, int index);

    bool HasZ() const { return m_HasZ; }
    int GetCoordinateCount() const { return static_cast<int>(m_Values.size()); }
    /// "x: 12.50 y: -3.00 " (the parent cell's text, trailing blank kept).
    wxString GetSummaryText() const;
    /// "12.50" (a child cell's text).
    wxString GetCoordinateText(int index) const;

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    bool ReadXmlAttribute(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override;
    void SetValueFromCopy(const kbValueCopy* copy) override;
    /// "x=1, y=2" or "1, 2"; "*" keeps a coordinate. False when nothing could be read.
    bool SetValueFromVariant(const wxVariant& variant) override;
    /// "x=12.50, y=-3.00"; "-0.00" is written "0.00".
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override { return wxVariant(); }
    /// Positions are not copied with an object's values.
    void CopyFrom(const kbProperty*) override {}

    /// Two or three coordinates, held in the property itself: every canvas object has one, and
    /// walks over thousands of objects (centre, mirror, scale) read them.
    class Coordinates
    {
    public:
        void assign(std::size_t count, float value)
        {
            m_Size = static_cast<std::uint8_t>(std::min(count, m_Data.size()));
            std::fill_n(m_Data.begin(), m_Size, value);
        }
        std::size_t size() const { return m_Size; }
        float& operator[](std::size_t i) { return m_Data[i]; }
        float operator[](std::size_t i) const { return m_Data[i]; }
        const float* begin() const { return m_Data.data(); }
        const float* end() const { return m_Data.data() + m_Size; }

    private:
        std::array<float, 3> m_Data{};
        std::uint8_t m_Size = 0;
    };
    Coordinates m_Values;
    wxString m_ElementName;
    bool m_HasZ = false;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbCanvasPositionProperty);
};
