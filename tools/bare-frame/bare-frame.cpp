// tessra-bare-frame: shows one empty frame and quits on the first idle of its event loop, so
// the start-up benchmark can set the program's start against the toolkit's own.
#include <wx/app.h>
#include <wx/frame.h>

namespace
{
class BareApp final : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
        frame->Show();
        Bind(wxEVT_IDLE, [this, frame](wxIdleEvent&) {
            if (!m_Done)
            {
                m_Done = true;
                frame->Destroy();
            }
        });
        return true;
    }

private:
    bool m_Done = false;
};
} // namespace

wxIMPLEMENT_APP(BareApp);
