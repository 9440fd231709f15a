#pragma once
// One accepted client of kbWebServer: assembles the request, hands it to the owner and pumps
// the reply (header, then reply text or file) in pieces of at most 1024 bytes without ever
// blocking the main loop. Created and deleted by the server; UI thread only.
#include <cstdint>
#include <string>

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/socket.h>
#include <wx/string.h>

class kbWebServer;

class kbWebServerConnection : public wxObject
{
public:
    kbWebServerConnection(kbWebServer* server, wxSocketBase* socket);
    ~kbWebServerConnection() override;
    kbWebServerConnection(const kbWebServerConnection&) = delete;
    kbWebServerConnection& operator=(const kbWebServerConnection&) = delete;

    /// Called when a request is complete: answers a GET, ignores any other method.
    virtual void HandleRequest();
    /// Tells the owner, then queues the deletion of this connection. Safe to call twice.
    virtual void Close();

    const wxString& GetMethod() const { return m_method; }
    const wxString& GetPath() const { return m_path; }
    const wxString& GetVersion() const { return m_version; }
    const wxString& GetFilePath() const { return m_filePath; }
    /// Query keys and values in order of appearance, as received (values may be replaced).
    wxArrayString& GetQueryKeys() { return m_queryKeys; }
    wxArrayString& GetQueryValues() { return m_queryValues; }
    const wxArrayString& GetHeaderLines() const { return m_headerLines; }

    /// Answers with text; path then only chooses the content type by its extension.
    void SetReply(const wxString& path, const wxString& text);
    void ClearReply() { m_path.clear(); }

    // Driven by the server's socket events.
    void OnReadable();
    void OnWritable();
    void OnLost();
    bool IsClosed() const { return m_closed; }
    std::uint64_t GetLastActivityMs() const { return m_lastActivity; }

private:
    void Feed(const char* data, std::size_t size);
    void HandleLine(const std::string& line);
    void RequestComplete();
    void StartFileReply();
    void StartReply(std::string header);
    void Pump();
    bool Refill();

    kbWebServer* m_server;
    wxSocketBase* m_socket;
    std::string m_line;
    std::string m_requestLine;
    std::size_t m_requestBytes = 0;
    wxString m_method;
    wxString m_path;
    wxString m_version;
    wxString m_filePath;
    wxArrayString m_queryKeys;
    wxArrayString m_queryValues;
    wxArrayString m_headerLines;
    wxString m_replyText;

    bool m_replying = false;
    std::string m_pending; // UTF-8 reply text still to go, after the header
    std::size_t m_pendingAt = 0;
    int m_file = -1;
    char m_buffer[1024];
    std::size_t m_buffered = 0;
    std::size_t m_written = 0;
    bool m_closed = false;
    std::uint64_t m_lastActivity = 0;
};
