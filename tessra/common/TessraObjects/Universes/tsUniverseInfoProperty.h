#pragma once
// A universe's "Info" text, "%d Channels, %d Fps". The once-a-second step of a receiving
// universe hands it the frame length and the rate, and the text is written only when
// something reads it: a steady stream moves its rate by one most seconds, and of thousands of
// receiving universes few are on screen. Every virtual reader (lists, the property grid, the
// web remote, copies, comparisons) and Text() see the current text; the base's GetValue and
// GetValueRef the one written last. User-interface thread.
#include "Object/kbStringProperty.h"

class tsUniverseInfoProperty : public kbStringProperty
{
public:
    /// The text becomes "length Channels, rate Fps" (marked changed, written when read).
    void SetCounts(int length, int rate);
    /// The current text.
    const wxString& Text() const;

    void SetValue(const wxString& value) override;
    void SetValueFromCopy(const kbValueCopy* copy) override;
    bool SetValueFromVariant(const wxVariant& variant) override;
    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page) override;
    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override;
    wxString GetValueText(int flags = 0) const override;
    int CompareValue(const kbProperty* other) const override;
    wxVariant GetVariant() const override;
    void WriteTlv(kbTlvStream& block) override;
    bool CompareTlv(const kbTlvStream& item) const override;

private:
    /// Writes a pending text; the text is the property's value, so a reader that is const
    /// writes it too.
    void Write() const;

    bool m_Pending = false;
    int m_Length = 0;
    int m_Rate = 0;
};
