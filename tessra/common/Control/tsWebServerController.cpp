/*
 * Answers the web remote's requests from a tsWebRemoteModel, mostly as small XML documents.
 * OnRequest decodes the query, refuses a change that lacks the remote header, refuses show
 * resources while the show is busy, and then routes by path. The list is copied from the model
 * during the request and formatted later on the server's worker; the other answers are made in
 * full before OnRequest returns. An empty optional means that there is nothing to answer, for an
 * unknown path, a bad ID or a missing object alike. Fixture pointers from the model are used only
 * within the request that fetched them.
 */
#include "Control/tsWebServerController.h"

#include <algorithm>
#include <memory>

#include "WebServer/kbHttpText.h"
#include "WebServer/kbWebServerConnection.h"
#include "WebServer/kbWebServerEvents.h"
#include "platform/Cp1252.h"
#include "platform/ResourceLocator.h"

// With wxID_ANY the table takes these events whatever ID they carry, so kServerId plays no part in
// the dispatch.
wxBEGIN_EVENT_TABLE(tsWebServerController, wxEvtHandler)
    EVT_COMMAND(wxID_ANY, kbEVT_WEBSERVER_REQUEST, tsWebServerController::OnRequest)
        EVT_COMMAND(wxID_ANY, kbEVT_WEBSERVER_CLOSED, tsWebServerController::OnClosed)
            wxEND_EVENT_TABLE()

                namespace
{
    // Layers and values the fixture actions use.
    constexpr int kRunningMacroLayer = 16;
    // This and kAllLayers are passed as layer masks, where 1 is the lowest bit alone and -1 has
    // every bit set. kRunningMacroLayer goes to RunMacro as a layer, not as a mask.
    constexpr int kControlledLayer = 1;
    constexpr int kAllLayers = -1;
    constexpr int kAllParameters = -1;
    // Equal to kAllParameters but used as a test index. Library tests count from 0, so -1 cannot
    // be mistaken for one of them.
    constexpr int kParameterTest = -1;
    constexpr int kTestSpeed = 5000;
    constexpr int kActionRelease = 0;
    constexpr int kActionDefault = 2;

    // Makes UTF-8 text fit for both attribute values and element text, so XmlList can use it for
    // either.
    std::string Escape(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (const char c : text)
        {
            switch (c)
            {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // Tabs and line breaks survive attribute normalisation as references; XML has no
            // form at all for the other control characters, so names from devices lose them.
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // The cast matters where char is signed: the bytes of a UTF-8 letter such as C3 A9
                // would compare as negative and be dropped along with the control characters.
                if (static_cast<unsigned char>(c) >= 0x20)
                {
                    out.push_back(c);
                }
                break;
            }
        }
        return out;
    }

    // Changes spaces and nothing else, so "Network Item" becomes "Network%20Item". Markup
    // characters are left for XmlList, which escapes the result once more when it is added.
    std::string SpacesAsEscapes(const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            if (c == ' ')
            {
                out += "%20";
            }
            else
            {
                out.push_back(c);
            }
        }
        return out;
    }

    // A flat document: a root element and its children, each with attributes and text.
    class XmlList
    {
    public:
        explicit XmlList(std::string root) : m_Root(std::move(root)) {}
        // Values and text are escaped here, so callers pass them raw; escaping them beforehand
        // would show the references to the reader. Element and attribute names are written as
        // given and must already be valid XML names.
        void Add(const std::string& element,
                 const std::vector<std::pair<std::string, std::string>>& attributes,
                 const std::string& text)
        {
            m_Body += "  <" + element;
            for (const auto& [name, value] : attributes)
            {
                m_Body += " " + name + "=\"" + Escape(value) + "\"";
            }
            m_Body += ">" + Escape(text) + "</" + element + ">\n";
        }
        std::string Text() const
        {
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            // With no children the root is written as a single self-closing element, which is
            // still a complete document. Command relies on this for its bare acknowledgement.
            if (m_Body.empty())
            {
                return xml + "<" + m_Root + "/>\n";
            }
            return xml + "<" + m_Root + ">\n" + m_Body + "</" + m_Root + ">\n";
        }

    private:
        std::string m_Root;
        std::string m_Body;
    };

    // The first value wins when a key is repeated. The loop ends with the shorter list, so a key
    // without a value is not found.
    std::optional<std::string> First(const std::vector<std::string>& keys,
                                     const std::vector<std::string>& values, const std::string& key)
    {
        for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        {
            if (keys[i] == key)
            {
                return values[i];
            }
        }
        return std::nullopt;
    }

    // The last value wins when a key is repeated. With an accepted list, other values are passed
    // over rather than ending the search: object_type given as Group and then as Other still
    // yields Group.
    std::optional<std::string> Last(const std::vector<std::string>& keys,
                                    const std::vector<std::string>& values, const std::string& key,
                                    const std::vector<std::string>& accepted = {})
    {
        std::optional<std::string> found;
        for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        {
            if (keys[i] == key && (accepted.empty() || std::find(accepted.begin(), accepted.end(),
                                                                 values[i]) != accepted.end()))
            {
                found = values[i];
            }
        }
        return found;
    }

    // Identifiers from the network go into filter texts downstream, so only plain decimal
    // numbers are taken.
    std::optional<unsigned> ParseId(const std::optional<std::string>& text)
    {
        // Nine digits at most keep the sum below from overflowing, as 999999999 fits a 32-bit
        // unsigned. Signs, spaces and letters give no ID at all, while leading zeros are harmless:
        // "007" is 7.
        if (!text || text->empty() || text->size() > 9)
        {
            return std::nullopt;
        }
        unsigned value = 0;
        for (const char c : *text)
        {
            if (c < '0' || c > '9')
            {
                return std::nullopt;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        return value;
    }

    // The numbers mean something else here than in NetworkItemStatus: 2 is "online" for a universe
    // but "lost" for a network item, so the two tables cannot be merged. An unknown number gives
    // an empty text, and the attribute is still written.
    std::string UniverseStatus(int status)
    {
        switch (status)
        {
        case 0:
            return "offline";
        case 1:
            return "lost";
        case 2:
            return "online";
        case 3:
        case 4:
            return "double";
        default:
            return "";
        }
    }

    std::string NetworkItemStatus(int status)
    {
        switch (status)
        {
        case 0:
        case 1:
            return "offline";
        case 2:
            return "lost";
        case 3:
            return "online";
        case 4:
            return "double";
        default:
            return "";
        }
    }
} // namespace

// The model is kept by reference and must outlive the controller. An empty root selects the folder
// from platform::WebDir().
tsWebServerController::tsWebServerController(tsWebRemoteModel& model, const wxString& root)
    : m_Model(model),
      m_Server(this, kServerId, root.empty() ? wxString::FromUTF8(platform::WebDir()) : root, 0)
{
}

tsWebServerController::~tsWebServerController() = default;

bool tsWebServerController::Start(unsigned short port)
{
    // Setting the port is the only step taken here; whether it led to a listening server is read
    // back from the server itself.
    m_Server.SetPort(port);
    return m_Server.IsListening();
}

void tsWebServerController::Stop()
{
    m_Server.StopListening();
}

// Returns UTF-8 whichever way the browser encoded the value. For example "%E9" decodes to the
// single byte E9, which is not UTF-8 on its own, and is then converted to the two bytes C3 A9.
std::string tsWebServerController::DecodeValue(const std::string& raw)
{
    const std::string bytes = kbHttpText::PercentDecode(raw);
    // Bytes that are not UTF-8 are taken as the 8-bit code page rather than dropped.
    if (!bytes.empty() && wxString::FromUTF8(bytes.data(), bytes.size()).empty())
    {
        return platform::Cp1252ToUtf8(bytes);
    }
    return bytes;
}

void tsWebServerController::OnRequest(wxCommandEvent& event)
{
    auto* connection = dynamic_cast<kbWebServerConnection*>(event.GetEventObject());
    // An event sent by anything but a connection has nobody to reply to and is dropped.
    if (connection == nullptr)
    {
        return;
    }
    std::vector<std::string> keys;
    std::vector<std::string> values;
    wxArrayString& rawValues = connection->GetQueryValues();
    // Keys and values are paired by position, up to the shorter list. Each decoded value is also
    // written back through the reference, so the connection holds the same text that the handlers
    // are given.
    for (std::size_t i = 0; i < connection->GetQueryKeys().size() && i < rawValues.size(); ++i)
    {
        keys.push_back(connection->GetQueryKeys()[i].utf8_string());
        values.push_back(DecodeValue(rawValues[i].utf8_string()));
        rawValues[i] = wxString::FromUTF8(values.back());
    }
    const std::string path = connection->GetPath().utf8_string();
    // Tested before any call into the model, so a refused change has touched nothing. It also
    // comes before the busy test: a command without the header gets 403 even while the show is
    // busy.
    if (ChangesShow(path, keys, values) && connection->GetHeader(kRemoteHeader) != "1")
    {
        connection->Refuse(403);
        return;
    }
    static const std::vector<std::string> kShowResources = {
        "/filteredlist.xml", "/macros.xml", "/tests.xml", "/note.xml", "/command.xml"};
    // Paths outside the list pass even while busy, because Answer returns nothing for them without
    // asking the model.
    if (m_Busy &&
        std::find(kShowResources.begin(), kShowResources.end(), path) != kShowResources.end())
    {
        // Half a show must not be listed or commanded: the page asks again shortly.
        connection->Refuse(503);
        return;
    }
    if (path == "/filteredlist.xml")
    {
        // The rows are copied here; the text is made on the server's worker, so a large
        // show does not hold the user interface while it is written out.
        std::optional<ListSnapshot> snapshot = SnapshotList(keys, values);
        if (!snapshot)
        {
            // A missing or unlisted filter takes back the reply instead of leaving in place what
            // the connection already held.
            connection->ClearReply();
            return;
        }
        // The rows are plain copies with no pointer into the show, so objects may change or be
        // deleted before the text is made. Shared ownership keeps them alive after this method
        // returns, and const keeps the worker to reading.
        auto shared = std::make_shared<const ListSnapshot>(std::move(*snapshot));
        connection->SetReplyLater(m_Server.GetRoot() + connection->GetPath(),
                                  [shared] { return FormatList(*shared); });
        return;
    }
    const std::optional<std::string> xml = Answer(path, keys, values);
    // Without a document the reply is left as the connection had it, unlike the list above.
    if (xml)
    {
        connection->SetReply(m_Server.GetRoot() + connection->GetPath(), wxString::FromUTF8(*xml));
    }
}

// OnRequest keeps hold of no connection once it returns, so there is nothing to release here.
void tsWebServerController::OnClosed(wxCommandEvent&) {}

// Must agree with Note on what counts as a read: only a last command_type of "get" does. A request
// with no command_type writes the note there, so it counts as a change here.
bool tsWebServerController::ChangesShow(const std::string& path,
                                        const std::vector<std::string>& keys,
                                        const std::vector<std::string>& values)
{
    if (path == "/command.xml")
    {
        return true;
    }
    return path == "/note.xml" && Last(keys, values, "command_type").value_or("") != "get";
}

std::optional<std::string> tsWebServerController::Answer(const std::string& path,
                                                         const std::vector<std::string>& keys,
                                                         const std::vector<std::string>& values)
{
    // OnRequest handles this path before calling Answer, so this branch serves direct calls and
    // makes the same document in one step.
    if (path == "/filteredlist.xml")
    {
        return FilteredList(keys, values);
    }
    if (path == "/macros.xml")
    {
        return Macros(keys, values);
    }
    if (path == "/tests.xml")
    {
        return Tests();
    }
    if (path == "/note.xml")
    {
        return Note(keys, values);
    }
    if (path == "/command.xml")
    {
        return Command(keys, values);
    }
    return std::nullopt;
}

std::optional<std::string>
tsWebServerController::FilteredList(const std::vector<std::string>& keys,
                                    const std::vector<std::string>& values)
{
    const std::optional<ListSnapshot> snapshot = SnapshotList(keys, values);
    if (!snapshot)
    {
        return std::nullopt;
    }
    return FormatList(*snapshot);
}

std::optional<tsWebServerController::ListSnapshot>
tsWebServerController::SnapshotList(const std::vector<std::string>& keys,
                                    const std::vector<std::string>& values)
{
    // The first filter counts, whereas the other parameters are read with Last.
    const std::optional<std::string> filter = First(keys, values, "filter");
    if (!filter)
    {
        return std::nullopt;
    }
    // Only the five lists the page asks for are answered: a free filter text could reach
    // hidden tools or any property of any object.
    static const std::vector<std::pair<std::string, tsWebRemoteKind>> kLists = {
        {"GenericDescription==Universe", tsWebRemoteKind::Universe},
        {"GenericDescription==Network Item", tsWebRemoteKind::NetworkItem},
        {"GenericDescription==Fixture", tsWebRemoteKind::Fixture},
        {"GenericDescription==Group", tsWebRemoteKind::Group},
        {"GenericDescription==Tool", tsWebRemoteKind::Tool},
    };
    // The whole text must match. "GenericDescription==Fixture,GenericID==1" begins like a listed
    // filter but gets no answer.
    const auto list = std::find_if(kLists.begin(), kLists.end(),
                                   [&](const auto& entry) { return entry.first == *filter; });
    if (list == kLists.end())
    {
        return std::nullopt;
    }
    std::string text = *filter;
    // Only the tool filter is extended. The universe text has to reach tsWebRemoteShow unchanged,
    // as its quick ListUniverses path is taken on an exact match.
    if (list->second == tsWebRemoteKind::Tool)
    {
        text += ",GenericInclude in Web View==Yes";
    }
    ListSnapshot snapshot;
    snapshot.kind = list->second;
    snapshot.rows = m_Model.FilterObjects(list->second, text);
    return snapshot;
}

// Runs on the server's worker, so it may use only the snapshot and must never reach for the model
// or any object of the show.
std::string tsWebServerController::FormatList(const ListSnapshot& snapshot)
{
    XmlList xml("objects");
    for (const tsWebRemoteListedObject& object : snapshot.rows)
    {
        // Tests the row's own flag as well, so a hidden tool stays out even if a model pays no
        // heed to the added filter condition.
        if (snapshot.kind == tsWebRemoteKind::Tool && !object.includeInWebView)
        {
            continue;
        }
        const std::string kind = SpacesAsEscapes(object.description);
        std::vector<std::pair<std::string, std::string>> attributes = {{"object_type", kind},
                                                                       {"object_id", object.id}};
        // A fixture with ID 12, name Spot and note left is shown as "12. Spot (left)"; without a
        // note the brackets are left out.
        std::string display = object.id + ". ";
        // These comparisons are made on the escaped description, which is why the network item is
        // spelt with %20.
        if (kind == "Universe")
        {
            attributes.emplace_back("object_status", UniverseStatus(object.status));
        }
        else if (kind == "Network%20Item")
        {
            attributes.emplace_back("object_status", NetworkItemStatus(object.status));
            // An ID of 0 is not shown as a number: the item appears as "- Name" rather than "0.
            // Name".
            if (object.id == "0")
            {
                display = "- ";
            }
        }
        display += object.name;
        if (!object.note.empty())
        {
            display += " (" + object.note + ")";
        }
        xml.Add("object", attributes, display);
    }
    return xml.Text();
}

// Lists the macros of one fixture. Type and ID must both be usable, and a Tool type counts as
// missing.
std::optional<std::string> tsWebServerController::Macros(const std::vector<std::string>& keys,
                                                         const std::vector<std::string>& values)
{
    const auto type = Last(keys, values, "object_type", {"Group", "Fixture"});
    std::optional<unsigned> id = ParseId(Last(keys, values, "object_id"));
    if (!type || !id)
    {
        return std::nullopt;
    }
    if (*type == "Group")
    {
        const auto ids = m_Model.FindGroupFixtureIds(*id);
        if (!ids || ids->empty())
        {
            return std::nullopt;
        }
        // A group is represented by its first member alone. If that ID matches no fixture the
        // answer is empty; later members are not tried.
        id = ids->front();
    }
    tsWebRemoteFixture* fixture = m_Model.FindFixture(*id);
    if (fixture == nullptr)
    {
        return std::nullopt;
    }
    XmlList xml("macros");
    for (const std::string& name : fixture->GetMacroNames())
    {
        xml.Add("macro", {{"macro_name", SpacesAsEscapes(name)}}, name);
    }
    return xml.Text();
}

std::string tsWebServerController::Tests()
{
    XmlList xml("tests");
    std::vector<std::string> names = m_Model.GetTestNames();
    // This entry exists only in the answer, not in the library's list. Command recognises it by
    // its text, so the two spellings must stay the same.
    names.insert(names.begin(), "All Parameters");
    for (const std::string& name : names)
    {
        xml.Add("test", {{"test_name", SpacesAsEscapes(name)}}, name);
    }
    return xml.Text();
}

// Reads or writes the note of one fixture. Reading returns a document; writing returns none, so
// OnRequest sets no reply for it.
std::optional<std::string> tsWebServerController::Note(const std::vector<std::string>& keys,
                                                       const std::vector<std::string>& values)
{
    // One object_type of Group anywhere in the query is enough to turn the request away. A request
    // without any type is taken to mean a fixture.
    if (Last(keys, values, "object_type", {"Group"}))
    {
        return std::nullopt;
    }
    const std::optional<unsigned> id = ParseId(Last(keys, values, "object_id"));
    if (!id)
    {
        return std::nullopt;
    }
    tsWebRemoteFixture* fixture = m_Model.FindFixture(*id);
    if (fixture == nullptr)
    {
        return std::nullopt;
    }
    if (Last(keys, values, "command_type").value_or("") == "get")
    {
        XmlList xml("notes");
        const std::string note = fixture->GetNote();
        xml.Add("note", {{"note_name", note}}, note);
        return xml.Text();
    }
    // A missing new_note is treated as an empty text, which replaces the old note.
    const std::string note = Last(keys, values, "new_note").value_or("");
    fixture->SetNote(note);
    fixture->AddLogMessage("Webserver Changed Note: " + note);
    return std::nullopt;
}

// Finds the targets first and then applies the one action to each in turn. No document is returned
// when the type, ID or object is missing; otherwise the same bare document comes back, even for an
// action that matches no branch.
std::optional<std::string> tsWebServerController::Command(const std::vector<std::string>& keys,
                                                          const std::vector<std::string>& values)
{
    const auto type = Last(keys, values, "object_type", {"Group", "Fixture", "Tool"});
    const std::optional<unsigned> id = ParseId(Last(keys, values, "object_id"));
    if (!type || !id)
    {
        return std::nullopt;
    }
    const std::string parameter = Last(keys, values, "parameter").value_or("");
    const std::string action = Last(keys, values, "action").value_or("");
    std::vector<tsWebRemoteFixture*> targets;
    if (*type == "Fixture")
    {
        tsWebRemoteFixture* fixture = m_Model.FindFixture(*id);
        if (fixture == nullptr)
        {
            return std::nullopt;
        }
        targets.push_back(fixture);
    }
    else if (*type == "Group")
    {
        const auto ids = m_Model.FindGroupFixtureIds(*id);
        if (!ids)
        {
            return std::nullopt;
        }
        // Comes back in pool order, with a fixture that the group names twice appearing once.
        // Members without a fixture are left out, so the list may be empty and the command still
        // gets its reply.
        targets = m_Model.FixturesWithIds(*ids);
    }
    else
    {
        tsWebRemoteTool* tool = m_Model.FindTool(*id);
        // Only tools the user put in the web view may be run from it.
        if (tool == nullptr || !tool->IsIncludedInWebView())
        {
            return std::nullopt;
        }
        tool->AddLogMessage("Webserver Execute Tool");
        // Run from the event loop, after this reply is on its way, so that a confirmation
        // box never opens inside the socket notification. The tool is looked up again.
        const unsigned toolId = *id;
        // Only the number is captured, since the handle is released from the event loop and the
        // tool itself may be gone by then. A call still pending when the controller is destroyed
        // is discarded with it, so the captured this is not used after its end.
        CallAfter(
            [this, toolId]
            {
                // The web view setting is tested again because it may have been switched off since
                // the request.
                if (tsWebRemoteTool* again = m_Model.FindTool(toolId);
                    again != nullptr && again->IsIncludedInWebView())
                {
                    again->Execute();
                }
            });
    }
    // Read once for all targets, and only when a test is to be started. For a tool targets is
    // empty, so the loop below does nothing and the action text has no effect.
    const std::vector<std::string> testNames =
        action == "start_test" ? m_Model.GetTestNames() : std::vector<std::string>();
    for (tsWebRemoteFixture* fixture : targets)
    {
        if (action == "run_macro")
        {
            fixture->RunMacro(parameter, 0, kRunningMacroLayer);
            fixture->AddLogMessage("Webserver Run Macro: " + parameter);
        }
        else if (action == "start_test")
        {
            int index = kParameterTest;
            if (parameter != "All Parameters")
            {
                const auto it = std::find(testNames.begin(), testNames.end(), parameter);
                if (it != testNames.end())
                {
                    // The index counts in the library's own list, without the entry that Tests
                    // puts in front: with tests A, B and C, choosing C gives 2 although it is the
                    // fourth entry on the page.
                    index = static_cast<int>(it - testNames.begin());
                }
            }
            fixture->StartTest(index, kTestSpeed, false);
            fixture->AddLogMessage("Webserver Start Test: " + parameter);
        }
        else if (action == "stop_test")
        {
            fixture->StopTest();
            fixture->AddLogMessage("Webserver Stop Test");
        }
        else if (action == "pause_test")
        {
            fixture->TogglePause();
            fixture->AddLogMessage("Webserver Pause Test");
        }
        else if (action == "default")
        {
            // Default acts on the controlled layer alone, while release below acts on all layers.
            // Both cover all parameters with a fade time of 0.
            fixture->ApplyLayerAction(kActionDefault, kAllParameters, kControlledLayer, 0);
            fixture->AddLogMessage("Webserver Default On");
        }
        else if (action == "release")
        {
            fixture->ApplyLayerAction(kActionRelease, kAllParameters, kAllLayers, 0);
            fixture->AddLogMessage("Webserver Release");
        }
        else if (action == "lock")
        {
            fixture->LockAtCurrentValues();
            // Follows the lock so that the status is updated with the locked values already in
            // place.
            fixture->UpdateStatus();
            fixture->AddLogMessage("Webserver Lock");
        }
    }
    // Says only that the command was taken. It carries no result, and a tool has not run yet at
    // this point.
    return XmlList("commands").Text();
}
