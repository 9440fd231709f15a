#pragma once
// The base of every wizard: a modal toolkit wizard with square pages sized by the screen's
// resolution. Pages are made by one factory, CreateWizardPage, which is asked for page 6000
// first and by every page, while it is constructed, for the page that follows it. After Run
// the caller checks GetReturnCode() == wxID_OK (5100) and reads the values the pages wrote
// into the wizard. GUI thread only.
#include <initializer_list>

#include <wx/arrstr.h>
#include <wx/wizard.h>

class kbWizardPage;

class kbWizard : public wxWizard
{
public:
    static constexpr int FirstPageId = 6000;
    /// A factory that never ends its chain is cut off at this many pages.
    static constexpr int MaxChainLength = 200;

    kbWizard(wxWindow* parent, const wxString& title, const wxBitmap& bitmap = wxNullBitmap);
    ~kbWizard() override;

    /// Multiplies the requested size by the display scale.
    void SetPageSize(const wxSize& size) override;

    /// Makes a fresh page for the id whose previous page is previous, or null when no page
    /// follows. Called from inside the previous page's base constructor: use previous only to
    /// hand it on to the new page.
    virtual kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) = 0;

    /// Builds the pages from 6000 and runs the wizard modally; false (nothing shown) when the
    /// factory makes no first page. The outcome is the return code.
    bool Run();

    float GetScale() const { return m_Scale; }

    /// How many pages are being constructed inside each other right now.
    int m_BuildDepth = 0;

protected:
    /// The texts translated, in order: the choices of a radio or check list page.
    static wxArrayString TranslatedChoices(std::initializer_list<const char*> texts);

private:
    void OnPageShown(wxWizardEvent& event);

    float m_Scale = 1.0f;
};
