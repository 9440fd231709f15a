#pragma once
// What the web remote reads and drives of the show, kept behind small interfaces so that the
// controller never depends on the pool's or the fixtures' classes: the program hands it an
// adapter over the open show's pool, the fixtures, the tools and gFixtureLibrary; tests hand it
// fakes. Everything here is called on the UI thread only, inside one request; returned pointers are
// valid until the request's handler returns.
#include <optional>
#include <string>
#include <vector>

/// The kinds of object the remote may list, by their "GenericDescription" text.
enum class tsWebRemoteKind
{
    Universe,
    NetworkItem,
    Fixture,
    Group,
    Tool,
};

/// One row of a filtered list, as the list view would show it.
struct tsWebRemoteListedObject
{
    std::string description;       ///< "GenericDescription": "Fixture", "Network Item", ...
    std::string id;                ///< value text of the property labelled "ID"
    std::string name;              ///< value text of the property labelled "Name"
    std::string note;              ///< "GenericNote"
    int status = 0;                ///< universes and network items
    bool includeInWebView = false; ///< tools: "GenericInclude in Web View" is Yes
};

/// A document object that can be named as the sender of a log line.
class tsWebRemoteObject
{
public:
    virtual ~tsWebRemoteObject() = default;
    /// The application log, this object as sender, never with the alert sound.
    virtual void AddLogMessage(const std::string& text) = 0;
};

/// A fixture of the show (tsFixture).
class tsWebRemoteFixture : public tsWebRemoteObject
{
public:
    /// Macro names of the fixture's library fixture, in library order; none without one.
    virtual std::vector<std::string> GetMacroNames() const = 0;
    virtual std::string GetNote() const = 0;
    /// Sets the note and sends kbEVT_PROPERTY_CHANGED (0, -1, "") so that views refresh.
    virtual void SetNote(const std::string& note) = 0;
    virtual void RunMacro(const std::string& name, int delayMs, int layer) = 0;
    virtual void StartTest(int index, int speed, bool inverted) = 0;
    virtual void StopTest() = 0;
    virtual void TogglePause() = 0;
    virtual void ApplyLayerAction(int action, int parameter, int layerMask, int fadeMs) = 0;
    virtual void LockAtCurrentValues() = 0;
    virtual void UpdateStatus() = 0;
};

/// A tool object (tsToolObject).
class tsWebRemoteTool : public tsWebRemoteObject
{
public:
    virtual bool IsIncludedInWebView() const = 0;
    /// Runs the tool's action with no parent window (it may ask for confirmation).
    virtual void Execute() = 0;
};

class tsWebRemoteModel
{
public:
    virtual ~tsWebRemoteModel() = default;
    /// The objects of one kind that pass the pool filter text, in list order (universes
    /// grouped by type and ID, network items by ID; fixtures, groups and tools filtered on
    /// their list columns).
    virtual std::vector<tsWebRemoteListedObject> FilterObjects(tsWebRemoteKind kind,
                                                               const std::string& filter) = 0;
    /// The first fixture in pool order whose ID is id, or none.
    virtual tsWebRemoteFixture* FindFixture(unsigned id) = 0;
    /// Every fixture in pool order whose ID is one of ids.
    virtual std::vector<tsWebRemoteFixture*> FixturesWithIds(const std::vector<unsigned>& ids) = 0;
    /// The fixture IDs of the first group whose group ID is id, in group order; none when
    /// there is no such group.
    virtual std::optional<std::vector<unsigned>> FindGroupFixtureIds(unsigned id) = 0;
    /// The first tool whose tool ID is id, or none.
    virtual tsWebRemoteTool* FindTool(unsigned id) = 0;
    /// The fixture library's test names, in file order.
    virtual std::vector<std::string> GetTestNames() = 0;
};
