#pragma once
// Base of every property kind: one named, typed value owned by a kbObjectWithProperties (as a
// rule a member of the concrete class). The owner's list only refers to it. Holds its names
// (shared, see kbPropertyNames), flags, ids and the changed state, and fixes the interface
// through which the grid, XML, undo, lists and TLV handle all kinds alike. Use from the
// user-interface thread only.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "Object/kbObject.h"
#include "Object/kbPropertyNames.h"

class kbObjectWithProperties;
class kbTlvStream;
class wxXmlNode;
class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridInterface;
class wxWindow;
class wxEvent;

/// Bits of kbProperty::m_Flags; the same in every kind.
enum kbPropertyFlag : std::uint32_t
{
    kbPROP_DISABLED = 0x1,     ///< grid cell shown disabled
    kbPROP_HIDDEN = 0x2,       ///< grid cell hidden (position: object not pickable)
    kbPROP_PASSWORD = 0x4,     ///< secret: masked everywhere outside the process, kept out of XML
    kbPROP_UNIQUE = 0x8,       ///< value unique among the objects of the property's pool
    kbPROP_NO_XML = 0x10,      ///< neither written to nor read from XML
    kbPROP_COLUMN = 0x40,      ///< list column and filter field
    kbPROP_ASK = 0x100,        ///< the grid asks GetChangeQuestion before an edit
    kbPROP_TELL_OWNER = 0x200, ///< the grid calls the owner's OnPropertyChanged after an edit
    kbPROP_NO_UNDO = 0x400,    ///< never recorded by the undo controller
    kbPROP_SEQUENCE = 0x800,   ///< sequential numbering in a multi-object edit (unsigned kind)
    kbPROP_NO_TLV = 0x1000,    ///< left out of the TLV encoding
};

/// GetValueText flag: the value in clear even for a password property. Only for code that
/// keeps the value inside the process (copies, TLV to the device, comparisons).
constexpr int kbVALUE_TEXT_CLEAR = 0x1;

/// Text shown in place of a password value.
extern const wxString kbPasswordMask;

/// An undo copy of a value; made by GetValueCopy, freed only by DeleteValueCopy.
struct kbValueCopy
{
    virtual ~kbValueCopy() = default;
};

template <class T> struct kbValueCopyOf : kbValueCopy
{
    explicit kbValueCopyOf(T v) : value(std::move(v)) {}
    T value;
};

class kbProperty : public kbObject
{
public:
    explicit kbProperty(kbObjectWithProperties* owner = nullptr);
    ~kbProperty() override;
    kbProperty(const kbProperty&) = delete;
    kbProperty& operator=(const kbProperty&) = delete;

    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags);
    /// As Init with like's label and name, sharing like's texts without looking them up (like
    /// is the same property of another object, with the same category as this one).
    void InitLike(kbObjectWithProperties* owner, const kbProperty& like, std::uint32_t flags);

    // The texts are shared with the same property of other objects (kbPropertyNames): a
    // reference to one holds until this property's texts are changed.
    const wxString& GetName() const { return m_Names->GetName(); }
    void SetName(const wxString& name);
    const wxString& GetLabel() const { return m_Names->GetLabel(); }
    /// The XML name stays that of the old label until UpdateXmlName.
    void SetLabel(const wxString& label);
    const wxString& GetCategory() const { return m_Names->GetCategory(); }
    void SetCategory(const wxString& category);
    /// Name namePrefix + nameRest and the category together (adding to an object).
    void SetNameAndCategory(const wxString& namePrefix, const wxString& nameRest,
                            const wxString& category);
    const wxString& GetXmlName() const { return m_Names->GetXmlName(); }
    /// The texts this property shares with the same property of other objects.
    const kbPropertyNames& GetNames() const { return *m_Names; }
    kbObjectWithProperties* GetOwner() const { return m_Owner; }
    void SetOwner(kbObjectWithProperties* owner) { m_Owner = owner; }
    bool HasFlag(std::uint32_t flag) const { return (m_Flags & flag) != 0; }
    bool IsPassword() const { return HasFlag(kbPROP_PASSWORD); }

    /// Blanks to "_", &, ', ", <, >, ( and ) removed, then made a valid XML name. An empty text
    /// gives m_XmlName.
    wxString ToXmlName(const wxString& text) const;
    /// The name of the child element that holds this property's attribute ("" = the object's
    /// own element); the same rule that names the category heading's element.
    wxString GetXmlCategoryName() const;

    /// Blanks to "_", parentheses removed; a result that is not a valid XML name has each
    /// offending character written as _xHHHH_ (and a leading "_" before a digit, "-" or ".").
    static wxString MakeXmlName(const wxString& label);
    static bool IsValidXmlName(const wxString& name);
    /// MakeXmlName without its memory of labels already seen.
    static wxString BuildXmlName(const wxString& label);

    /// At most capacity - 1 bytes of the current TLV item, as UTF-8.
    static wxString ReadTlvText(const kbTlvStream& item, int capacity);
    /// One item of the text as UTF-8; false (nothing written) when the encoding passes 400
    /// bytes or the item does not fit.
    static bool WriteTlvText(kbTlvStream& stream, int tlvId, const wxString& text);
    static constexpr int kMaxTlvText = 400;

    // Grid
    virtual wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGridInterface* page);
    /// Applies the value entered in cell; previous is the same property of the object handled
    /// before in the same edit. True when the stored value now differs from the cell's.
    virtual bool SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous);
    /// Blanks the cell (null value) unless it holds this property's value.
    virtual void UpdatePGProperty(wxPGProperty* cell);
    virtual wxString GetChangeQuestion(wxPGProperty* cell);
    /// The question for a new value given as text (masked for a password property).
    wxString GetChangeQuestion(const wxString& newText);
    virtual bool OnButtonClicked(wxPropertyGrid* grid, wxWindow* window, wxEvent& event);
    virtual wxPGProperty* GetPGProperty() { return m_PGProperty; }
    virtual wxPGProperty* GetPGPropertyById(int id);
    virtual void OnPGRightClick(wxPropertyGrid* grid, const wxString& name);

    // XML
    virtual void SaveToXml(wxXmlNode* element) = 0;
    virtual bool LoadFromXml(wxXmlNode* element);
    virtual bool ReadXmlAttribute(wxXmlNode* element);
    /// Takes a value read from a file as text (empty when the file gives none), as
    /// SetValueFromVariant of that text would; a kind that reads text itself skips the variant.
    virtual void ReadValueText(const wxString& text);
    /// The value of element's attribute of that name, in place; null when it has none.
    static const wxString* FindXmlAttribute(const wxXmlNode* element, const wxString& name);

    // Undo
    virtual kbValueCopy* GetValueCopy() { return nullptr; }
    virtual void SetValueFromCopy(const kbValueCopy* copy);
    virtual void DeleteValueCopy(kbValueCopy* copy) { delete copy; }

    // Values
    virtual bool SetValueFromVariant(const wxVariant& variant) = 0;
    /// Plain value text ("yes"/"no", numbers). A password is masked unless flags holds
    /// kbVALUE_TEXT_CLEAR.
    virtual wxString GetValueText(int flags = 0) const = 0;
    virtual wxString GetDisplayText() const { return GetValueText(0); }
    virtual bool IsCategory() const { return false; }
    /// -1 this smaller, 0 equal, 1 otherwise; other is of the same kind.
    virtual int CompareValue(const kbProperty* other) const = 0;
    virtual void UpdateXmlName(const wxString& label);
    virtual int GetInt() const { return 0; }
    virtual int GetIntByIndex(int index) const;
    virtual wxVariant GetVariant() const = 0;
    virtual void SetExpanded(bool expanded) { m_Expanded = expanded; }
    virtual bool IsNumeric() const { return false; }
    virtual double GetDouble() const { return 0.0; }
    virtual bool IsMultiValue() const { return false; }
    virtual bool HasId(int id) const { return id == m_Id; }
    virtual int QueryHook(void*) { return 0; }
    /// Multi-value kinds: true for their own name and "name.subvalue".
    virtual bool MatchesName(const wxString&) const { return false; }
    /// Takes the value of a same-named property of another object (object copies).
    virtual void CopyFrom(const kbProperty* other);

    // TLV
    virtual void WriteTlv(kbTlvStream& block);
    virtual void ReadTlv(const kbTlvStream& item);
    virtual bool CompareTlv(const kbTlvStream& item) const;
    virtual bool HasTlvId(int id) const { return id == m_TlvId; }

    // Pointers, then numbers, then flags: an object holds tens of properties, and this order
    // leaves no padding between them.
    kbObjectWithProperties* m_Owner = nullptr;
    wxPGProperty* m_PGProperty = nullptr;

private:
    const kbPropertyNames* m_Names = kbPropertyNames::Empty();

public:
    std::uint32_t m_Flags = 0;
    int m_EditPosition = 0;
    int m_Id = -1;
    int m_Step = 1;
    int m_TlvId = 0;
    bool m_IsMulti = false;
    bool m_Changed = true;
    bool m_Expanded = false;

private:
    friend class kbPropertyLayout;
    /// Takes next (already held) in place of the present texts.
    void TakeNames(const kbPropertyNames* next);
};

/// "10/2" at position p gives 10 + p * 2; one or two numeric parts, else false.
bool ParseStartStep(const wxString& text, int position, double& number);
/// Parts between separators, trimmed; empty parts kept, a trailing empty part dropped.
wxArrayString SplitString(const wxString& text, const wxString& separator);
/// The leading decimal integer of a text (blanks and a sign allowed), 0 when there is none.
long LeadingInteger(const wxString& text);
/// wxString::ToCDouble with the same result, without the C library's general parser for a
/// plain decimal ("-12", "3.25"): imports read thousands of them.
bool ReadCDouble(const wxString& text, double& value);
/// True when wxString::Trim would take something off either end (an ASCII blank): a text
/// without one is read as it is, without a trimmed copy.
bool HasTrimmedEnds(const wxString& text);
