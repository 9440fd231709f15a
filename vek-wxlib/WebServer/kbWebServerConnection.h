#pragma once
// One accepted client of kbWebServer: assembles the request, hands it to the owner and pumps
// the reply (header, then reply text or file) in pieces of at most 1024 bytes without ever
// blocking the main loop. Created and deleted by the server; UI thread only.
#include <cstdint>
#include <functional>
#include <string>

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/socket.h>
#include <wx/string.h>

#include "WebServer/kbHttpRequestReader.h"

class kbWebServer;

class kbWebServerConnection : public wxObject
{
public:
    kbWebServerConnection(kbWebServer* server, wxSocketBase* socket, std::uintptr_t serial = 0,
                          std::uint32_t peer = 0);
    ~kbWebServerConnection() override;
    kbWebServerConnection(const kbWebServerConnection&) = delete;
    kbWebServerConnection& operator=(const kbWebServerConnection&) = delete;

    /// Called when a request is complete: answers a GET, ignores any other method.
    virtual void HandleRequest();
    /// Tells the owner, then queues the deletion of this connection. Safe to call twice.
    virtual void Close();

    const wxString& GetMethod() const { return m_Method; }
    const wxString& GetPath() const { return m_Path; }
    const wxString& GetVersion() const { return m_Version; }
    const wxString& GetFilePath() const { return m_FilePath; }
    /// Query keys and values in order of appearance, as received (values may be replaced).
    wxArrayString& GetQueryKeys() { return m_QueryKeys; }
    wxArrayString& GetQueryValues() { return m_QueryValues; }
    const wxArrayString& GetHeaderLines() const { return m_HeaderLines; }
    /// The value of the header line of that name (any case), trimmed; empty when there is
    /// none or more than one.
    wxString GetHeader(const wxString& name) const;

    /// Answers with text; path then only chooses the content type by its extension.
    void SetReply(const wxString& path, const wxString& text);
    void ClearReply() { m_Path.clear(); }
    /// Answers with the text that make returns, run on the server's worker thread so that
    /// the event loop goes on meanwhile. make must use only what it holds itself.
    void SetReplyLater(const wxString& path, std::function<std::string()> make);
    /// Answers with a short refusal instead (403, 503); the owner's handler then returns.
    void Refuse(int status) { m_Refusal = status; }

    // Driven by the server's socket events.
    void OnReadable();
    void OnWritable();
    void OnLost();
    /// The text made on the worker thread, back on the UI thread.
    void DeliverLater(const wxString& path, const std::string& text);
    bool IsClosed() const { return m_Closed; }
    bool IsReplying() const { return m_Replying; }
    std::uint64_t GetAcceptedMs() const { return m_Accepted; }
    std::uint64_t GetLastActivityMs() const { return m_LastActivity; }
    std::uint32_t GetPeer() const { return m_Peer; }

private:
    void RequestComplete();
    bool HostAllowed() const;
    void StartFileReply();
    void StartTextReply(const std::string& utf8);
    void StartReply(std::string header);
    void Pump();
    bool Refill();

    kbWebServer* m_Server;
    wxSocketBase* m_Socket;
    std::uintptr_t m_Serial;
    std::uint32_t m_Peer;
    kbHttpRequestReader m_Reader;
    kbHttpRequest m_Request;
    wxString m_Method;
    wxString m_Path;
    wxString m_Version;
    wxString m_FilePath;
    wxArrayString m_QueryKeys;
    wxArrayString m_QueryValues;
    wxArrayString m_HeaderLines;
    wxString m_ReplyText;
    std::function<std::string()> m_MakeLater;
    int m_Refusal = 0;

    bool m_Replying = false;
    bool m_Waiting = false; // for the worker's text
    std::string m_Pending; // UTF-8 reply text still to go, after the header
    std::size_t m_PendingAt = 0;
    int m_File = -1;
    char m_Buffer[1024];
    std::size_t m_Buffered = 0;
    std::size_t m_Written = 0;
    bool m_Closed = false;
    std::uint64_t m_Accepted = 0;
    std::uint64_t m_LastActivity = 0;
};
