#pragma once
// The companion link of the main window: the socket on 8224 and the note manager, its
// five-second pass, the note and device hooks of fixtures and RDM devices, and the settings
// dialog's line about the companion application. User-interface thread only.
#include <cstdint>
#include <memory>

class tsQRNoteManager;
class tsQzLinkSocket;
class tsSettingsDialog;
class tsShow;
class wxEvtHandler;

class tsMainFrameQzLink
{
public:
    tsMainFrameQzLink();
    ~tsMainFrameQzLink();
    tsMainFrameQzLink(const tsMainFrameQzLink&) = delete;
    tsMainFrameQzLink& operator=(const tsMainFrameQzLink&) = delete;

    /// window receives the socket's events; show and settings outlive the link's use.
    void Install(wxEvtHandler& window, tsShow& show, tsSettingsDialog* settings);
    /// The hooks are emptied, then the socket and the manager go.
    void Release(tsSettingsDialog* settings);
    /// The time of one main timer tick, handed to the next pass.
    void Age(std::int32_t elapsedMs) { m_ElapsedMs += elapsedMs; }
    /// The five-second pass: the manager's timer and its RDM device matching.
    void RunPass();

private:
    std::unique_ptr<tsQRNoteManager> m_Notes;
    std::unique_ptr<tsQzLinkSocket> m_Socket;
    std::int32_t m_ElapsedMs = 0;
};
