#pragma once
// A pool kept in order by a list of grouping properties (most significant first), with one
// marker per group seen so that inserts start their scan near their group. A grouped insert
// is announced with kbEVT_POOL_CHANGED and GetInt -1 (no object). Used for printed reports and
// for saving groups and fixtures in order. Use from the user-interface thread only.
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "Object/kbPool.h"

struct kbMarker
{
    wxString m_GroupText;
    int m_StartPosition = 0;
    int m_Level = 0;
    std::vector<std::unique_ptr<kbMarker>> m_Children;
};
using kbMarkerList = std::vector<std::unique_ptr<kbMarker>>;

class kbSortedPool : public kbPool
{
public:
    explicit kbSortedPool(int capacity = kUnlimited);
    /// grouping: property names separated by ",", e.g. "GenericDescription,GenericID".
    kbSortedPool(const wxString& grouping, int capacity);
    ~kbSortedPool() override;

    void AddSortProperty(const wxString& name, int position = -1);
    const wxArrayString& GetSortProperties() const { return m_Grouping; }
    /// The capacity does not apply to grouped inserts.
    bool Add(kbObjectWithProperties* object, bool notify = true,
             bool allowDuplicates = false) override;
    bool Add(kbObjectWithProperties* object, bool notify, bool ignored, bool appendHint);
    void Remove(kbObjectWithProperties* object);
    void Clear(bool notify = true, bool deleteObjects = false, bool deselect = true) override;
    void Regroup();

    /// +1 when a sorts before b on the grouping properties, -1 after, 0 equal.
    int CompareObjects(kbObjectWithProperties* a, kbObjectWithProperties* b) const;

private:
    kbMarker* FindMarker(kbObjectWithProperties* object) const;
    void AddSubMarkers(kbMarker* marker, kbObjectWithProperties* object, int start);
    void AddChildMarker(kbMarker* marker, kbObjectWithProperties* object, int position);
    void InsertSorted(kbObjectWithProperties* object, kbMarker* marker, bool appendHint,
                      bool notify);
    static void LowerStarts(kbMarkerList& markers, int position);

    wxArrayString m_Grouping;
    kbMarkerList m_Markers;
    int m_LastCount = 0;
};

/// Text order of the sorted pool: +1 when a sorts first, 0 equal, -1 when b does. Numbers
/// before texts; runs of digits compare by value.
int CompareNatural(const wxString& a, const wxString& b);
