#pragma once
// An observable, bounded list of objects with properties. It never owns its objects: it
// deletes one only when Remove or Clear is asked to. Sends kbEVT_POOL_CHANGED with GetInt
// 6002 added / 6003 removed (the object as client data), 6005 cleared, 6006 and 6007 around a
// batch. Use from the user-interface thread only.
#include <cstdint>
#include <memory>
#include <typeinfo>

#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbObjectWithReference.h"

class kbPoolClassIndex;
class kbPoolFilter;
class kbPoolKindIndex;
class kbUndoController;

class kbPool : public kbObjectWithReference
{
public:
    static constexpr int kUnlimited = 2147483647;

    explicit kbPool(int capacity = kUnlimited);
    ~kbPool() override;

    /// False on a full pool (checked first, also for an object already present).
    virtual bool Add(kbObjectWithProperties* object, bool notify = true,
                     bool allowDuplicates = false);
    void Remove(kbObjectWithProperties* object, bool notify = true, bool stopAfterFirst = true,
                bool deleteObject = false);
    virtual void Clear(bool notify = true, bool deleteObjects = false, bool deselect = true);
    /// Takes the objects that are in the pool out of it at once and deletes them, in the order
    /// given, each once, without notices: Remove(object, false, false, true) for each, but the
    /// list is searched once rather than per object (a show of 100,000 fixtures ends in a
    /// moment). The objects still to go are out of the pool already while one is deleted.
    /// Listeners get one kbEVT_POOL_DELETING for the batch before the first is deleted.
    void DeleteObjects(const kbObjectWithPropertiesPool& objects);
    void BeginUpdate();
    void EndUpdate(bool post = false);

    const kbObjectWithPropertiesPool& GetObjects() const { return m_Objects; }
    /// Appends the pool's objects that pass filter to list and drops from list what fails it
    /// (kbPoolFilter::FilterInto). A filter of one kind ("GenericDescription==Fixture") is read
    /// from the kind index: the objects of other kinds are not looked at.
    kbObjectWithPropertiesPool* GetFilteredObjects(kbObjectWithPropertiesPool* list,
                                                   const wxString& filter);
    /// True when filter is "GenericDescription==kind" alone, a kind the filter reads as
    /// written (no escapes, separators or spaces at its ends): what GetObjectsOfKind gives.
    static bool IsKindFilter(const wxString& filter, wxString& kind);
    /// The objects whose "GenericDescription" text is kind, in the pool's order: what the
    /// filter "GenericDescription==kind" gives, from an index that reads each object as it
    /// joins (kbPoolKindIndex) rather than every object at each look. Valid until the pool's
    /// next change.
    const kbObjectWithPropertiesPool& GetObjectsOfKind(const wxString& kind);
    /// The objects of exactly that class, in the pool's order, from an index that reads each
    /// object once as it joins (kbPoolClassIndex). Valid until the pool's next change.
    const kbObjectWithPropertiesPool& GetObjectsOfClass(const std::type_info& type);
    /// The index behind GetObjectsOfKind; null before the first look by kind.
    const kbPoolKindIndex* GetKindIndex() const { return m_KindIndex.get(); }
    kbObjectWithPropertiesPool* GetSelectedObjects(kbObjectWithPropertiesPool* list,
                                                   const wxString& filter = wxString());
    kbObjectWithProperties* GetFirstSelected(const wxString& filter = wxString());
    kbObjectWithPropertiesPool* GetObjectsOfType(kbObjectWithPropertiesPool* list,
                                                 const wxString& kind);
    void DeselectAll(bool notify = true);
    void DeselectSelected(bool notify = true);
    kbObjectWithProperties* GetNext(kbObjectWithProperties* object, bool wrap);
    kbObjectWithProperties* GetPrevious(kbObjectWithProperties* object, bool wrap);

    /// The undo steps of the document the pool holds (not owned; null: none), for whoever is
    /// handed the pool and records changes of its objects.
    kbUndoController* GetUndoController() const { return m_UndoController; }
    void SetUndoController(kbUndoController* undo) { m_UndoController = undo; }

    /// A list over objects other pools hold (a VLAN's members, a universe's fixtures, a sorted
    /// copy): it never becomes an object's holding pool (GetHoldingPool).
    void SetMemberList() { m_MemberList = true; }
    bool IsMemberList() const { return m_MemberList; }

    int GetCapacity() const { return m_Capacity; }
    std::size_t GetCount() const { return m_Objects.size(); }
    bool Contains(const kbObjectWithProperties* object) const;
    kbPoolFilter& GetFilter();
    /// Changes with every change of the list and differs between pools, so an index built
    /// from the list (kbPoolTypeIndex) knows when it is stale.
    std::uint64_t GetVersion() const { return m_Version; }
    /// The version of the last change that was more than objects added at the end: an index
    /// built at this version or later need only look at the objects past those it saw.
    std::uint64_t GetRewriteVersion() const { return m_RewriteVersion; }

protected:
    /// Every change of m_Objects calls this, derived classes' changes too.
    void Changed();

    /// Made at the first filtering (GetFilter): most pools, a universe's fixtures, never are.
    std::unique_ptr<kbPoolFilter> m_Filter;
    int m_Capacity;
    kbObjectWithPropertiesPool m_Objects;

private:
    /// A change that only added objects at the end (Changed, for anything else).
    void Appended();

    kbUndoController* m_UndoController = nullptr;
    bool m_MemberList = false;
    std::uint64_t m_Version = 0;
    std::uint64_t m_RewriteVersion = 0;
    /// Made at the first look by kind; told of each object appended while it is in step.
    std::unique_ptr<kbPoolKindIndex> m_KindIndex;
    /// Made at the first look by class.
    std::unique_ptr<kbPoolClassIndex> m_ClassIndex;
};
