#pragma once
// Tab panel tests dock their panels in a shown frame with its own docking manager.
#include <memory>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include "support/WxTest.h"

class AuiFrameTest : public testing_support::WxGuiTest
{
protected:
    void MakeFrame(const wxString& title, const wxSize& size)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), size);
        m_aui = std::make_unique<wxAuiManager>(m_frame);
    }
    void ShowFrame()
    {
        m_frame->Show();
        m_aui->Update();
        testing_support::PumpEvents(30);
    }
    /// The manager lets go of the panes before the frame and its panes are destroyed.
    void DestroyFrame()
    {
        if (m_frame != nullptr)
        {
            m_aui->UnInit();
            m_frame->Destroy();
            testing_support::PumpEvents(30);
            m_frame = nullptr;
        }
        m_aui.reset();
    }

    wxFrame* m_frame = nullptr;
    std::unique_ptr<wxAuiManager> m_aui;
};
