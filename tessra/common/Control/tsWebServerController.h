#pragma once
// The web remote: owns the HTTP server and answers the page's five XML resources
// ("/filteredlist.xml", "/macros.xml", "/tests.xml", "/note.xml", "/command.xml") from the
// show through tsWebRemoteModel; every other path is a file of the document root.
// Requests that change the show must carry kRemoteHeader, which the page sets and a page of
// another site cannot send without a preflight that is never granted.
// Held by the main window; UI thread only. The model must outlive the controller.
#include <optional>
#include <string>
#include <vector>

#include <wx/event.h>

#include "Control/tsWebRemoteModel.h"
#include "WebServer/kbWebServer.h"

class tsWebServerController : public wxEvtHandler
{
public:
    static constexpr unsigned short kDefaultPort = 8080;
    static constexpr int kServerId = 6000;
    static constexpr const char* kRemoteHeader = "X-Tessra-Remote";

    /// One filtered list as the show had it, formatted later on any thread.
    struct ListSnapshot
    {
        tsWebRemoteKind kind = tsWebRemoteKind::Fixture;
        std::vector<tsWebRemoteListedObject> rows;
    };

    /// Not listening until Start. An empty root means the "Web" folder beside the program.
    explicit tsWebServerController(tsWebRemoteModel& model, const wxString& root = wxString());
    ~tsWebServerController() override;

    /// Listens on the port (0 picks a free one); true when listening.
    bool Start(unsigned short port = kDefaultPort);
    void Stop();
    bool IsRunning() const { return m_Server.IsListening(); }
    unsigned short GetPort() const { return m_Server.GetPort(); }
    kbWebServer& GetServer() { return m_Server; }
    /// While the show is being replaced: the five resources are answered 503 at once (the
    /// page says the show is loading); the page's own files are still served.
    void SetBusy(bool busy) { m_Busy = busy; }
    bool IsBusy() const { return m_Busy; }

    /// The XML answer for a path and its already decoded query, or none when the request is
    /// left to the file lookup. Actions on the show happen here.
    std::optional<std::string> Answer(const std::string& path, const std::vector<std::string>& keys,
                                      const std::vector<std::string>& values);

    /// "%XX" decoded as UTF-8 ("+" stays), as query values arrive.
    static std::string DecodeValue(const std::string& raw);

    /// True for the requests that change the show: every "/command.xml", and "/note.xml"
    /// unless it reads ("command_type" get). Values already decoded.
    static bool ChangesShow(const std::string& path, const std::vector<std::string>& keys,
                            const std::vector<std::string>& values);

    /// The rows of "/filteredlist.xml" for the query, or none when it is not answered.
    std::optional<ListSnapshot> SnapshotList(const std::vector<std::string>& keys,
                                             const std::vector<std::string>& values);
    /// The XML of a list; touches nothing but the snapshot, so any thread may call it.
    static std::string FormatList(const ListSnapshot& snapshot);

private:
    void OnRequest(wxCommandEvent& event);
    void OnClosed(wxCommandEvent& event);

    std::optional<std::string> FilteredList(const std::vector<std::string>& keys,
                                            const std::vector<std::string>& values);
    std::optional<std::string> Macros(const std::vector<std::string>& keys,
                                      const std::vector<std::string>& values);
    std::string Tests();
    std::optional<std::string> Note(const std::vector<std::string>& keys,
                                    const std::vector<std::string>& values);
    std::optional<std::string> Command(const std::vector<std::string>& keys,
                                       const std::vector<std::string>& values);

    tsWebRemoteModel& m_Model;
    kbWebServer m_Server;
    bool m_Busy = false;

    wxDECLARE_EVENT_TABLE();
};
