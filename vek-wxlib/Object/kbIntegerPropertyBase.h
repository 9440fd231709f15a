#pragma once
// The shared body of the 32-bit integer kinds: a value of T with a range (stepping past an end
// wraps to the other end) and, with flag 0x8, a value unique among the objects of its pool.
// Derived adds the grid cell, the edit from the grid and the display text. Instantiated in
// kbIntegerPropertyBase.cpp for each kind.
#include <cstdint>
#include <functional>
#include <limits>

#include "Object/kbProperty.h"

class kbPool;

template <class Derived, typename T> class kbIntegerPropertyBase : public kbProperty
{
public:
    void Init(kbObjectWithProperties* owner, const wxString& label, const wxString& name,
              std::uint32_t flags, T value);

    T GetValue() const { return m_Value; }
    /// Applies the wrap and uniqueness rules; returns the value stored.
    T SetValue(T value);
    void SetRange(T minimum, T maximum);
    T GetMinimum() const { return m_Minimum; }
    T GetMaximum() const { return m_Maximum; }
    void SetPool(kbPool* pool) { m_Pool = pool; }
    /// A grid edit to a value that another object of the owner's kind holds in pool is
    /// refused with a message naming it (unique values are refused so too, not stepped on).
    void RefuseHeldValues(kbPool* pool)
    {
        m_Pool = pool;
        m_RefuseHeld = true;
    }
    /// A grid edit to a value that check refuses (it says why itself) keeps the old value.
    void RefuseEditsThat(std::function<bool(T)> check) { m_EditCheck = std::move(check); }
    /// The other object of the pool, of the owner's kind, whose property of this name holds
    /// value; null for none.
    kbObjectWithProperties* HolderOf(T value) const;
    kbPool* GetPool() const { return m_Pool; }

    void UpdatePGProperty(wxPGProperty* cell) override;
    void SaveToXml(wxXmlNode* element) override;
    kbValueCopy* GetValueCopy() override { return new kbValueCopyOf<T>(m_Value); }
    void SetValueFromCopy(const kbValueCopy* copy) override;
    /// A text that is no whole number ("1e9", "0x10") sets nothing: see LastReadFailed.
    bool SetValueFromVariant(const wxVariant& variant) override;
    void ReadValueText(const wxString& text) override { TakeText(text); }
    /// True when the last value read from a text was no number, so none was taken.
    bool LastReadFailed() const { return m_ReadFailed; }
    int CompareValue(const kbProperty* other) const override;
    int GetInt() const override { return static_cast<int>(m_Value); }
    wxVariant GetVariant() const override
    {
        return wxVariant(static_cast<long>(static_cast<int>(m_Value)));
    }
    bool IsNumeric() const override { return true; }
    double GetDouble() const override { return static_cast<double>(m_Value); }
    void WriteTlv(kbTlvStream& block) override;
    void ReadTlv(const kbTlvStream& item) override;
    bool CompareTlv(const kbTlvStream& item) const override;

    /// Candidate stepped until no other object of the pool holds it.
    T UniqueCheck(T candidate, bool upward) const;

protected:
    kbIntegerPropertyBase() = default;
    /// For a grid edit: false, with the message shown, when value is another object's.
    bool FreeForEdit(T value) const;

    T m_Value = 0;
    T m_Minimum = std::numeric_limits<T>::min();
    T m_Maximum = std::numeric_limits<T>::max();
    kbPool* m_Pool = nullptr;
    bool m_RefuseHeld = false;
    bool m_ReadFailed = false;
    std::function<bool(T)> m_EditCheck;

private:
    /// A value from outside (file, device, text): held inside the range, with a trace line.
    void SetFromOutside(long long candidate);
    /// A number or a text from outside; true when the value changed.
    bool TakeNumber(long long candidate);
    bool TakeText(const wxString& text);
};
