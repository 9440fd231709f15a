/*
 * Gathers remarks about values that a file load drops or changes. Making a kbLoadNotes puts it on
 * top of a chain linked through m_Outer, and destroying it brings back the one below, so instances
 * must end in the reverse order of their making. Add files a remark with the top instance,
 * Describe renames the newest ones once the object knows its name, and Lines turns what was kept
 * into text.
 */
#include "Object/kbLoadNotes.h"

#include "Object/kbObject.h"
#include "Object/kbObjectWithProperties.h"

namespace
{
kbLoadNotes* gActive = nullptr;
// A counter and not a flag, so that Quiet scopes may nest: notes resume when the outermost one
// ends.
int gQuiet = 0;
} // namespace

kbLoadNotes::kbLoadNotes() : m_Outer(gActive)
{
    gActive = this;
}

kbLoadNotes::~kbLoadNotes()
{
    gActive = m_Outer;
}

kbLoadNotes::Quiet::Quiet()
{
    ++gQuiet;
}

kbLoadNotes::Quiet::~Quiet()
{
    --gQuiet;
}

bool kbLoadNotes::Active()
{
    return gActive != nullptr;
}

wxString kbLoadNotes::NameOf(const kbObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return wxString();
    }
    wxString kind = object->GetElementName();
    kind.Replace("_", " ");
    const wxString name = object->GetValueText("GenericName");
    return name.empty() ? kind : kind + " \"" + name + "\"";
}

void kbLoadNotes::Add(const kbObjectWithProperties* object, const wxString& text)
{
    if (gQuiet > 0)
    {
        return;
    }
    const wxString name = NameOf(object);
    if (gActive == nullptr)
    {
        DebugPrint((name.empty() ? text : name + ": " + text) + "\n");
        return;
    }
    // Counted before the cap is tested: the 1001st note raises the count to 1001 while 1000 stay
    // kept.
    ++gActive->m_Count;
    if (gActive->m_Notes.size() < MaxKept)
    {
        gActive->m_Notes.push_back({object, name, text, false});
    }
}

void kbLoadNotes::Describe(const kbObjectWithProperties* object, const wxString& name)
{
    if (gActive == nullptr || object == nullptr)
    {
        return;
    }
    // Notes of one object stand together at the end: stop at the first of another.
    for (auto it = gActive->m_Notes.rbegin(); it != gActive->m_Notes.rend(); ++it)
    {
        // The pointer is compared, never followed. A note already described ends the walk too, so
        // a name once given is not overwritten.
        if (it->object != object || it->described)
        {
            break;
        }
        it->name = name;
        it->described = true;
    }
}

std::vector<wxString> kbLoadNotes::Lines() const
{
    std::vector<wxString> lines;
    lines.reserve(m_Notes.size());
    for (const Note& n : m_Notes)
    {
        lines.push_back(n.name.empty() ? n.text : n.name + ": " + n.text);
    }
    return lines;
}
