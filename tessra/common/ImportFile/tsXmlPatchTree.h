#pragma once
// An XML patch file as the XML import shows and walks it: elements, attributes and text
// contents, each a node that knows its kind, so that a text holding ": " is never taken for an
// attribute. An element with text content shows only that text. Attribute locations
// ("~root~...~attribute", or ending with an element's name for its text) are made and walked
// here; the dialog's tree mirrors the nodes. No windows: the fuzz entry and the run use it
// alike. User-interface thread only (the XML library is not thread-safe).
#include <cstdint>
#include <span>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxXmlNode;

enum class tsXmlItemKind
{
    Element,
    Attribute,
    Text,
};

struct tsXmlTreeNode
{
    tsXmlItemKind kind = tsXmlItemKind::Element;
    wxString name;  ///< element or attribute name; empty for a text
    wxString value; ///< attribute value or text content
    int parent = -1;
    std::vector<int> children;

    /// What the tree shows: the name, "name: value", or the text.
    wxString Label() const;
};

class tsXmlPatchTree
{
public:
    /// Elements nested deeper than this are left out (no real patch comes close).
    static constexpr int MaxDepth = 256;
    /// A file with more nodes than this is shown and walked only up to here.
    static constexpr size_t MaxNodes = 500000;

    /// False (and empty) for a missing file or one that is no XML.
    bool Load(const wxString& path);
    bool LoadBytes(std::span<const std::uint8_t> bytes);
    void Clear() { m_Nodes.clear(); }

    bool Empty() const { return m_Nodes.empty(); }
    /// Node 0 is the root element.
    const std::vector<tsXmlTreeNode>& Nodes() const { return m_Nodes; }
    const tsXmlTreeNode& Node(int index) const { return m_Nodes[static_cast<size_t>(index)]; }

    /// The attribute location of a node.
    wxString Location(int node) const;
    /// The first child the step names: an element by its name, and on the last step also an
    /// attribute by its name; -1 when none.
    int FindChild(int node, const wxString& step, bool lastStep = true) const;
    /// The value the steps lead to from node: an attribute's value (trimmed) or an element's
    /// text content; empty when the steps name nothing.
    wxString Value(int node, const wxArrayString& steps) const;

    /// The steps of a location: the texts between its "~" separators, empty ones left out.
    static wxArrayString Steps(const wxString& location);

private:
    void AddElement(const wxXmlNode* element, int parent, int depth);
    int Add(tsXmlTreeNode node);

    std::vector<tsXmlTreeNode> m_Nodes;
};
