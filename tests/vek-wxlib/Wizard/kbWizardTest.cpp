#include "Wizard/kbWizard.h"

#include <functional>
#include <vector>
#include <map>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "Object/kbStringProperty.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"
#include "WizardTestKit.h"

using testing_support::PumpEvents;

namespace
{
using wizard_test::Strings;

// A wizard whose factory is a table of makers by page id.
class TableWizard : public kbWizard
{
public:
    using Maker = std::function<kbWizardPage*(TableWizard*, kbWizardPage*)>;
    TableWizard() : kbWizard(nullptr, "Test Wizard") {}
    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override
    {
        ++m_Asked[pageId];
        auto it = m_Makers.find(pageId);
        return it == m_Makers.end() ? nullptr : it->second(this, previous);
    }
    std::map<int, Maker> m_Makers;
    std::map<int, int> m_Asked;

    std::int32_t m_Choice = 0;
    std::int32_t m_Count = 0;
    kbStringProperty m_Name;
};

// A plain page that builds its follower and nothing else.
class PlainPage : public kbWizardPage
{
public:
    PlainPage(kbWizard* w, int next, kbWizardPage* prev) : kbWizardPage(w, next, prev, "") {}
};

kbWizardPage* Plain(TableWizard* w, kbWizardPage* prev, int next)
{
    return new PlainPage(w, next, prev);
}

int ChainLength(kbWizardPage* page)
{
    int n = 0;
    for (; page != nullptr; page = page->GetNextPage())
    {
        ++n;
    }
    return n;
}

using wizard_test::PressEnter;

class Wizard : public testing_support::WxGuiTest
{
protected:
    void TearDown() override { PumpEvents(); }
};
} // namespace

TEST_F(Wizard, NoFirstPageMeansNoDialog)
{
    auto* w = new TableWizard();
    bool shown = false;
    w->Bind(wxEVT_SHOW, [&](wxShowEvent& e) { shown = shown || e.IsShown(); });
    EXPECT_FALSE(w->Run());
    EXPECT_EQ(w->m_Asked[6000], 1);
    PumpEvents(10);
    EXPECT_FALSE(shown);
    w->Destroy();
}

TEST_F(Wizard, PagesAreSquareAndFollowTheScreenResolution)
{
    auto* w = new TableWizard();
    EXPECT_GT(w->GetScale(), 0.5f);
    // The toolkit never goes below its own default page, so only the larger side shows.
    const int side = static_cast<int>(w->GetScale() * 270.0f);
    EXPECT_GE(w->GetPageSize().GetWidth(), side);
    EXPECT_EQ(w->GetPageSize().GetWidth(), w->GetPageSize().GetHeight());
    w->SetPageSize(wxSize(400, 300));
    EXPECT_EQ(w->GetPageSize(), wxSize(static_cast<int>(400 * w->GetScale()),
                                       static_cast<int>(300 * w->GetScale())));
    w->Destroy();
}

TEST_F(Wizard, ConstructionBuildsTheWholeChain)
{
    auto* w = new TableWizard();
    w->m_Makers[6000] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6001); };
    w->m_Makers[6001] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6002); };
    w->m_Makers[6002] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6003); };
    kbWizardPage* first = w->CreateWizardPage(6000, nullptr);
    ASSERT_EQ(ChainLength(first), 3);
    EXPECT_EQ(first->GetPrev(), nullptr);
    EXPECT_EQ(first->GetNextPage()->GetPrevPage(), first);
    EXPECT_EQ(w->m_Asked[6003], 1);
    w->Destroy();
}

TEST_F(Wizard, RebuildKeepsTheSamePageOrReplacesIt)
{
    auto* w = new TableWizard();
    kbWizardPage* cached = nullptr;
    bool giveCached = true;
    w->m_Makers[6000] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6001); };
    w->m_Makers[6001] = [&](TableWizard* t, kbWizardPage* p) -> kbWizardPage* {
        if (giveCached && cached != nullptr)
        {
            return cached;
        }
        cached = Plain(t, p, 6002);
        return cached;
    };
    w->m_Makers[6002] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6003); };
    w->m_Makers[6003] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6004); };
    kbWizardPage* first = w->CreateWizardPage(6000, nullptr);
    ASSERT_EQ(ChainLength(first), 4);
    kbWizardPage* second = first->GetNextPage();

    first->RebuildNextPages(); // same answer: the next page stays, later pages are dropped
    EXPECT_EQ(first->GetNextPage(), second);
    EXPECT_EQ(ChainLength(first), 2);

    giveCached = false;
    first->RebuildNextPages(); // a new answer replaces the next page with a fresh chain
    EXPECT_NE(first->GetNextPage(), second);
    EXPECT_EQ(first->GetNextPage()->GetPrevPage(), first);
    EXPECT_EQ(ChainLength(first), 4);
    w->Destroy();
}

TEST_F(Wizard, RunawayFactoryIsCutOff)
{
    auto* w = new TableWizard();
    w->m_Makers[6000] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6000); };
    testing::internal::CaptureStdout();
    kbWizardPage* first = w->CreateWizardPage(6000, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ChainLength(first), kbWizard::MaxChainLength + 1);
    w->Destroy();
}

TEST_F(Wizard, OnePageWizardShowsFinishAndEnterFinishes)
{
    auto* w = new TableWizard();
    w->m_Makers[6000] = [](TableWizard* t, kbWizardPage* p) { return Plain(t, p, 6001); };
    wxString label;
    w->Bind(wxEVT_WIZARD_PAGE_SHOWN, [&](wxWizardEvent& e) {
        e.Skip();
        w->CallAfter([&, page = e.GetPage()]() {
            label = w->FindWindow(wxID_FORWARD)->GetLabel();
            PressEnter(page);
        });
    });
    ASSERT_TRUE(w->Run());
    EXPECT_EQ(w->GetReturnCode(), wxID_OK);
    EXPECT_NE(label.Find("Finish"), wxNOT_FOUND);
    w->Destroy();
}

TEST_F(Wizard, ThreePagesDrivenToTheEnd)
{
    auto* w = new TableWizard();
    w->m_Count = 250;
    w->m_Makers[6000] = [](TableWizard* t, kbWizardPage* p) -> kbWizardPage* {
        return new kbWizardPageRadio(t, 6001, p, &t->m_Choice, "Kind of object",
                                     Strings({"A", "_dummy_", "C"}), "");
    };
    w->m_Makers[6001] = [](TableWizard* t, kbWizardPage* p) -> kbWizardPage* {
        return new kbWizardPageSpinCtrl(t, 6002, p, &t->m_Count, "Count", 1, 100, "");
    };
    w->m_Makers[6002] = [](TableWizard* t, kbWizardPage* p) -> kbWizardPage* {
        return new kbWizardPageTextCtrl(t, 6003, p, "Name", "Line", &t->m_Name, "");
    };
    int step = 0;
    w->Bind(wxEVT_WIZARD_PAGE_SHOWN, [&](wxWizardEvent& e) {
        e.Skip();
        w->CallAfter([&, page = e.GetPage()]() {
            if (step == 0)
            {
                auto* radioPage = static_cast<kbWizardPageRadio*>(page);
                radioPage->GetRadioBox()->SetSelection(2);
                wxCommandEvent pick(wxEVT_RADIOBOX, radioPage->GetRadioBox()->GetId());
                pick.SetInt(2);
                pick.SetEventObject(radioPage->GetRadioBox());
                radioPage->GetRadioBox()->GetEventHandler()->ProcessEvent(pick);
                static_cast<kbWizardPage*>(page)->PressNext();
            }
            else if (step == 1)
            {
                static_cast<kbWizardPageSpinCtrl*>(page)->GetSpinCtrl()->SetValue(42);
                wxCommandEvent text(wxEVT_TEXT, wxID_ANY);
                page->GetEventHandler()->ProcessEvent(text);
                PressEnter(page);
            }
            else
            {
                auto* textPage = static_cast<kbWizardPageTextCtrl*>(page);
                textPage->GetTextCtrl()->SetValue("Stage left");
                PressEnter(page);
            }
            ++step;
        });
    });
    ASSERT_TRUE(w->Run());
    EXPECT_EQ(step, 3);
    EXPECT_EQ(w->GetReturnCode(), wxID_OK);
    EXPECT_EQ(w->m_Choice, 2);
    EXPECT_EQ(w->m_Count, 42);
    EXPECT_EQ(w->m_Name.GetValue(), "Stage left");
    w->Destroy();
}
