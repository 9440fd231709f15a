#pragma once
// Records property values before they change and puts them back on Undo/Redo. A step is the
// list of (property, value copy) pairs of one user action; each list keeps at most 30 steps,
// newest first. One controller serves the whole application; objects and properties drop
// their entries when they die. Use from the user-interface thread only.
#include <deque>
#include <vector>

#include "Object/kbObject.h"

class kbProperty;
class kbObjectWithProperties;
struct kbValueCopy;

struct kbUndoEntry
{
    kbProperty* property = nullptr; ///< not owned
    kbValueCopy* copy = nullptr;    ///< owned, freed through property->DeleteValueCopy
};
using kbUndoProperyList = std::vector<kbUndoEntry>;
using kbUndoList = std::deque<kbUndoProperyList>; ///< newest step first

class kbUndoController : public kbObject
{
public:
    static constexpr std::size_t kMaxSteps = 30;

    kbUndoController() = default;
    ~kbUndoController() override;
    kbUndoController(const kbUndoController&) = delete;
    kbUndoController& operator=(const kbUndoController&) = delete;

    void BeginUndoStep();
    void BeginRedoStep();
    /// Takes ownership of copy (a null copy is ignored).
    void AddUndoValue(kbProperty* property, kbValueCopy* copy);
    void AddRedoValue(kbProperty* property, kbValueCopy* copy);
    void Undo();
    void Redo();
    /// Drops the oldest step of list (the undo list when null).
    void DeleteLastStep(kbUndoList* list = nullptr);
    /// Drops the newest step of list (the undo list when null).
    void DeleteFirstStep(kbUndoList* list = nullptr);
    void Clear();
    void RemoveObjectEntries(kbObjectWithProperties* object);
    void RemovePropertyEntries(kbProperty* property);

    std::size_t GetUndoCount() const { return m_UndoList.size(); }
    std::size_t GetRedoCount() const { return m_RedoList.size(); }
    kbUndoList& GetUndoList() { return m_UndoList; }
    kbUndoList& GetRedoList() { return m_RedoList; }

private:
    static void Release(kbUndoProperyList& step);
    static void Trim(kbUndoList& list);
    void Apply(kbUndoList& from, bool undo);

    kbUndoList m_UndoList;
    kbUndoList m_RedoList;
};
