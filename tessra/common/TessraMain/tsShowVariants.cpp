// tsShowCommands: the published archive, the partial files and the section import.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbLoadNotes.h"
#include "Object/kbObject.h"
#include "Object/kbObjectXml.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "Show/tsShow.h"
#include "Show/tsShowArchive.h"
#include "TessraMain/tsShowCommands.h"
#include "Show/tsShowFile.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/Fixtures/tsIdAllocator.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemServices.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Scenes/tsScene.h"

namespace
{
// Held untranslated; the uses wrap it in _(), so the translation is looked up when a box is shown.
constexpr const char* kPartialCaption = "Load Partial File";

/// Network input stays suspended while the devices are replaced, on every way out.
class SuspendedInput
{
public:
    // Keeps a reference to the window, which must outlive this object because the destructor calls
    // it again.
    explicit SuspendedInput(tsShowCommands::Window& frame) : m_Frame(frame)
    {
        m_Frame.SuspendNetworkInput(true);
    }
    ~SuspendedInput() { m_Frame.SuspendNetworkInput(false); }
    // A copy would have a destructor of its own and switch the input back on while the first
    // object still needs it off.
    SuspendedInput(const SuspendedInput&) = delete;
    SuspendedInput& operator=(const SuspendedInput&) = delete;

private:
    tsShowCommands::Window& m_Frame;
};

/// The import's "Select Items": eight boxes, all ticked.
std::optional<std::vector<wxString>> ChooseSections(wxWindow* parent)
{
    // The labels pair by index with ImportableSections(), so their order must follow that list:
    // the box at index 2, "Fixtures", selects elements[2].
    static const char* const labels[] = {"Universes", "Network Items", "Fixtures",
                                         "Groups",    "Layouts",       "Tools",
                                         "Scenes",    "DrawObjects"};
    const std::vector<wxString>& elements = tsShowSections::ImportableSections();
    wxDialog dialog(parent, wxID_ANY, _("Select Items"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE, "dialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Borrowed pointers: the boxes are children of the dialog and are destroyed with it, so the
    // ticks are read before this function returns.
    std::vector<wxCheckBox*> boxes;
    for (const char* label : labels)
    {
        auto* box = new wxCheckBox(&dialog, wxID_ANY, wxGetTranslation(label), wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "check");
        box->SetValue(true);
        sizer->Add(box, 0, wxALL, 5);
        boxes.push_back(box);
    }
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    dialog.Centre(wxBOTH);
    // Cancel returns no value at all, which differs from OK with no box ticked. That gives an
    // empty list, with which Import() still asks for a file but reads no section from it.
    if (dialog.ShowModal() != wxID_OK)
    {
        return std::nullopt;
    }
    std::vector<wxString> chosen;
    // Both bounds are tested, so lists of unequal length leave the surplus boxes or elements
    // unused instead of reading past an end.
    for (std::size_t i = 0; i < boxes.size() && i < elements.size(); ++i)
    {
        if (boxes[i]->GetValue())
        {
            chosen.push_back(elements[i]);
        }
    }
    return chosen;
}

/// Whether the file can be read as a show, with the show load's messages when not. A wrong
/// root says nothing; another version says so unless any version will do.
bool Usable(const tsShowFile::Opened& opened, const wxString& path, bool anyVersion)
{
    switch (opened.status)
    {
    case tsShowFile::Status::Ok:
        return true;
    case tsShowFile::Status::WrongVersion:
        if (!anyVersion)
        {
            kbShowMessage(_("Wrong file version. Only Tessra Version 4 files can be opened"),
                          _("Error"), wxOK);
        }
        // Import() passes true and goes on to walk the document, so an opened file with this
        // status must carry its document just as an Ok one does.
        return anyVersion;
    case tsShowFile::Status::NoFile:
    case tsShowFile::Status::WrongRoot:
        return false;
    case tsShowFile::Status::NotXml:
        kbShowMessage(
            wxString::Format(_("%s is not a readable show file.\n%s"), path, opened.error),
            _("Error"), wxOK | wxICON_ERROR);
        return false;
    case tsShowFile::Status::TooLarge:
        kbShowMessage(wxString::Format(_("%s was not opened: it holds more than a show can.\n%s"),
                                       path, opened.error),
                      _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    // Reached by a status that has no case above; such a file counts as unusable, without a
    // message.
    return false;
}

wxString FolderOfSetting(const wxString& location)
{
    // The last path component is taken to be a file name and dropped: "/lib/a.xml" gives "/lib".
    // The setting therefore has to name a file, not a folder.
    return location.empty() ? wxString() : wxFileName(location).GetPath();
}
} // namespace

// Works from the show file on disk and the two library folders, and hands the archive writer paths
// rather than the pool. It asks for the target name, completes the extension and reports a failed
// write.
void tsShowCommands::Publish()
{
    const wxString showFile = m_Show.Path();
    // The second test catches a show that was saved once but whose file has since been moved or
    // deleted.
    if (showFile.empty() || !wxFileName::FileExists(showFile))
    {
        // Only a saved show can be published: say so rather than do nothing.
        kbShowMessage(_("Save the show before publishing it."), _("Publish"), wxOK | wxCENTRE);
        return;
    }
    DebugPrint(" [ Publishing: " + wxFileName(showFile).GetFullName() + " ]\n");
    const bool wasRunning = PauseTimer();
    wxString path = Choose({_("Select name and location to save the published files"),
                            wxFileName(showFile).GetName(), "*.zip", true});
    // Resumed before the path is tested, so a cancelled dialog restarts the timer too.
    ResumeTimer(wasRunning);
    if (path.empty())
    {
        return;
    }
    // A bare name gets the extension, "tour" becoming "tour.zip"; an extension that the user typed
    // is kept.
    if (!wxFileName(path).HasExt())
    {
        path += ".zip";
    }
    wxString error;
    if (!tsShowArchive::Publish(path, showFile, FolderOfSetting(gSettings.FixtureLibraryLocation),
                                FolderOfSetting(gSettings.CustomFixtureLibraryLocation), error))
    {
        kbShowMessage(wxString::Format(_("The published show was not written.\n%s"), error),
                      _("Error"), wxOK | wxICON_ERROR);
    }
}

// Unpacks a published archive, points the settings at the libraries it brought and returns the
// show file's path for the caller. The library is reloaded before the return, so the caller
// already works with the archive's fixtures. Errors do not stop it: they are shown together, and
// whatever path the unpacking gave is still returned.
wxString tsShowCommands::OpenArchive(const wxString& path)
{
    tsShowArchive::Unpacked unpacked;
    {
        // The toolkit's own zip complaints would come twice: ours name the entry.
        wxLogNull quiet;
        // The enclosing block ends the muting right after the unpacking, so log messages of the
        // library reload below are not swallowed.
        unpacked = tsShowArchive::Unpack(path);
    }
    if (unpacked.stopped)
    {
        DebugPrint("Problem opening zip?\n");
    }
    // One location is enough to switch, and both are then passed on, the other one possibly empty.
    // With neither, the current libraries stay in use.
    if (!unpacked.libraryLocation.empty() || !unpacked.customLibraryLocation.empty())
    {
        gSettings.SetLibraryLocationsForThisRun(unpacked.libraryLocation,
                                                unpacked.customLibraryLocation);
        if (gFixtureLibrary != nullptr)
        {
            // Must follow the change of the settings; a reload before it would still see the old
            // locations.
            gFixtureLibrary->Reload();
        }
    }
    if (!unpacked.errors.empty())
    {
        wxString text;
        for (const wxString& line : unpacked.errors)
        {
            // The break goes in front of each line but the first, so the text neither starts nor
            // ends with an empty line.
            text += (text.empty() ? "" : "\n") + line;
        }
        kbShowMessage(text, _("Error"), wxOK | wxICON_ERROR);
    }
    return unpacked.showFile;
}

// Writes the selected nodes to a file with the root element and version of a show but a single
// NetworkItems section. LoadPartial() can therefore open it with the same reader and version check
// as a full show.
void tsShowCommands::SavePartial()
{
    std::vector<kbObjectWithProperties*> devices;
    kbObjectWithPropertiesPool selected;
    m_Show.Pool().GetSelectedObjects(&selected, wxString());
    // Selected objects of other types are dropped without a message; the box below appears when no
    // node remains.
    std::copy_if(selected.begin(), selected.end(), std::back_inserter(devices),
                 [](kbObjectWithProperties* o) { return dynamic_cast<tsVEKNode*>(o); });
    if (devices.empty())
    {
        kbShowMessage(_("Please first select one or more network items."),
                      _("Save Partial File"), wxOK);
        return;
    }
    const bool wasRunning = PauseTimer();
    wxString path = Choose({_("Save file as"), "NodeConfig.tsl", ShowWildcard, true});
    ResumeTimer(wasRunning);
    if (path.empty())
    {
        return;
    }
    // Unlike Publish(), this tests for the exact ending, case included. A name with a different
    // extension keeps it and gets the show extension appended.
    if (!path.EndsWith(tsShowFile::Extension))
    {
        path += tsShowFile::Extension;
    }
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, tsShowFile::RootElement);
    root->AddAttribute("version", tsShowFile::Version);
    document.SetRoot(root);
    // The parent constructor links the section under the root, and the document owns the root, so
    // neither node is deleted here.
    auto* section = new wxXmlNode(root, wxXML_ELEMENT_NODE, "NetworkItems");
    // SaveObjectsToXml() takes a pool, so the filtered pointers are wrapped in a temporary one;
    // the full selection could hold other types.
    kbObjectWithPropertiesPool kept(devices.begin(), devices.end());
    SaveObjectsToXml(section, kept);
    wxString error;
    if (!tsShowFile::Write(document, path, error))
    {
        kbShowMessage(wxString::Format(_("The partial file could not be saved to %s.\n%s"), path,
                                       error),
                      _("Save Partial File"), wxOK | wxICON_ERROR);
    }
}

// Loads the network items of a file into the show, then starts writing the configuration of the
// nodes that the load collected. An empty path means that the user is asked to save, choose and
// confirm. A given path skips all three questions, so the caller must have settled them.
void tsShowCommands::LoadPartial(const wxString& given)
{
    // Tested ahead of the path, so a read-only program refuses given files as well.
    if (IsReadOnly())
    {
        kbShowMessage(_("Nodes can't be programmed."), _(kPartialCaption), wxOK);
        return;
    }
    wxString path = given;
    if (path.empty())
    {
        // A save that fails stops here: the show must not be changed unsaved.
        if (!AskSaveChanges(_(kPartialCaption)))
        {
            return;
        }
        const bool wasRunning = PauseTimer();
        path = Choose({_("Open file"), m_Show.Path(), ShowWildcard, false});
        ResumeTimer(wasRunning);
        if (path.empty())
        {
            return;
        }
        if (kbShowMessage(_("Are you sure you want to load this partial file? Nodes in this file "
                            "will be re-programmed automatically!"),
                          _(kPartialCaption), wxOK | wxCANCEL | wxICON_QUESTION) != wxOK)
        {
            return;
        }
    }
    tsShowFile::Opened opened = ReadServed(path);
    // Passing false refuses files of another version, which Import() accepts.
    if (!Usable(opened, path, false))
    {
        return;
    }
    // Filled by the load and used after the input is back on, so it is declared outside the block.
    std::vector<tsVEKNode*> toWrite;
    {
        // Network input stays off while devices are replaced; the writes go out after it.
        const SuspendedInput suspended(m_Frame);
        for (wxXmlNode* child = opened.document->GetRoot()->GetChildren(); child != nullptr;
             child = child->GetNext())
        {
            // Other sections are passed over, so a complete show file works here too and
            // contributes just its network items. If the section occurs more than once, all of
            // them are loaded.
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "NetworkItems")
            {
                tsNetworkItemLookup::LoadNetworkItems(child, m_Show.Pool(), true, &toWrite);
            }
        }
    }
    // The document is moved away here; no pointer to one of its XML nodes may be used below.
    FreeBeside(std::move(opened.document));
    // These are plain pointers, so nothing between the load and this loop may delete a collected
    // node.
    for (tsVEKNode* node : toWrite)
    {
        node->StartWriteConfig(true);
    }
}

namespace
{
// Imported fixtures and groups whose ID the show holds get the next free one; the imported
// groups and scenes then name the fixtures by their new IDs. Each change is a load note.
void RenumberImported(const std::unordered_set<const kbObjectWithProperties*>& before, kbPool& pool)
{
    std::vector<tsFixture*> fixtures;
    std::vector<tsGroup*> groups;
    std::vector<tsScene*> scenes;
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        // What the pool holds now but did not hold before counts as imported; the comparison is by
        // address.
        if (before.count(object) != 0)
        {
            continue;
        }
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            fixtures.push_back(fixture);
        }
        else if (auto* group = dynamic_cast<tsGroup*>(object))
        {
            groups.push_back(group);
        }
        else if (auto* scene = dynamic_cast<tsScene*>(object))
        {
            scenes.push_back(scene);
        }
    }
    // The IDs the show held before: the imported objects are taken out again.
    tsIdAllocator fixtureIds(tsFixture::kMaxId);
    tsIdAllocator groupIds(tsGroup::kMaxId);
    // The stored pointers are followed here, so the objects in the set must still be alive.
    for (const kbObjectWithProperties* object : before)
    {
        if (const auto* fixture = dynamic_cast<const tsFixture*>(object))
        {
            fixtureIds.Take(fixture->GetId());
        }
        else if (const auto* group = dynamic_cast<const tsGroup*>(object))
        {
            groupIds.Take(group->GetId());
        }
    }
    std::unordered_map<int, int> moved;
    // A pass of its own, so that the allocator knows the imported IDs before it hands out a new
    // one. If the show holds 1 and the file brings 1 and 2, the 2 is already reserved when a
    // replacement for 1 is sought.
    for (const tsFixture* fixture : fixtures)
    {
        fixtureIds.Reserve(fixture->GetId());
    }
    for (tsFixture* fixture : fixtures)
    {
        const unsigned asked = fixture->GetId();
        fixture->SetId(fixtureIds.Assign(asked));
        // Tells about the latest Assign(), so it has to be asked before the next fixture's turn.
        if (fixtureIds.LastRenumbered())
        {
            // The first imported fixture of an ID takes the references to it.
            moved.emplace(static_cast<int>(asked), static_cast<int>(fixture->GetId()));
            kbLoadNotes::Add(fixture, wxString::Format(_("ID %u was taken, now %u"), asked,
                                                       fixture->GetId()));
        }
    }
    // Translates an ID as the file has it: with 5 moved to 9, a reference to 5 becomes 9, while 7,
    // which did not move, stays 7.
    auto follow = [&moved](int id)
    {
        const auto it = moved.find(id);
        return it == moved.end() ? id : it->second;
    };
    for (const tsGroup* group : groups)
    {
        groupIds.Reserve(group->GetId());
    }
    // Runs after the fixture loop because the members need the finished map. A group's own new ID
    // goes into no map; just its load note records it.
    for (tsGroup* group : groups)
    {
        const unsigned asked = group->GetId();
        group->SetId(groupIds.Assign(asked));
        if (groupIds.LastRenumbered())
        {
            kbLoadNotes::Add(group, wxString::Format(_("ID %u was taken, now %u"), asked,
                                                     group->GetId()));
        }
        // Done for groups that kept their own ID as well, since their fixtures may have moved all
        // the same.
        for (int& member : group->FixtureIds)
        {
            member = follow(member);
        }
    }
    // Without a moved fixture, no scene reference can change, so the records are not rebuilt.
    if (moved.empty())
    {
        return;
    }
    for (tsScene* scene : scenes)
    {
        // A copy is needed because ClearRecords() empties the scene's own list; the records are
        // then added back in their old order.
        tsSceneFixtureList records = scene->GetRecords();
        scene->ClearRecords();
        for (tsSceneFixture& record : records)
        {
            record.fixtureId = follow(record.fixtureId);
            scene->AddRecord(std::move(record));
        }
    }
}
} // namespace

// Adds chosen sections of another show file to the current show. The questions come first; then
// the section readers fill the pool inside one update, clashing IDs are renumbered, and a single
// report lists what was left out or changed.
void tsShowCommands::Import()
{
    const bool wasRunning = PauseTimer();
    // A chooser that has been set replaces the dialog.
    const std::optional<std::vector<wxString>> chosen =
        m_SectionChooser ? m_SectionChooser() : ChooseSections(&m_Parts.parent);
    // Cancelling the section choice skips the file dialog and leaves the path empty, so the one
    // test below covers both cancels.
    const wxString path =
        chosen ? Choose({_("Open import file"), m_Show.Path(), ShowWildcard, false}) : wxString();
    ResumeTimer(wasRunning);
    if (path.empty() || !wxFileName::FileExists(path))
    {
        return;
    }
    tsShowFile::Opened opened = ReadServed(path);
    // Passing true lets a file of another version through without a message.
    if (!Usable(opened, path, true))
    {
        return;
    }
    // Has to exist before the readers and the renumbering run, since notes are added through a
    // static call that names no collector.
    kbLoadNotes notes;
    {
        tsShowContext context = Context();
        std::unordered_set<const kbObjectWithProperties*> before;
        m_Show.Pool().BeginUpdate();
        // Taken before a reader runs; an object added earlier than this snapshot would be taken
        // for one of the show's own.
        before.insert(m_Show.Pool().GetObjects().begin(), m_Show.Pool().GetObjects().end());
        for (wxXmlNode* child = opened.document->GetRoot()->GetChildren(); child != nullptr;
             child = child->GetNext())
        {
            const std::vector<wxString>& importable = tsShowSections::ImportableSections();
            // The second search matters when a chooser has been set: it may name sections that are
            // not importable, and those are skipped here.
            if (child->GetType() != wxXML_ELEMENT_NODE ||
                std::find(chosen->begin(), chosen->end(), child->GetName()) == chosen->end() ||
                std::find(importable.begin(), importable.end(), child->GetName()) ==
                    importable.end())
            {
                continue;
            }
            const tsShowSections::Section* section = m_Sections.Find(child->GetName());
            if (section == nullptr)
            {
                continue;
            }
            // An empty function tests false, so a section without an import reader is logged and
            // the loop carries on.
            if (const tsShowSections::Reader& reader = m_Sections.ImportReaderOf(*section))
            {
                reader(child, context);
            }
            else
            {
                DebugPrint("Import: no reader for " + child->GetName() + ", section skipped\n");
            }
        }
        // Runs before the update closes, so the pool does not end it with clashing IDs or
        // references to the old ones.
        RenumberImported(before, m_Show.Pool());
        m_Show.Pool().EndUpdate(true);
    }
    FreeBeside(std::move(opened.document));
    m_Parts.parent.Refresh();
    ReportLoadNotes(path, notes,
                    wxString::Format(_("Importing %s left out or changed:"), path));
}
