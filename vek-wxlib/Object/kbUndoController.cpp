/*
 * Keeps value copies in two lists of steps and swaps them with the live values on undo and redo. A
 * step is opened with BeginUndoStep, then filled through AddUndoValue. Apply takes the newest step
 * from one list, opens one in the other and saves each current value there before putting the old
 * one back. The lists own the copies but free them through the property, so entries have to go
 * before their property dies.
 */
#include "Object/kbUndoController.h"

#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"

kbUndoController::~kbUndoController()
{
    Clear();
}

void kbUndoController::Release(kbUndoProperyList& step)
{
    for (kbUndoEntry& e : step)
    {
        e.property->DeleteValueCopy(e.copy);
        e.copy = nullptr;
    }
    step.clear();
}

void kbUndoController::Trim(kbUndoList& list)
{
    while (list.size() > kMaxSteps)
    {
        Release(list.back());
        list.pop_back();
    }
}

void kbUndoController::BeginUndoStep()
{
    m_UndoList.emplace_front();
    Trim(m_UndoList);
}

void kbUndoController::BeginRedoStep()
{
    m_RedoList.emplace_front();
    Trim(m_RedoList);
}

void kbUndoController::AddUndoValue(kbProperty* property, kbValueCopy* copy)
{
    if (copy == nullptr || property == nullptr)
    {
        return;
    }
    // The copy already belongs to the controller here, so it is freed when no step is open or the
    // property is kept out of undo.
    if (m_UndoList.empty() || property->HasFlag(kbPROP_NO_UNDO))
    {
        property->DeleteValueCopy(copy);
        return;
    }
    m_UndoList.front().push_back({property, copy});
}

void kbUndoController::AddRedoValue(kbProperty* property, kbValueCopy* copy)
{
    if (copy == nullptr || property == nullptr)
    {
        return;
    }
    if (m_RedoList.empty() || property->HasFlag(kbPROP_NO_UNDO))
    {
        property->DeleteValueCopy(copy);
        return;
    }
    m_RedoList.front().push_back({property, copy});
}

void kbUndoController::Apply(kbUndoList& from, bool undo)
{
    if (from.empty())
    {
        return;
    }
    kbUndoProperyList step = std::move(from.front());
    from.pop_front();
    if (undo)
    {
        BeginRedoStep();
    }
    else
    {
        BeginUndoStep();
    }
    // The current value has to be saved before the old one overwrites it. If 5 was changed to 8,
    // undo stores 8 in the redo step and sets 5; redo does the reverse.
    for (kbUndoEntry& e : step)
    {
        if (undo)
        {
            AddRedoValue(e.property, e.property->GetValueCopy());
        }
        else
        {
            AddUndoValue(e.property, e.property->GetValueCopy());
        }
        e.property->SetValueFromCopy(e.copy);
        if (kbObjectWithProperties* owner = e.property->GetOwner())
        {
            owner->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, undo ? e.property->m_Id : -1,
                             wxString());
        }
    }
    Release(step);
    Trim(undo ? m_RedoList : m_UndoList);
}

void kbUndoController::Undo()
{
    Apply(m_UndoList, true);
}

void kbUndoController::Redo()
{
    Apply(m_RedoList, false);
}

void kbUndoController::DeleteLastStep(kbUndoList* list)
{
    kbUndoList& l = list != nullptr ? *list : m_UndoList;
    if (l.empty())
    {
        return;
    }
    Release(l.back());
    l.pop_back();
}

void kbUndoController::DeleteFirstStep(kbUndoList* list)
{
    kbUndoList& l = list != nullptr ? *list : m_UndoList;
    if (l.empty())
    {
        return;
    }
    Release(l.front());
    l.pop_front();
}

void kbUndoController::Clear()
{
    // An entry has no destructor that frees its copy, so emptying the lists directly would leak;
    // each step is released first.
    while (!m_UndoList.empty())
    {
        DeleteLastStep(&m_UndoList);
    }
    while (!m_RedoList.empty())
    {
        DeleteLastStep(&m_RedoList);
    }
}

namespace
{
template <class Pred> void RemoveIf(kbUndoList& list, Pred pred)
{
    for (kbUndoProperyList& step : list)
    {
        // erase returns the next entry, so the iterator moves on by itself only when nothing was
        // removed. A step left empty stays in the list and still counts.
        for (auto it = step.begin(); it != step.end();)
        {
            if (pred(*it))
            {
                it->property->DeleteValueCopy(it->copy);
                it = step.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}
} // namespace

void kbUndoController::RemoveObjectEntries(kbObjectWithProperties* object)
{
    // GetOwner is asked of each entry's property, so this needs them alive and their owner still
    // set.
    auto pred = [object](const kbUndoEntry& e) { return e.property->GetOwner() == object; };
    RemoveIf(m_UndoList, pred);
    RemoveIf(m_RedoList, pred);
}

void kbUndoController::RemovePropertyEntries(kbProperty* property)
{
    auto pred = [property](const kbUndoEntry& e) { return e.property == property; };
    RemoveIf(m_UndoList, pred);
    RemoveIf(m_RedoList, pred);
}
