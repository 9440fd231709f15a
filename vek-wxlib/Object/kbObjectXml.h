#pragma once
// Writing lists of objects as XML elements: every XML file of the system that stores document
// objects uses these. Each object's own element comes from kbObjectWithProperties::SaveToXml.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class wxXmlNode;

/// Appends the objects in list order in front of parent's existing children.
void SaveObjectsToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects);
/// The same, ordered by the grouping properties (e.g. "GenericDescription,GenericID").
void SaveObjectsSortedToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects,
                            const wxString& grouping, bool appendHint);

/// A built XML tree reduced to a number, for telling whether two trees would be written the
/// same: a node's number takes in its type, name, content and attributes, each text with its
/// length, then the number of each child in order.
class kbXmlDigest
{
public:
    static std::size_t Of(const wxXmlNode& node);

    /// A node's number begun from the node itself; its children's numbers are added in order.
    explicit kbXmlDigest(const wxXmlNode& node);
    void AddChild(std::size_t child) { Mix(child); }
    std::size_t Value() const;

private:
    void Mix(std::size_t value);
    void Text(const wxString& text);

    std::size_t m_Digest = 0;
};

/// While one lives, the sinks write long lists a run of objects at a time and call serve
/// between runs once interval has passed since the last call (or since this began): a long
/// comparison keeps a window answering. The sinks' workers rest while serve runs. A serve that
/// answers false stops the writing: Stopped() is then true and the sinks' numbers are of no
/// use. A show's section readers serve the same way between the objects they read
/// (Between()), and stop reading once it was stopped. User-interface thread only; one at a
/// time.
class kbXmlDigestServe
{
public:
    kbXmlDigestServe(std::function<bool()> serve, std::chrono::milliseconds interval);
    ~kbXmlDigestServe();
    kbXmlDigestServe(const kbXmlDigestServe&) = delete;
    kbXmlDigestServe& operator=(const kbXmlDigestServe&) = delete;

    /// The one living now, or null.
    static kbXmlDigestServe* Active();
    bool Stopped() const { return m_Stopped; }
    /// The interval has passed and the writing was not stopped.
    bool IsDue() const;
    /// Calls serve; false when it stopped the writing (now or before).
    bool Serve();
    /// Serve() when due; false once stopped.
    bool Due() { return IsDue() ? Serve() : !m_Stopped; }
    /// Between two objects of a long list being read: the living one's Due(), true without
    /// one. False: the reading stops there.
    static bool Between();

private:
    std::function<bool()> m_Serve;
    std::chrono::milliseconds m_Interval;
    std::chrono::steady_clock::time_point m_Last;
    bool m_Stopped = false;
};

/// While one lives, SaveObjectsToXml into its section keeps no elements there: each object's
/// element is reduced to its kbXmlDigest as soon as it is written and freed, and a stand-in
/// child keeps the place the elements would have had. Digest() is then what kbXmlDigest::Of
/// gives for the section written without the sink, so a comparison of a large show with its
/// saved state never holds the whole tree. One object's SaveToXml writes its nodes in front
/// of the parent's children, as kbObjectWithProperties::SaveToXml does.
/// A long list of objects that each write alone (kbObjectWithProperties::SavesToXmlAlone) is
/// written by several threads at once, with the same numbers as one thread gives.
/// User-interface thread only; sinks nest (the innermost one of a section takes its objects).
class kbXmlDigestSink
{
public:
    explicit kbXmlDigestSink(wxXmlNode& section);
    ~kbXmlDigestSink();
    kbXmlDigestSink(const kbXmlDigestSink&) = delete;
    kbXmlDigestSink& operator=(const kbXmlDigestSink&) = delete;

    std::size_t Digest() const;

    /// The sink taking the objects written into parent, or null.
    static kbXmlDigestSink* Of(const wxXmlNode* parent);
    /// What SaveObjectsToXml does with a sink: objects is not empty.
    void Take(const kbObjectWithPropertiesPool& objects);

private:
    wxXmlNode& m_Section;
    kbXmlDigestSink* m_Outer;
    /// Per stand-in child of the section, the numbers of the elements it stands for.
    std::map<const wxXmlNode*, std::vector<std::size_t>> m_StandIns;
};
