/*
 * Defines which sections a show file has and who writes and reads each one. The constructor fills
 * the table with bare entries, and Standard then attaches writers and readers by element name.
 * Writers put the objects they find in the context's pool or library below the section's element;
 * readers turn that element's children back into objects. Pool and library come with each call and
 * are not stored in the table, so a missing one simply leaves that section unwritten or unread.
 */
#include "TessraMain/tsShowSections.h"

#include <utility>

#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbObjectXml.h"
#include "Object/kbPool.h"
#include "TessraObjects/tsFixture.h"
#include "TessraObjects/tsFixtureLibrary.h"
#include "TessraObjects/tsFixtureShowContext.h"
#include "TessraObjects/tsGroup.h"
#include "TessraObjects/tsNetworkItem.h"
#include "TessraObjects/tsNetworkItemLookup.h"
#include "TessraObjects/tsNetworkItemServices.h"
#include "TessraObjects/tsUniverse.h"

namespace
{
struct SectionDefinition
{
    // The key by which SetWriter, SetReader and the load find the section, compared exactly;
    // renaming it makes existing files' sections unknown.
    const char* element;
    // Reported as the section starts, so Fixtures spans 30 to 60. A negative value means the
    // section is loaded without a progress report.
    int progress;
    // Untranslated here; the load translates it when it reports progress.
    const char* message;
};

// File order; the load's progress values rise in the same order.
const SectionDefinition kSections[] = {
    {"Universes", 10, "Loading Universes"},
    {"NetworkItems", 20, "Loading Network Items"},
    {"UsedFixtures", -1, ""},
    {"Fixtures", 30, "Loading Fixtures"},
    {"Groups", 60, "Loading Groups"},
    {"Scenes", 70, "Loading Scenes"},
    {"DrawObjects", -1, ""},
    {"Tools", 75, "Loading Tools"},
    {"Layouts", 80, "Loading Layouts"},
    {"CurrentLayout", 90, "Loading Current Layout"},
    {"VLANs", -1, ""},
    {"PSNTrackers", -1, ""},
};
// The fixture and group loaders read their pool from the fixtures' context: the section's
// pool is installed for the one call.
template <typename Load> void WithFixtureContext(kbPool* pool, Load load)
{
    // The previous context is put back before this function returns, because the installed one
    // lives on this stack frame and would otherwise leave a dangling pointer behind.
    tsFixtureContext* previous = &tsFixtureContext::Get();
    tsFixtureShowContext context(pool);
    tsFixtureContext::Install(&context);
    load();
    tsFixtureContext::Install(previous);
}
} // namespace

tsShowSections::tsShowSections()
{
    for (const SectionDefinition& d : kSections)
    {
        Section s;
        s.element = d.element;
        s.progress = d.progress;
        s.message = d.message;
        // Writer and reader are still unset. Until one is attached, a save writes the element
        // without content of its own, and a load keeps it for the next save.
        m_sections.push_back(std::move(s));
    }
}

tsShowSections tsShowSections::Standard()
{
    tsShowSections t;
    // Every object writes its own element, so the pool sections are complete for any kind.
    t.SetWriter("Universes", PoolWriter("GenericDescription==Universe"));
    // Network items are picked by object type, unlike the other pool sections, which filter on the
    // GenericDescription property.
    t.SetWriter("NetworkItems", PoolTypeWriter("NetworkItem"));
    t.SetWriter("UsedFixtures",
                [](wxXmlNode* section, tsShowContext& c)
                {
                    if (c.library != nullptr)
                    {
                        c.library->SaveUsedFixtures(section);
                    }
                });
    t.SetReader("UsedFixtures",
                [](const wxXmlNode* section, tsShowContext& c)
                {
                    if (c.library != nullptr)
                    {
                        c.library->LoadUsedFixtures(section);
                    }
                });
    // Fixtures and groups are written sorted by the listed properties rather than in the order the
    // pool query returns them.
    t.SetWriter("Fixtures",
                SortedPoolWriter("GenericDescription==Fixture", "GenericDescription,GenericID"));
    t.SetWriter("Groups",
                SortedPoolWriter("GenericDescription==Group", "GenericDescription,GenericGroupID"));
    // Scenes and the four sections after it have a writer but no reader. What a load kept for them
    // goes back only while the writer adds nothing: a single scene in the pool is enough to stop
    // the kept scenes from being written.
    t.SetWriter("Scenes", PoolWriter("GenericDescription==Scene"));
    t.SetWriter("DrawObjects", PoolWriter("GenericDescription==Draw Object"));
    t.SetWriter("Tools", PoolWriter("GenericDescription==Tool"));
    t.SetWriter("Layouts", PoolWriter("GenericDescription==Layout"));
    t.SetWriter("VLANs", PoolWriter("GenericDescription==VLAN"));
    t.SetReader("Universes",
                [](const wxXmlNode* section, tsShowContext& c)
                {
                    if (c.pool != nullptr)
                    {
                        tsUniverse::LoadUniverses(section, *c.pool);
                    }
                });
    t.SetReader("NetworkItems",
                [](const wxXmlNode* section, tsShowContext& c)
                {
                    if (c.pool == nullptr)
                    {
                        return;
                    }
                    // The loader is not given a pool, so the context's pool is swapped into the
                    // shared services for this call and the previous one put back afterwards. Code
                    // that runs during the load sees the swapped pool as well.
                    kbPool* previous = tsNetworkItem::Services().pool;
                    tsNetworkItem::Services().pool = c.pool;
                    // The const_cast is there because the loader takes a non-const node; the
                    // fixture and group readers below do the same.
                    tsNetworkItemLookup::LoadNetworkItems(const_cast<wxXmlNode*>(section), false);
                    tsNetworkItem::Services().pool = previous;
                });
    t.SetReader("Fixtures",
                [](const wxXmlNode* section, tsShowContext& c)
                {
                    if (c.pool != nullptr)
                    {
                        WithFixtureContext(
                            c.pool, [section]
                            { tsFixture::LoadFixturesFromXml(const_cast<wxXmlNode*>(section)); });
                    }
                });
    t.SetReader("Groups",
                [](const wxXmlNode* section, tsShowContext& c)
                {
                    if (c.pool != nullptr)
                    {
                        WithFixtureContext(
                            c.pool, [section]
                            { tsGroup::LoadGroupsFromXml(const_cast<wxXmlNode*>(section)); });
                    }
                });
    // TODO: Scenes, DrawObjects, Tools, Layouts, CurrentLayout, VLANs and PSNTrackers get
    // their readers here as their object classes land (a PoolReader with the class's
    // factory, or the class's own loader).
    return t;
}

tsShowSections::Section* tsShowSections::FindSection(const wxString& element)
{
    // Reuses the const lookup. Casting the const away is sound because this method is called on a
    // non-const table, whose entries may be changed.
    return const_cast<Section*>(std::as_const(*this).Find(element));
}

// Returns null for an unknown name, which the load uses to skip foreign elements.
const tsShowSections::Section* tsShowSections::Find(const wxString& element) const
{
    for (const Section& s : m_sections)
    {
        if (s.element == element)
        {
            return &s;
        }
    }
    return nullptr;
}

// False means that no section has this name and the writer was dropped. Standard ignores the
// answer, so a new section must be added to kSections first or its writer and reader vanish
// silently.
bool tsShowSections::SetWriter(const wxString& element, Writer writer)
{
    Section* s = FindSection(element);
    if (s == nullptr)
    {
        return false;
    }
    s->writer = std::move(writer);
    return true;
}

bool tsShowSections::SetReader(const wxString& element, Reader reader)
{
    Section* s = FindSection(element);
    if (s == nullptr)
    {
        return false;
    }
    // Setting a reader also ends the keeping of the section's unread content, so the reader and
    // the section's writer must cover everything that should survive a save.
    s->reader = std::move(reader);
    return true;
}

tsShowSections::Writer tsShowSections::PoolWriter(const wxString& filter)
{
    // The filter is captured by copy because the writer outlives this call; the pool is looked up
    // in the context each time it runs.
    return [filter](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        kbObjectWithPropertiesPool objects;
        c.pool->GetFilteredObjects(&objects, filter);
        SaveObjectsToXml(section, objects);
    };
}

tsShowSections::Writer tsShowSections::SortedPoolWriter(const wxString& filter,
                                                        const wxString& grouping)
{
    // Works as PoolWriter does, except that the grouping, a comma-separated list of property
    // names, decides the order of the elements.
    return [filter, grouping](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        kbObjectWithPropertiesPool objects;
        c.pool->GetFilteredObjects(&objects, filter);
        SaveObjectsSortedToXml(section, objects, grouping, true);
    };
}

tsShowSections::Writer tsShowSections::PoolTypeWriter(const wxString& elementName)
{
    return [elementName](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        kbObjectWithPropertiesPool objects;
        // The string goes to the pool's type query; despite its name it is not used here as the
        // name of an element.
        c.pool->GetObjectsOfType(&objects, elementName);
        SaveObjectsToXml(section, objects);
    };
}

tsShowSections::Reader tsShowSections::PoolReader(const wxString& childElement, Factory factory)
{
    return [childElement, factory](const wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
        {
            // Whitespace between elements arrives as text nodes, and other element names are
            // skipped without a note.
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != childElement)
            {
                continue;
            }
            // The factory may answer null to leave out a child; the remaining children are still
            // read.
            kbObjectWithProperties* object = factory(*child);
            if (object == nullptr)
            {
                continue;
            }
            // The object is filled before it is added, so the pool does not receive a half-loaded
            // one.
            object->LoadFromXml(child);
            // A new object cannot be in the pool yet: skip the duplicate scan.
            if (!c.pool->Add(object, false, true))
            {
                // A refused object still belongs to this loop and is freed here; after a
                // successful Add it must not be deleted.
                delete object;
            }
        }
    };
}
