/*
 * Turns an XML document into a flat vector of nodes linked by index, and finds values in it by
 * path. Load and LoadBytes both empty the vector, parse, and hand the root to AddElement, which
 * goes down depth first, so a parent has a lower index than its children. Location climbs the
 * parent indexes to write a path; Steps cuts a path into names, and Value follows them downwards
 * with FindChild.
 */
#include "ImportFile/tsXmlPatchTree.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

namespace
{
// wxLogNull holds back wxWidgets' error messages while it lives, so a bad file is reported only by
// the result.
bool LoadDocument(wxInputStream& in, wxXmlDocument& document)
{
    wxLogNull quiet;
    return in.IsOk() && document.Load(in, "UTF-8") && document.GetRoot() != nullptr;
}
} // namespace

wxString tsXmlTreeNode::Label() const
{
    switch (kind)
    {
    case tsXmlItemKind::Attribute:
        return name + ": " + value;
    case tsXmlItemKind::Text:
        return value;
    case tsXmlItemKind::Element:
        break;
    }
    return name;
}

bool tsXmlPatchTree::Load(const wxString& path)
{
    m_Nodes.clear();
    if (path.empty())
    {
        return false;
    }
    wxLogNull quiet;
    wxFFileInputStream in(path);
    wxXmlDocument document;
    if (!LoadDocument(in, document))
    {
        return false;
    }
    AddElement(document.GetRoot(), -1, 0);
    return true;
}

bool tsXmlPatchTree::LoadBytes(std::span<const std::uint8_t> bytes)
{
    m_Nodes.clear();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument document;
    if (!LoadDocument(in, document))
    {
        return false;
    }
    AddElement(document.GetRoot(), -1, 0);
    return true;
}

// The parent must already be in the vector. Links are indexes because push_back may move the
// nodes, which would leave pointers dangling.
int tsXmlPatchTree::Add(tsXmlTreeNode node)
{
    const int index = static_cast<int>(m_Nodes.size());
    if (node.parent >= 0)
    {
        m_Nodes[static_cast<size_t>(node.parent)].children.push_back(index);
    }
    m_Nodes.push_back(std::move(node));
    return index;
}

void tsXmlPatchTree::AddElement(const wxXmlNode* element, int parent, int depth)
{
    if (depth > MaxDepth || m_Nodes.size() >= MaxNodes)
    {
        return;
    }
    tsXmlTreeNode node;
    node.name = element->GetName();
    node.parent = parent;
    const int self = Add(std::move(node));
    // The root shows its attributes whatever it holds; any other element with text shows
    // only the text.
    const wxString text = element->GetNodeContent();
    // GetNodeContent gives the first text or CDATA child. Such an element gets a single Text
    // child; its attributes and child elements do not become nodes.
    if (parent >= 0 && !text.empty())
    {
        Add({tsXmlItemKind::Text, wxString(), text, self, {}});
        return;
    }
    for (const wxXmlAttribute* a = element->GetAttributes();
         a != nullptr && m_Nodes.size() < MaxNodes; a = a->GetNext())
    {
        Add({tsXmlItemKind::Attribute, a->GetName(), a->GetValue(), self, {}});
    }
    for (const wxXmlNode* c = element->GetChildren(); c != nullptr; c = c->GetNext())
    {
        if (c->GetType() == wxXML_ELEMENT_NODE)
        {
            AddElement(c, self, depth + 1);
        }
    }
}

// For attribute c of element b under root a the result is "~a~b~c"; for the text of b it is
// "~a~b".
wxString tsXmlPatchTree::Location(int node) const
{
    if (node < 0 || static_cast<size_t>(node) >= m_Nodes.size())
    {
        return wxString();
    }
    // A text adds no step of its own: it stands for the element that holds it.
    const tsXmlTreeNode& self = Node(node);
    wxString location = self.kind == tsXmlItemKind::Text ? wxString() : "~" + self.name;
    for (int p = self.parent; p >= 0; p = Node(p).parent)
    {
        location = "~" + Node(p).name + location;
    }
    return location;
}

int tsXmlPatchTree::FindChild(int node, const wxString& step, bool lastStep) const
{
    // An attribute ends a location: one named like an element must not hide that element.
    for (const int c : Node(node).children)
    {
        const tsXmlTreeNode& child = Node(c);
        const bool candidate = child.kind == tsXmlItemKind::Element ||
                               (lastStep && child.kind == tsXmlItemKind::Attribute);
        if (candidate && child.name == step)
        {
            return c;
        }
    }
    return -1;
}

// The first step is sought among the children of node, so a walk from the root leaves out the
// root's own name. With no steps, node itself is read.
wxString tsXmlPatchTree::Value(int node, const wxArrayString& steps) const
{
    if (node < 0 || static_cast<size_t>(node) >= m_Nodes.size())
    {
        return wxString();
    }
    for (size_t i = 0; i < steps.size(); ++i)
    {
        node = FindChild(node, steps[i], i + 1 == steps.size());
        if (node < 0)
        {
            return wxString();
        }
    }
    const tsXmlTreeNode& reached = Node(node);
    if (reached.kind == tsXmlItemKind::Attribute)
    {
        wxString value = reached.value;
        return value.Trim(true).Trim(false);
    }
    // AddElement stores a text only as an element's sole child, so looking at the first child is
    // enough.
    if (!reached.children.empty() && Node(reached.children.front()).kind == tsXmlItemKind::Text)
    {
        return Node(reached.children.front()).value;
    }
    return wxString();
}

// Moving start past each separator ends the loop after the last piece: "~a~~b" gives "a" and "b",
// an empty location gives no steps.
wxArrayString tsXmlPatchTree::Steps(const wxString& location)
{
    wxArrayString steps;
    size_t start = 0;
    while (start <= location.length())
    {
        size_t end = location.find('~', start);
        if (end == wxString::npos)
        {
            end = location.length();
        }
        if (end > start)
        {
            steps.Add(location.Mid(start, end - start));
        }
        start = end + 1;
    }
    return steps;
}
