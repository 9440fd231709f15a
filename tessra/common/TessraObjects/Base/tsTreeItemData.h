#pragma once
// The payload of a resource-tree item: the object the item shows (not owned) and an int that
// is 0 as made here. User-interface thread only.
#include <wx/treebase.h>

class kbObjectWithProperties;

class tsTreeItemData : public wxTreeItemData
{
public:
    tsTreeItemData(int value, kbObjectWithProperties* object) : m_Value(value), m_Object(object) {}
    ~tsTreeItemData() override = default;

    int GetValue() const { return m_Value; }
    kbObjectWithProperties* GetObject() const { return m_Object; }

    int m_Value;
    kbObjectWithProperties* m_Object;
};
