/*
 * Keeps the result of a display lookup until the window moves, changes size or hears of a display
 * change: Get fills the cache when asked, and the bound Forget only marks it stale.
 */
#include "TessraMain/tsDisplayOfWindow.h"

#include <wx/display.h>
#include <wx/window.h>

tsDisplayOfWindow::tsDisplayOfWindow(wxWindow& window, Lookup lookup)
    : m_Window(window), m_Lookup(std::move(lookup))
{
    if (!m_Lookup)
    {
        m_Lookup = [](const wxWindow& w) { return wxDisplay::GetFromWindow(&w); };
    }
    m_Window.Bind(wxEVT_MOVE, &tsDisplayOfWindow::Forget, this);
    m_Window.Bind(wxEVT_SIZE, &tsDisplayOfWindow::Forget, this);
    m_Window.Bind(wxEVT_DISPLAY_CHANGED, &tsDisplayOfWindow::Forget, this);
}

tsDisplayOfWindow::~tsDisplayOfWindow()
{
    m_Window.Unbind(wxEVT_MOVE, &tsDisplayOfWindow::Forget, this);
    m_Window.Unbind(wxEVT_SIZE, &tsDisplayOfWindow::Forget, this);
    m_Window.Unbind(wxEVT_DISPLAY_CHANGED, &tsDisplayOfWindow::Forget, this);
}

int tsDisplayOfWindow::Get() const
{
    if (!m_Known)
    {
        m_Index = m_Lookup(m_Window);
        m_Known = true;
    }
    return m_Index;
}

void tsDisplayOfWindow::Forget(wxEvent& event)
{
    m_Known = false;
    // Without the skip, the window's own handling of moves and sizes would not run.
    event.Skip();
}
