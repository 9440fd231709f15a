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

    const wxString& GetMethod() const { return m_Method; }
    const wxString& GetPath() const { return m_Path; }
    const wxString& GetVersion() const { return m_Version; }
    const wxString& GetFilePath() const { return m_FilePath; }
    /// Query keys and values in order of appearance, as received (values may be replaced).
    wxArrayString& GetQueryKeys() { return m_QueryKeys; }
    wxArrayString& GetQueryValues() { return m_QueryValues; }
    const wxArrayString& GetHeaderLines() const { return m_HeaderLines; }

    /// Answers with text; path then only chooses the content type by its extension.
    void SetReply(const wxString& path, const wxString& text);
    void ClearReply() { m_Path.clear(); }

    // Driven by the server's socket events.
    void OnReadable();
    void OnWritable();
    void OnLost();
    bool IsClosed() const { return m_Closed; }
    std::uint64_t GetLastActivityMs() const { return m_LastActivity; }

private:
    void Feed(const char* data, std::size_t size);
    void HandleLine(const std::string& line);
    void RequestComplete();
    void StartFileReply();
    void StartReply(std::string header);
    void Pump();
    bool Refill();

    kbWebServer* m_Server;
    wxSocketBase* m_Socket;
    std::string m_Line;
    std::string m_RequestLine;
    std::size_t m_RequestBytes = 0;
    wxString m_Method;
    wxString m_Path;
    wxString m_Version;
    wxString m_FilePath;
    wxArrayString m_QueryKeys;
    wxArrayString m_QueryValues;
    wxArrayString m_HeaderLines;
    wxString m_ReplyText;

    bool m_Replying = false;
    std::string m_Pending; // UTF-8 reply text still to go, after the header
    std::size_t m_PendingAt = 0;
    int m_File = -1;
    char m_Buffer[1024];
    std::size_t m_Buffered = 0;
    std::size_t m_Written = 0;
    bool m_Closed = false;
    std::uint64_t m_LastActivity = 0;
};
