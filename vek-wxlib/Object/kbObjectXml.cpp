#include "Object/kbObjectXml.h"

#include <cstdint>
#include <cstring>

#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbSortedPool.h"

namespace
{
kbXmlDigestSink* gInnermostSink = nullptr;
} // namespace

void SaveObjectsToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects)
{
    if (kbXmlDigestSink* sink = kbXmlDigestSink::Of(parent); sink != nullptr && !objects.empty())
    {
        sink->Take(objects);
        return;
    }
    // Each object's element goes in front of the children there, so walk from the last.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        (*it)->SaveToXml(parent);
    }
}

void SaveObjectsSortedToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects,
                            const wxString& grouping, bool appendHint)
{
    if (objects.empty())
    {
        return;
    }
    kbSortedPool pool(grouping, kbPool::kUnlimited);
    for (kbObjectWithProperties* o : objects)
    {
        pool.Add(o, false, false, appendHint);
    }
    SaveObjectsToXml(parent, pool.GetObjects());
}

kbXmlDigest::kbXmlDigest(const wxXmlNode& node)
{
    Mix(static_cast<std::size_t>(node.GetType()) + 1);
    Text(node.GetName());
    Text(node.GetContent());
    for (const wxXmlAttribute* a = node.GetAttributes(); a != nullptr; a = a->GetNext())
    {
        Text(a->GetName());
        Text(a->GetValue());
    }
    Mix(0); // the end of the attributes
}

std::size_t kbXmlDigest::Of(const wxXmlNode& node)
{
    kbXmlDigest digest(node);
    for (const wxXmlNode* child = node.GetChildren(); child != nullptr; child = child->GetNext())
    {
        digest.AddChild(Of(*child));
    }
    return digest.Value();
}

std::size_t kbXmlDigest::Value() const
{
    kbXmlDigest ended = *this;
    ended.Mix(0); // the end of the children
    return ended.m_Digest;
}

void kbXmlDigest::Mix(std::size_t value)
{
    m_Digest ^= value + 0x9e3779b97f4a7c15ULL + (m_Digest << 6) + (m_Digest >> 2);
}

void kbXmlDigest::Text(const wxString& text)
{
    // A word of the text's bytes at a time, the last zero-padded (the length, taken first,
    // tells the padding from the text). Each step is a bijection of the state for a given
    // word, so two texts of one length that differ in a single word never give the same
    // number. Only compared within one run of the program: no digest is ever stored.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.wc_str());
    const std::size_t size = text.length() * sizeof(wchar_t);
    std::uint64_t state = size;
    const auto step = [&state](std::uint64_t word)
    {
        state = (state ^ word) * 0x9e3779b97f4a7c15ULL;
        state ^= state >> 29;
    };
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t))
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        step(word);
    }
    if (i < size)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, size - i);
        step(word);
    }
    Mix(text.length());
    Mix(static_cast<std::size_t>(state));
}

kbXmlDigestSink::kbXmlDigestSink(wxXmlNode& section) : m_Section(section), m_Outer(gInnermostSink)
{
    gInnermostSink = this;
}

kbXmlDigestSink::~kbXmlDigestSink()
{
    gInnermostSink = m_Outer;
}

kbXmlDigestSink* kbXmlDigestSink::Of(const wxXmlNode* parent)
{
    for (kbXmlDigestSink* s = gInnermostSink; s != nullptr; s = s->m_Outer)
    {
        if (&s->m_Section == parent)
        {
            return s;
        }
    }
    return nullptr;
}

void kbXmlDigestSink::Take(const kbObjectWithPropertiesPool& objects)
{
    // The stand-in goes where the first element would: in front of the children there.
    auto* standIn = new wxXmlNode(wxXML_COMMENT_NODE, wxString());
    m_Section.InsertChild(standIn, m_Section.GetChildren());
    std::vector<std::size_t>& digests = m_StandIns[standIn];
    digests.reserve(objects.size());
    wxXmlNode scratch(wxXML_ELEMENT_NODE, wxString());
    for (kbObjectWithProperties* object : objects)
    {
        object->SaveToXml(&scratch);
        while (wxXmlNode* written = scratch.GetChildren())
        {
            digests.push_back(kbXmlDigest::Of(*written));
            scratch.RemoveChild(written);
            delete written;
        }
    }
}

std::size_t kbXmlDigestSink::Digest() const
{
    kbXmlDigest digest(m_Section);
    for (const wxXmlNode* child = m_Section.GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        const auto standIn = m_StandIns.find(child);
        if (standIn == m_StandIns.end())
        {
            digest.AddChild(kbXmlDigest::Of(*child));
            continue;
        }
        for (const std::size_t d : standIn->second)
        {
            digest.AddChild(d);
        }
    }
    return digest.Value();
}
