#pragma once
// Node templates (".ntx") of one device of the maker: its settings without its identity and
// place, as an XML document or a file. User-interface thread only.
#include <wx/string.h>

class tsVEKNode;
class wxXmlDocument;

class tsVEKNodeTemplate
{
public:
    static constexpr const char* Root = "Tessra_Node_Template";

    explicit tsVEKNodeTemplate(tsVEKNode& node) : m_Node(node) {}

    /// Makes the document's root from the current settings; full adds the identity.
    void Write(wxXmlDocument& document, bool full) const;
    /// Applies a template; false when the root or version is not a template's.
    bool Read(const wxXmlDocument& document, bool takeName);
    /// The chosen path with ".ntx" appended unless it ends so (case-sensitive).
    static wxString Path(const wxString& chosen);
    /// Writes the template (identity left out) through a temporary file; a failure is told
    /// through the message sink and answers false.
    bool Save(const wxString& chosenPath) const;
    /// Reads a template file into the settings; false (and nothing changed) when it is not
    /// one.
    bool Load(const wxString& path);
    /// Save Template: asks for the file (askTemplateSavePath) and saves; false when cancelled
    /// or not saved.
    bool SaveDialog() const;
    /// Load Template: asks for the file (askTemplateLoadPath) and reads it; a file that is not
    /// a readable template is told through the message sink. Nothing is sent to the device.
    bool LoadDialog();

private:
    tsVEKNode& m_Node;
};
