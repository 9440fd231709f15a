#pragma once
// The main window as the show commands see it: what becomes of its views when the show is
// cleared, loaded or saved. A part of the window; user-interface thread only.
#include "TessraMain/tsShowCommands.h"

class tsMainFrame;

class tsMainFrameShowWindow final : public tsShowCommands::Window
{
public:
    explicit tsMainFrameShowWindow(tsMainFrame& frame) : m_Frame(frame) {}
    tsMainFrameShowWindow(const tsMainFrameShowWindow&) = delete;
    tsMainFrameShowWindow& operator=(const tsMainFrameShowWindow&) = delete;

    void ClearShow(Clearing clearing) override;
    void SuspendNetworkInput(bool suspend) override;
    void ServeWebRemote() override;
    void UpdateTitle() override;
    void UpdateViews() override;
    void Remember(const wxString& path, bool written) override;

private:
    /// The toolbar drops the buttons of the show's tools and lays itself out again.
    void ResetToolBar();
    /// The recent files' submenu is enabled only when it lists a file.
    void RefreshRecentMenu();

    tsMainFrame& m_Frame;
};
