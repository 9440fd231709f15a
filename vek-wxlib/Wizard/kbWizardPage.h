#pragma once
// The base of every wizard page. Its constructor asks the wizard's factory for the page that
// follows, so the whole chain exists before the wizard is shown; a page whose value decides
// the following pages calls RebuildNextPages. Pages are child windows of the wizard and are
// destroyed with it. Enter presses the forward button. GUI thread only.
#include <wx/wizard.h>

class kbWizard;
class wxBoxSizer;

class kbWizardPage : public wxWizardPage
{
public:
    kbWizardPage(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                 const wxString& caption);
    ~kbWizardPage() override;

    wxWizardPage* GetPrev() const override;
    wxWizardPage* GetNext() const override;

    /// Enter (character 13) presses the forward button; other keys are passed on.
    virtual void OnKey(wxKeyEvent& event);
    /// Presses the wizard's forward button (Next, or Finish on the last page) from code.
    void PressNext();
    /// Renews the pages after this one from the factory.
    void RebuildNextPages();

    kbWizard* GetWizard() const { return m_Wizard; }
    kbWizardPage* GetNextPage() const { return m_NextPage; }
    kbWizardPage* GetPrevPage() const { return m_PrevPage; }
    int GetNextPageId() const { return m_NextPageId; }

protected:
    /// False where Enter belongs to the page's own control.
    virtual bool EnterAdvances() const { return true; }
    /// Holds the caption; each page kind adds it as the last item of its own sizer.
    wxBoxSizer* m_CaptionSizer;

private:
    void OnCharHook(wxKeyEvent& event);

    kbWizard* m_Wizard;
    int m_NextPageId;
    kbWizardPage* m_PrevPage;
    kbWizardPage* m_NextPage = nullptr;
};
