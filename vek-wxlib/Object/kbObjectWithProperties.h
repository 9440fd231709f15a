#pragma once
// Base of every document object: an ordered list of properties under category headings
// (the properties are owned by the concrete class, the list only refers to them), lookups by
// name, selection and modified state, XML and TLV forms, list columns and view hooks.
// Use from the user-interface thread only.
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "Object/kbObjectWithReference.h"

class kbPool;
class kbProperty;
class kbPropertyGridLink;
class kbTlvStream;
class kbUndoController;
class wxXmlNode;
class wxListItem;
class wxMenu;
class wxCommandEvent;
class wxTreeCtrl;
class wxTreeItemId;
class wxPGChoices;

using kbPropertyList = std::vector<kbProperty*>;

/// Modes of kbObjectWithProperties::WriteTlv.
enum class kbTlvMode
{
    AllValues = 0,
    ReadRequest = 1,
    SelectedValues = 2,
};

class kbObjectWithProperties : public kbObjectWithReference
{
public:
    explicit kbObjectWithProperties(kbPropertyGridLink* ownerGrid = nullptr);
    ~kbObjectWithProperties() override;

    // Events: a property-changed event sent here records its client data as last changer.
    void SendEvent(wxEventType type, void* clientData = nullptr, int value = -1,
                   wxString text = wxString()) override;

    virtual void CopyValuesFrom(kbObjectWithProperties* other);
    virtual kbObjectWithProperties* Create(void* arg = nullptr);
    /// Writes the object as one child element of parent (placed in front of its children).
    virtual void SaveToXml(wxXmlNode* parent);
    /// True when SaveToXml reads only this object and its own properties and changes nothing:
    /// a comparison with the saved file then writes several such objects at once, each on
    /// its own thread. Only for a class whose whole writing path was checked for that.
    virtual bool SavesToXmlAlone() const { return false; }
    virtual void SaveChildrenToXml(wxXmlNode* element);
    virtual void LoadFromXml(wxXmlNode* element);
    virtual void LoadChildrenFromXml(wxXmlNode* element);
    /// Display text of the property named by the part of name before its first ".".
    virtual wxString GetValueString(const wxString& name);
    virtual void FillListItem(const wxString& columnName, wxListItem& item);
    virtual void SetSelected(bool select, bool notify = true, bool third = false);
    virtual void AddMenuItems(wxMenu* menu);
    virtual void OffsetCopy(int arg);
    virtual void OnMenuCommand(wxCommandEvent& event, void* arg);
    virtual void UpdateChoices(kbProperty* property, wxPGChoices& choices);
    virtual void OnPropertyChanged(const wxString& name);
    /// The base's has no work: it marks the tick empty (TookEmptyTick), and the main timer
    /// then leaves the object out until AskForTicks. An override never calls it.
    virtual void OnTick(long elapsedMs);
    /// False while OnTick would have nothing to do: the main timer then leaves the object
    /// out until AskForTicks. A class overriding OnTick without knowing keeps true.
    virtual bool HasTickWork() const { return true; }
    static constexpr long NoTickDue = -1;
    /// A rest without a timeout that still keeps its time: CatchUpTicks hands it the rest
    /// when it asks for ticks again.
    static constexpr long TickDueNever = 1L << 50;
    /// Asked when HasTickWork is false: the time after which OnTick has work again (a
    /// timeout), or NoTickDue. The main timer ticks it once that much time passed, or at
    /// AskForTicks if sooner, and first hands it the time it rested (CatchUpTicks).
    virtual long TickDueMs() const { return NoTickDue; }
    /// Before the tick that ends a rest with a timeout: the time rested up to that tick, in
    /// which only time passed (the timeout lies ahead). Countdowns and steps' places in time
    /// move on without acting, so the tick then acts where a tick of every 50 ms would.
    virtual void CatchUpTicks(long restedMs) { OnTick(restedMs); }
    /// Work for OnTick started (any thread): through the waker the main timer set.
    void AskForTicks();
    using TickWaker = std::function<void(kbObjectWithProperties*)>;
    static void SetTickWaker(TickWaker waker);
    /// True once the base's OnTick ran on this thread since the last call; clears it.
    static bool TookEmptyTick();
    virtual void GroupHook(void* arg);
    virtual void OpenView();
    virtual wxString GetColumnValue(int index);
    virtual int GetTreeImage(int kind);
    virtual wxTreeItemId AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                     const wxTreeItemId& item);
    virtual wxArrayString GetColumnNames();
    virtual wxString GetHtmlHeader();
    virtual wxString GetHtmlRow();
    virtual wxString GetHtmlFooter();
    virtual int Compare(kbObjectWithProperties* other);
    virtual void OnSelectionChanged(bool selected);

    void AddProperty(kbProperty* property);
    void InsertPropertyInCategory(kbProperty* property, const wxString& categoryLabel);
    /// Adds heading after the category named existingCategory, once.
    void InsertIntoCategory(kbProperty* heading, const wxString& existingCategory, bool setId);
    void RemoveProperty(kbProperty* property);
    kbProperty* FindProperty(const wxString& name) const;
    kbProperty* FindPropertyByLabel(const wxString& label) const;
    /// Plain value text (GetValueText(0)) of the named property; masked for passwords.
    wxString GetValueText(const wxString& name) const;
    wxString GetValueTextByLabel(const wxString& label) const;
    const kbPropertyList& GetProperties() const { return m_Properties; }
    kbPropertyList& GetProperties(kbPropertyList& list) const;
    bool GetCategoryProperties(int tlvId, kbPropertyList& list) const;
    wxArrayString GetPropertyNamesInCategory(const wxString& category) const;
    kbPropertyList& GetFlaggedProperties(kbPropertyList& list) const;
    wxArrayString GetColumnLabels();
    bool ClearChangedFlags();
    void SetModifiedBy(void* lastChanger, bool modified);
    void SetElementName(const wxString& name) { m_ElementName = SpacesToUnderscores(name); }
    wxString GetElementName() const { return m_ElementName; }
    bool IsSelected() const { return m_Selected; }
    bool IsModified() const { return m_Modified; }
    void* GetLastChanger() const { return m_LastChanger; }
    kbPropertyGridLink* GetOwnerGrid() const { return m_OwnerGrid; }
    void SetOwnerGrid(kbPropertyGridLink* grid) { m_OwnerGrid = grid; }
    kbUndoController* GetUndoController() const { return m_UndoController; }
    void SetUndoController(kbUndoController* controller) { m_UndoController = controller; }
    bool IsPrintable() const { return m_Printable; }
    /// The pool that holds the object: the first pool that took it in (kbPool::Add) until
    /// that pool takes it out again (Remove); null before and after. Member lists
    /// (kbPool::SetMemberList) never hold. Clear and a pool's end leave it set: a pool that
    /// holds objects deletes them or takes them out before it ends.
    kbPool* GetHoldingPool() const { return m_HoldingPool; }
    static wxString SpacesToUnderscores(const wxString& text);

    void WriteTlv(kbTlvStream& stream, kbTlvMode mode, const kbPropertyList* list = nullptr);
    void ReadTlv(kbTlvStream& stream);
    bool CompareTlv(kbTlvStream& stream, kbPropertyList& list);

    bool m_Printable = true;

protected:
    /// pool has just become the one that holds the object.
    virtual void OnHeldBy(kbPool& pool);

    kbPropertyList m_Properties;
    wxString m_CurrentCategory;
    wxString m_ElementName;
    bool m_Selected = false;
    bool m_Modified = false;
    void* m_LastChanger = nullptr;
    kbPropertyGridLink* m_OwnerGrid = nullptr;
    kbUndoController* m_UndoController = nullptr;
    wxArrayString m_ColumnLabels;
    wxArrayString m_ColumnNames;
    int m_CategoryCounter = 0;
    int m_ItemCounter = 0;

private:
    friend class kbPropertyLayout;
    friend class kbPool;
    template <class Visit> void WalkTlv(kbTlvStream& stream, Visit visit);
    /// kbPool's calls as it takes the object in and out.
    void TakenInBy(kbPool& pool);
    void TakenOutBy(const kbPool& pool);

    kbPool* m_HoldingPool = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbObjectWithProperties);
};
