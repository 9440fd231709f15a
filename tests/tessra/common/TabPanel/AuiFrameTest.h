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
        m_Frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), size);
        m_Aui = std::make_unique<wxAuiManager>(m_Frame);
    }
    void ShowFrame()
    {
        m_Frame->Show();
        m_Aui->Update();
        testing_support::PumpEvents(30);
    }
    /// The manager lets go of the panes before the frame and its panes are destroyed.
    void DestroyFrame()
    {
        if (m_Frame != nullptr)
        {
            m_Aui->UnInit();
            m_Frame->Destroy();
            testing_support::PumpEvents(30);
            m_Frame = nullptr;
        }
        m_Aui.reset();
    }

    wxFrame* m_Frame = nullptr;
    std::unique_ptr<wxAuiManager> m_Aui;
};
