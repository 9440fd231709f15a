#pragma once
// What a file load drops or changes, so the program can tell the user once the load is over
// (a value changed on load would otherwise be lost unseen by the next save). A load makes one
// kbLoadNotes for its duration; loaders and property kinds call kbLoadNotes::Add, which without
// a running load is a developer trace as before. Nested loads note into the innermost.
// User-interface thread only.
#include <cstddef>
#include <vector>

#include <wx/string.h>

class kbObjectWithProperties;

class kbLoadNotes
{
public:
    /// At most this many notes are kept; Count() goes on counting.
    static constexpr std::size_t MaxKept = 1000;

    kbLoadNotes();
    ~kbLoadNotes();
    kbLoadNotes(const kbLoadNotes&) = delete;
    kbLoadNotes& operator=(const kbLoadNotes&) = delete;

    /// Notes what happened to a value of object (null: of the file as such). The line names
    /// the object by what it has read so far; Describe() may name it better afterwards.
    static void Add(const kbObjectWithProperties* object, const wxString& text);
    /// True while a load notes.
    static bool Active();
    /// Gives the notes about object made since its load began a better name (its kind, ID and
    /// name once all are read). Call right after the object's LoadFromXml.
    static void Describe(const kbObjectWithProperties* object, const wxString& name);
    /// While one exists, Add is silent: a value missing from the file is no value changed.
    class Quiet
    {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    /// "Universe "Stage" (1 sACN): ..." lines in the order noted.
    std::vector<wxString> Lines() const;
    std::size_t Count() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }

    /// The usual name of an object in a note: its kind and, once read, its name.
    static wxString NameOf(const kbObjectWithProperties* object);

private:
    struct Note
    {
        const kbObjectWithProperties* object;
        wxString name;
        wxString text;
        bool described;
    };
    std::vector<Note> m_Notes;
    std::size_t m_Count = 0;
    kbLoadNotes* m_Outer;
};
