#pragma once
// The sections of a show file in file order, each with the writer and the reader that its
// subsystem plugs in. A section without a writer is written empty. A section without a reader
// is kept as the file had it and written back by the next save, so a show that passes through
// a program lacking that subsystem loses nothing. The main window keeps one table made by
// Standard(); a subsystem outside this area joins it with Join() (see there).
// User-interface thread only.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/xml/xml.h>

class kbObjectWithProperties;
class kbPool;
class tsFixtureContext;
class tsFixtureLibrary;
class tsPSNController;
class tsSingleTypeList;
class wxAuiManager;
class wxWindow;

/// What section writers and readers work on. Null members are parts the program lacks (in
/// tests or after a failed start); a section that needs one then writes or reads nothing.
struct tsShowContext
{
    kbPool* pool = nullptr;
    /// The show's universe list over pool, which loaded universes join at once (the pool is
    /// silent inside a load, and the fixtures and ports that follow look universes up there).
    tsSingleTypeList* universes = nullptr;
    /// The fixtures' view of the same show; null: the loaders get one over pool alone.
    tsFixtureContext* fixtures = nullptr;
    tsFixtureLibrary* library = nullptr;
    tsPSNController* psn = nullptr;
    /// Parent of the dialogs a loader may show (the fixture picker), and the docking manager
    /// that the layout sections capture and apply.
    wxWindow* parent = nullptr;
    wxAuiManager* docking = nullptr;
};

class tsShowSections
{
public:
    /// Appends the section's children to the (empty) section element.
    using Writer = std::function<void(wxXmlNode* section, tsShowContext& context)>;
    /// Creates the objects of one section element; called inside the pool update of the load.
    /// The element belongs to the document the load reads (the objects read from it).
    using Reader = std::function<void(wxXmlNode* section, tsShowContext& context)>;
    /// Makes an empty object for one child element (null: the child is skipped).
    using Factory = std::function<kbObjectWithProperties*(const wxXmlNode& child)>;

    struct Section
    {
        wxString element;
        int progress = -1; ///< the load's progress before the section, -1 for none
        wxString message;
        /// Set on this table with SetWriter/SetReader; they win over joined and built-in ones.
        Writer writer;
        Reader reader;
        /// What Standard() builds in; a joined writer or reader replaces them.
        Writer builtInWriter;
        Reader builtInReader;
        /// Where importing into an open show differs from loading a show (universes the show
        /// holds already, no property grid): used by ImportReaderOf when set.
        Reader importReader;
    };

    /// The twelve sections in file order, with no writers or readers.
    tsShowSections();
    /// The table with every writer and reader the program has, and the joined ones.
    static tsShowSections Standard();

    /// Joins a subsystem's writer and reader (either may be empty: that half stays as built
    /// in) to every table Standard() made, before or after this call; a later Join of the
    /// same element replaces the earlier one. False for an element that is not a section.
    /// Example: tsShowSections::Join("Layouts", writer, reader) once at start-up.
    static bool Join(const wxString& element, Writer writer, Reader reader);
    /// Takes a section's joined writer and reader out again.
    static void Unjoin(const wxString& element);

    /// False for an element name that is not a section.
    bool SetWriter(const wxString& element, Writer writer);
    bool SetReader(const wxString& element, Reader reader);
    const std::vector<Section>& Sections() const { return m_Sections; }
    const Section* Find(const wxString& element) const;
    /// What Build and LoadSections call: the table's own, else the joined, else the built-in
    /// writer or reader (empty when none).
    const Writer& WriterOf(const Section& section) const;
    const Reader& ReaderOf(const Section& section) const;
    /// The section import's reader: the table's own, else the section's import reader, else
    /// ReaderOf.
    const Reader& ImportReaderOf(const Section& section) const;
    /// The sections an import may bring, in the order of its choice dialog.
    static const std::vector<wxString>& ImportableSections();

    /// The sections of the last loaded file that no reader took, in file order (a section
    /// that stood twice keeps both). They belong to the show, not to the table: the load of
    /// a file replaces them and a new show must drop them with ForgetKept(). Copies of a
    /// table share them.
    void Keep(const wxXmlNode& section) const;
    void ForgetKept() const;
    /// Appends copies of what was kept for the element to section; false when nothing was.
    bool WriteKept(const wxString& element, wxXmlNode* section) const;

    /// Pool objects that pass the filter, in pool order.
    static Writer PoolWriter(const wxString& filter);
    /// Pool objects that pass the filter, ordered on the grouping ("GenericDescription,GenericID").
    static Writer SortedPoolWriter(const wxString& filter, const wxString& grouping);
    /// Pool objects whose element name is elementName, in pool order.
    static Writer PoolTypeWriter(const wxString& elementName);
    /// One object per child named childElement: made by the factory, read from the child and
    /// added to the pool without notification. A child the pool refuses is deleted.
    static Reader PoolReader(const wxString& childElement, Factory factory);

private:
    Section* FindSection(const wxString& element);

    std::vector<Section> m_Sections;
    bool m_FollowsJoins = false;
    /// Per element, a holder whose children are copies of the kept sections' children.
    using Kept = std::map<wxString, std::unique_ptr<wxXmlNode>>;
    std::shared_ptr<Kept> m_Kept = std::make_shared<Kept>();
};
