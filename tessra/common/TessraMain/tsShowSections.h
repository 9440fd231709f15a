#pragma once
// The sections of a show file in file order, each with the writer and the reader that its
// subsystem plugs in. A section without a writer is written empty; one without a reader is
// skipped on load. The main window keeps one table made by Standard(); a subsystem joins by
// adding its SetWriter/SetReader line to Standard(). User-interface thread only.
#include <functional>
#include <vector>

#include <wx/string.h>

class kbObjectWithProperties;
class kbPool;
class tsFixtureLibrary;
class tsPSNController;
class wxAuiManager;
class wxWindow;
class wxXmlNode;

/// What section writers and readers work on. Null members are parts the program lacks (in
/// tests or after a failed start); a section that needs one then writes or reads nothing.
struct tsShowContext
{
    kbPool* pool = nullptr;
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
    using Reader = std::function<void(const wxXmlNode* section, tsShowContext& context)>;
    /// Makes an empty object for one child element (null: the child is skipped).
    using Factory = std::function<kbObjectWithProperties*(const wxXmlNode& child)>;

    struct Section
    {
        wxString element;
        int progress = -1; ///< the load's progress before the section, -1 for none
        wxString message;
        Writer writer;
        Reader reader;
    };

    /// The twelve sections in file order, with no writers or readers.
    tsShowSections();
    /// The table with every writer and reader the program has.
    static tsShowSections Standard();

    /// False for an element name that is not a section.
    bool SetWriter(const wxString& element, Writer writer);
    bool SetReader(const wxString& element, Reader reader);
    const std::vector<Section>& Sections() const { return m_sections; }
    const Section* Find(const wxString& element) const;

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

    std::vector<Section> m_sections;
};
