#pragma once
// The index of the display that shows a window, looked up again only after the window moved
// or the displays changed. The lookup asks the display server twice and waits for both
// answers; the main tick wants the index every 50 ms. User-interface thread only.
#include <functional>

class wxWindow;
class wxEvent;

class tsDisplayOfWindow
{
public:
    using Lookup = std::function<int(const wxWindow&)>;
    /// Listens to the window's moves and display changes; lookup defaults to the toolkit's.
    explicit tsDisplayOfWindow(wxWindow& window, Lookup lookup = {});
    ~tsDisplayOfWindow();
    tsDisplayOfWindow(const tsDisplayOfWindow&) = delete;
    tsDisplayOfWindow& operator=(const tsDisplayOfWindow&) = delete;

    int Get() const;

private:
    void Forget(wxEvent& event);

    wxWindow& m_Window;
    Lookup m_Lookup;
    mutable int m_Index = 0;
    mutable bool m_Known = false;
};
