/*
 * Holds the table that ties each section of a show file to the functions that write and read it.
 * The constructor fills the names from one fixed list, and Standard adds the built-in functions,
 * which pass the section's XML element and the show's context on to the object classes. When a
 * section is processed, WriterOf, ReaderOf and ImportReaderOf choose between the table's own
 * function, one joined from elsewhere and the built-in one. Joined functions live in one map for
 * the whole process, while the content kept for sections without a reader is shared between copies
 * of a table.
 */
#include "Show/tsShowSections.h"

#include <utility>

#include <wx/xml/xml.h>

#include "Canvas/kbDrawObject.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbObjectXml.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTrackerXml.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemServices.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Switches/tsVLAN.h"

namespace
{
struct SectionDefinition
{
    const char* element;
    int progress;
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
// The fixture and group loaders read their pool and universes from the fixtures' context: the
// show's own is installed for the one call, or one over the section's pool alone.
template <typename Load> void WithFixtureContext(const tsShowContext& c, Load load)
{
    // The context is global, so the previous one is remembered and put back. poolOnly lives on
    // this stack frame and must not stay installed after the call, which also means that load has
    // to finish its work before it returns.
    tsFixtureContext* previous = &tsFixtureContext::Get();
    tsFixtureShowContext poolOnly(c.pool);
    tsFixtureContext::Install(c.fixtures != nullptr ? c.fixtures : &poolOnly);
    load();
    tsFixtureContext::Install(previous);
}

// One subsystem's pair of functions for a section; either may be empty, and the lookups treat each
// half separately.
struct Joined
{
    tsShowSections::Writer writer;
    tsShowSections::Reader reader;
};
std::map<wxString, Joined>& Joins()
{
    // A local static is created on first use, so a join made during start-up finds the map ready
    // whatever the order in which other globals are initialised.
    static std::map<wxString, Joined> joins;
    return joins;
}

// Asks the fixed list rather than a table, because Join is static and has no table at hand.
bool IsSection(const wxString& element)
{
    for (const SectionDefinition& d : kSections)
    {
        if (element == d.element)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Copies the fixed list in its order, which becomes the order of Sections(). A table made this way
// ignores joins and has only what SetWriter and SetReader give it.
tsShowSections::tsShowSections()
{
    for (const SectionDefinition& d : kSections)
    {
        Section s;
        s.element = d.element;
        s.progress = d.progress;
        s.message = d.message;
        m_Sections.push_back(std::move(s));
    }
}

tsShowSections tsShowSections::Standard()
{
    tsShowSections t;
    // Makes the lookups consult the joined map at each call instead of copying it now; that is how
    // a join made later still reaches this table.
    t.m_FollowsJoins = true;
    const auto builtIn = [&t](const char* element, Writer writer, Reader reader)
    {
        // The name must be one from kSections, as the pointer found is used directly.
        Section* s = t.FindSection(element);
        s->builtInWriter = std::move(writer);
        s->builtInReader = std::move(reader);
    };
    // Every object writes its own element, so the pool sections are complete for any kind.
    builtIn("Universes", PoolWriter("GenericDescription==Universe"),
            [](wxXmlNode* section, tsShowContext& c)
            {
                // Without a pool nothing is read. The section still counts as having a reader,
                // because ReaderOf returns this function whatever the context holds.
                if (c.pool != nullptr)
                {
                    tsUniverse::LoadUniverses(section, *c.pool, tsUniverse::HeldUniverses::KeepBoth,
                                              c.universes);
                }
            });
    // An import brings no second universe of a type and number the show holds: only the
    // first one would ever receive data.
    t.FindSection("Universes")->importReader = [](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool != nullptr)
        {
            tsUniverse::LoadUniverses(section, *c.pool, tsUniverse::HeldUniverses::Skip,
                                      c.universes);
        }
    };
    builtIn("NetworkItems", PoolTypeWriter("NetworkItem"),
            [](wxXmlNode* section, tsShowContext& c)
            {
                if (c.pool == nullptr)
                {
                    return;
                }
                tsNetworkItemLookup::LoadNetworkItems(section, *c.pool, false);
            });
    builtIn(
        "UsedFixtures",
        [](wxXmlNode* section, tsShowContext& c)
        {
            if (c.library != nullptr)
            {
                c.library->SaveUsedFixtures(section);
            }
        },
        [](wxXmlNode* section, tsShowContext& c)
        {
            if (c.library != nullptr)
            {
                c.library->LoadUsedFixtures(section);
            }
        });
    builtIn("Fixtures",
            SortedPoolWriter("GenericDescription==Fixture", "GenericDescription,GenericID"),
            [](wxXmlNode* section, tsShowContext& c)
            {
                // Tested before the fixture context is set up, since the fallback context is built
                // over this same pool.
                if (c.pool != nullptr)
                {
                    WithFixtureContext(c, [section, &c]
                                       { tsFixture::LoadFixturesFromXml(section, *c.pool); });
                }
            });
    builtIn("Groups",
            SortedPoolWriter("GenericDescription==Group", "GenericDescription,GenericGroupID"),
            [](wxXmlNode* section, tsShowContext& c)
            {
                if (c.pool != nullptr)
                {
                    WithFixtureContext(c, [section, &c]
                                       { tsGroup::LoadGroupsFromXml(section, *c.pool); });
                }
            });
    builtIn("DrawObjects", PoolWriter("GenericDescription==Draw Object"),
            [](wxXmlNode* section, tsShowContext& c)
            {
                if (c.pool != nullptr)
                {
                    LoadDrawObjectsFromXml(section, c.pool, gPropertyGrid);
                }
            });
    t.FindSection("DrawObjects")->importReader = [](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool != nullptr)
        {
            // The same loader as for a show, but with no property grid handed to it.
            LoadDrawObjectsFromXml(section, c.pool, nullptr);
        }
    };
    // The trackers are the listener's list, kept whether or not reception is on.
    builtIn(
        "PSNTrackers",
        [](wxXmlNode* section, tsShowContext& c)
        {
            if (c.psn != nullptr)
            {
                tsPSNTrackerXml::SaveTrackers(*c.psn, section);
            }
        },
        [](wxXmlNode* section, tsShowContext& c)
        {
            if (c.psn != nullptr)
            {
                tsPSNTrackerXml::LoadTrackers(*section, *c.psn);
            }
        });
    builtIn("Scenes", PoolWriter("GenericDescription==Scene"),
            [](wxXmlNode* section, tsShowContext& c)
            {
                if (c.pool != nullptr)
                {
                    // Scenes are read under the fixture context as well, like fixtures and groups.
                    WithFixtureContext(c, [section, &c]
                                       { tsScene::LoadScenesFromXml(section, *c.pool); });
                }
            });
    // The main window joins the tools' reader: each loaded tool gets a tool-bar button.
    builtIn("Tools", PoolWriter("GenericDescription==Tool"), {});
    // Kinds whose classes are not in the program: their pool objects (if a subsystem makes
    // some) are written; what a file holds of them is kept and written back.
    builtIn("Layouts", PoolWriter("GenericDescription==Layout"), {});
    // Read after the network items, so the switches take the VLAN list.
    builtIn("VLANs", PoolWriter("GenericDescription==VLAN"),
            [](wxXmlNode* section, tsShowContext& c) { LoadVlans(section, c.pool); });
    return t;
}

bool tsShowSections::Join(const wxString& element, Writer writer, Reader reader)
{
    if (!IsSection(element))
    {
        return false;
    }
    // Replaces the whole pair, not one half: joining "Tools" with a writer and later with only a
    // reader leaves the joined writer empty, and the built-in one is used again.
    Joins()[element] = Joined{std::move(writer), std::move(reader)};
    return true;
}

void tsShowSections::Unjoin(const wxString& element)
{
    // Erasing a name that was never joined does nothing. Tables made by Standard fall back to
    // their built-in functions at the next lookup.
    Joins().erase(element);
}

// The reference points into the section or into the joined map. Unjoining the element destroys a
// joined function, so the reference must not be held across that call; joining other elements
// leaves it valid.
const tsShowSections::Writer& tsShowSections::WriterOf(const Section& section) const
{
    // A table that does not follow joins stops here even when its own writer is empty, and the
    // caller gets an empty function.
    if (section.writer || !m_FollowsJoins)
    {
        return section.writer;
    }
    const auto it = Joins().find(section.element);
    // A join that brought no writer falls through to the built-in one, so joining "Tools" with a
    // reader alone still writes the tools from the pool.
    return it != Joins().end() && it->second.writer ? it->second.writer : section.builtInWriter;
}

// Resolved like WriterOf, but on the reader half alone. For "Layouts" the result is empty until a
// reader is joined or set, so callers must test it before calling.
const tsShowSections::Reader& tsShowSections::ReaderOf(const Section& section) const
{
    if (section.reader || !m_FollowsJoins)
    {
        return section.reader;
    }
    const auto it = Joins().find(section.element);
    return it != Joins().end() && it->second.reader ? it->second.reader : section.builtInReader;
}

const tsShowSections::Reader& tsShowSections::ImportReaderOf(const Section& section) const
{
    // The import reader ranks above a joined reader: joining a reader for "Universes" changes how
    // a show is loaded, but not how universes are imported. Only a reader set on this table
    // overrides both.
    if (section.reader || !section.importReader)
    {
        return ReaderOf(section);
    }
    return section.importReader;
}

const std::vector<wxString>& tsShowSections::ImportableSections()
{
    // The names must match the section names letter for letter. The order is not that of the file:
    // "Layouts" comes before "Tools" here, and "Scenes" after both.
    static const std::vector<wxString> sections = {"Universes", "NetworkItems", "Fixtures",
                                                   "Groups",    "Layouts",      "Tools",
                                                   "Scenes",    "DrawObjects"};
    return sections;
}

void tsShowSections::Keep(const wxXmlNode& section) const
{
    // Indexing creates an empty entry for a new name, which is filled just below; a second section
    // of the same name finds the holder and adds to it. The method can be const because only the
    // map behind the shared pointer changes.
    std::unique_ptr<wxXmlNode>& holder = (*m_Kept)[section.GetName()];
    if (!holder)
    {
        holder = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, section.GetName());
    }
    for (const wxXmlNode* c = section.GetChildren(); c != nullptr; c = c->GetNext())
    {
        // The copy takes the child's whole subtree, and the holder owns it. The source nodes stay
        // with their document, which may be destroyed afterwards.
        holder->AddChild(new wxXmlNode(*c));
    }
}

void tsShowSections::ForgetKept() const
{
    // Clears the map itself and does not replace it, so each copy of the table sees it empty.
    m_Kept->clear();
}

bool tsShowSections::WriteKept(const wxString& element, wxXmlNode* section) const
{
    const auto it = m_Kept->find(element);
    // A missing entry differs from an empty one: a section kept without children gives true below
    // and adds nothing.
    if (it == m_Kept->end() || section == nullptr)
    {
        return false;
    }
    for (const wxXmlNode* c = it->second->GetChildren(); c != nullptr; c = c->GetNext())
    {
        // Copies again instead of handing the nodes over, because the new document owns what is
        // added to it and the next save needs the kept content once more.
        section->AddChild(new wxXmlNode(*c));
    }
    return true;
}

tsShowSections::Section* tsShowSections::FindSection(const wxString& element)
{
    // Casting const away is allowed here because this method is not const, so the table's sections
    // are not const either.
    return const_cast<Section*>(std::as_const(*this).Find(element));
}

// Compares exact names in file order. The pointer refers to an element of m_Sections and holds as
// long as the table exists and is not assigned to.
const tsShowSections::Section* tsShowSections::Find(const wxString& element) const
{
    for (const Section& s : m_Sections)
    {
        if (s.element == element)
        {
            return &s;
        }
    }
    return nullptr;
}

bool tsShowSections::SetWriter(const wxString& element, Writer writer)
{
    Section* s = FindSection(element);
    if (s == nullptr)
    {
        return false;
    }
    // Setting an empty writer takes the table's own one out again, and WriterOf then goes on to
    // the joined or built-in writer.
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
    // This reader serves imports too, since ImportReaderOf looks at it before the import reader.
    s->reader = std::move(reader);
    return true;
}

namespace
{
/// The pool's objects that pass filter; a filter of one kind is read from the pool's kind
/// index, not by a filter of the whole pool for each section of each save and digest, and
/// not copied either. Another filter fills filtered, which the answer then is.
const kbObjectWithPropertiesPool& SectionObjects(kbPool& pool, const wxString& filter,
                                                 kbObjectWithPropertiesPool& filtered)
{
    wxString kind;
    if (kbPool::IsKindFilter(filter, kind))
    {
        // filtered stays untouched on this path, so callers must use the returned reference and
        // not the pool they passed in.
        return pool.GetObjectsOfKind(kind);
    }
    pool.GetFilteredObjects(&filtered, filter);
    return filtered;
}
} // namespace

tsShowSections::Writer tsShowSections::PoolWriter(const wxString& filter)
{
    // The filter is captured by value because the writer is stored in a table and runs long after
    // this call has returned.
    return [filter](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        // Must stay alive until the save below is done, as the reference from SectionObjects may
        // refer to it.
        kbObjectWithPropertiesPool filtered;
        SaveObjectsToXml(section, SectionObjects(*c.pool, filter, filtered));
    };
}

tsShowSections::Writer tsShowSections::SortedPoolWriter(const wxString& filter,
                                                        const wxString& grouping)
{
    return [filter, grouping](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        // A fresh pool for each call, so nothing is carried over from one save to the next.
        kbObjectWithPropertiesPool filtered;
        SaveObjectsSortedToXml(section, SectionObjects(*c.pool, filter, filtered), grouping, true);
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
        // Selects by element name instead of by a filter expression, so there is no kind index to
        // go through and the local pool is always the one that is saved.
        c.pool->GetObjectsOfType(&objects, elementName);
        SaveObjectsToXml(section, objects);
    };
}

tsShowSections::Reader tsShowSections::PoolReader(const wxString& childElement, Factory factory)
{
    return [childElement, factory](wxXmlNode* section, tsShowContext& c)
    {
        if (c.pool == nullptr)
        {
            return;
        }
        for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
        {
            // Passes over the text and comment nodes that may stand between the elements, and over
            // elements of another name.
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != childElement)
            {
                continue;
            }
            // Asked once before each matching child. A false answer ends the section early, and
            // the objects added up to then stay in the pool.
            if (!kbXmlDigestServe::Between())
            {
                break;
            }
            // The factory hands over ownership; until the pool accepts the object, this loop is
            // responsible for it.
            kbObjectWithProperties* object = factory(*child);
            if (object == nullptr)
            {
                continue;
            }
            // Read before it is added, so that the pool receives an object that already has its
            // values from the file.
            object->LoadFromXml(child);
            // A new object cannot be in the pool yet: skip the duplicate scan.
            if (!c.pool->Add(object, false, true))
            {
                // A refused object has no other owner. The loop then goes on with the next child.
                delete object;
            }
        }
    };
}
