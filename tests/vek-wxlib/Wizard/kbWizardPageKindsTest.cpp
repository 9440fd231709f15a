#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/bmpbuttn.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "Object/kbStringProperty.h"
#include "Wizard/kbWizard.h"
#include "Wizard/kbWizardPageBitmap.h"
#include "Wizard/kbWizardPageCheckListBox.h"
#include "Wizard/kbWizardPageChoice.h"
#include "Wizard/kbWizardPageColor.h"
#include "Wizard/kbWizardPageComboBox.h"
#include "Wizard/kbWizardPageFileSelect.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextAndSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"
#include "WizardTestKit.h"

using testing_support::PumpEvents;

namespace
{
using wizard_test::Strings;

// Counts how often the factory is asked for the follower (that is, how often pages renew)
// and how often the forward button is pressed.
class CountingWizard : public kbWizard
{
public:
    CountingWizard() : kbWizard(nullptr, "Kinds")
    {
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_Forward; }, wxID_FORWARD);
    }
    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage*) override
    {
        if (pageId == 7000)
        {
            ++m_Renewals;
        }
        return nullptr;
    }
    int m_Renewals = 0;
    int m_Forward = 0;
};

class PageKinds : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Wizard = new CountingWizard();
    }
    void TearDown() override
    {
        if (m_Wizard != nullptr)
        {
            m_Wizard->Destroy();
            PumpEvents();
        }
    }
    int Renewals() const { return m_Wizard->m_Renewals - 1; } // the first ask is construction

    CountingWizard* m_Wizard = nullptr;
};

void Send(wxWindow* control, wxEventType type, int intValue = 0)
{
    wxCommandEvent e(type, control->GetId());
    e.SetEventObject(control);
    e.SetInt(intValue);
    control->GetEventHandler()->ProcessEvent(e);
}

using wizard_test::PressEnter;
} // namespace

TEST_F(PageKinds, RadioHidesDummiesAndKeepsIndices)
{
    std::int32_t selected = 0;
    auto* page = new kbWizardPageRadio(m_Wizard, 7000, nullptr, &selected, "Pick",
                                       Strings({"A", "_dummy_", "C"}), "");
    wxRadioBox* radio = page->GetRadioBox();
    EXPECT_TRUE(radio->IsItemShown(0));
    EXPECT_FALSE(radio->IsItemShown(1));
    EXPECT_TRUE(radio->IsItemShown(2));
    EXPECT_EQ(radio->GetColumnCount(), 1u);
    radio->SetSelection(2);
    Send(radio, wxEVT_RADIOBOX, 2);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(Renewals(), 1);

    // Up and Down wrap around and step over the hidden item.
    wxKeyEvent down(wxEVT_CHAR);
    down.m_keyCode = WXK_DOWN;
    radio->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(selected, 0);
    wxKeyEvent up(wxEVT_CHAR);
    up.m_keyCode = WXK_UP;
    radio->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(selected, 2);

    wxArrayString many;
    for (int i = 0; i < 10; ++i)
    {
        many.push_back(wxString::Format("Item %d", i));
    }
    std::int32_t other = 99;
    auto* wide = new kbWizardPageRadio(m_Wizard, 7000, nullptr, &other, "Many", many, "");
    EXPECT_EQ(wide->GetRadioBox()->GetColumnCount(), 2u);
    EXPECT_EQ(other, 99); // out of range: left until the user chooses
}

TEST_F(PageKinds, SpinNumberIsKeptInsideItsRange)
{
    struct Case
    {
        int given, minimum, maximum, stored;
    } cases[] = {{0, 1, 100, 1}, {150, 1, 100, 100}, {5, 10, 20, 10}, {15, 10, 20, 15},
                 {-7, -10, 10, -7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.given << " in " << c.minimum << ".." << c.maximum);
        std::int32_t number = c.given;
        auto* page = new kbWizardPageSpinCtrl(m_Wizard, 7000, nullptr, &number, "Count",
                                              c.minimum, c.maximum, "");
        EXPECT_EQ(number, c.stored);
        EXPECT_EQ(page->GetSpinCtrl()->GetValue(), c.stored);
    }
    std::int32_t number = 3;
    auto* page = new kbWizardPageSpinCtrl(m_Wizard, 7000, nullptr, &number, "Count", 1, 10, "");
    const int before = m_Wizard->m_Renewals;
    page->GetSpinCtrl()->SetValue(7);
    Send(page->GetSpinCtrl(), wxEVT_TEXT);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(m_Wizard->m_Renewals, before + 1);
}

TEST_F(PageKinds, CheckListMaskTicksAndUnticks)
{
    std::int32_t mask = 5;
    auto* page = new kbWizardPageCheckListBox(m_Wizard, 7000, nullptr, &mask, "Snap",
                                              Strings({"one", "two", "three"}), "");
    wxCheckListBox* list = page->GetCheckListBox();
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_FALSE(list->IsChecked(1));
    EXPECT_TRUE(list->IsChecked(2));
    list->Check(0, false);
    Send(list, wxEVT_CHECKLISTBOX, 0);
    EXPECT_EQ(mask, 4);
    EXPECT_EQ(Renewals(), 1);
}

TEST_F(PageKinds, ChoiceStoresTheFirstChoiceForAnUnknownText)
{
    struct Case
    {
        const char* given;
        std::vector<const char*> choices;
        const char* stored;
    } cases[] = {{"Blue", {"Red", "Green"}, "Red"},
                 {"Green", {"Red", "Green"}, "Green"},
                 {"green", {"Red", "Green"}, "Red"},
                 {"Any", {}, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        wxString text = c.given;
        new kbWizardPageChoice(m_Wizard, 7000, nullptr, &text, "Colour", Strings(c.choices), "");
        EXPECT_EQ(text, c.stored);
    }
    wxString text = "Red";
    auto* page = new kbWizardPageChoice(m_Wizard, 7000, nullptr, &text, "Colour",
                                        Strings({"Red", "Green"}), "");
    page->GetChoice()->SetSelection(1);
    Send(page->GetChoice(), wxEVT_CHOICE, 1);
    EXPECT_EQ(text, "Green");
}

TEST_F(PageKinds, ComboBoxTextAndEnter)
{
    wxString text = "Other";
    auto* editable = new kbWizardPageComboBox(m_Wizard, 7000, nullptr, &text, "Name",
                                              Strings({"Line", "Circle"}), "", false);
    EXPECT_EQ(text, "Line");
    editable->GetComboBox()->ChangeValue("Li");
    Send(editable->GetComboBox(), wxEVT_TEXT);
    EXPECT_EQ(text, "Li");
    PressEnter(editable);
    EXPECT_EQ(m_Wizard->m_Forward, 1);

    wxString kept = "Typed";
    new kbWizardPageComboBox(m_Wizard, 7000, nullptr, &kept, "Name", Strings({}), "", false);
    EXPECT_EQ(kept, "Typed");

    wxString fixed = "Circle";
    auto* readOnly = new kbWizardPageComboBox(m_Wizard, 7000, nullptr, &fixed, "Kind",
                                              Strings({"Line", "Circle"}), "", true);
    EXPECT_EQ(fixed, "Circle");
    PressEnter(readOnly);
    EXPECT_EQ(m_Wizard->m_Forward, 1); // a read-only combo box keeps Enter
}

TEST_F(PageKinds, TextPagesWriteTheProperty)
{
    kbStringProperty name;
    auto* page = new kbWizardPageTextCtrl(m_Wizard, 7000, nullptr, "Name", "Line 1", &name, "");
    EXPECT_EQ(page->GetTextCtrl()->GetValue(), "Line 1");
    long from = 0, to = 0;
    page->GetTextCtrl()->GetSelection(&from, &to);
    EXPECT_EQ(to - from, 6);
    const int before = m_Wizard->m_Renewals;
    page->GetTextCtrl()->SetValue("Truss");
    EXPECT_EQ(name.GetValue(), "Truss");
    EXPECT_EQ(m_Wizard->m_Renewals, before + 1);

    kbStringProperty label;
    std::int32_t number = 0;
    auto* both = new kbWizardPageTextAndSpinCtrl(m_Wizard, 7000, nullptr, "Prefix", "Dimmer",
                                                 &label, &number, "First", 1, 512, "");
    EXPECT_EQ(number, 1);
    both->GetTextCtrl()->SetValue("Spot");
    EXPECT_EQ(label.GetValue(), "Spot");
    both->GetSpinCtrl()->SetValue(12);
    Send(both->GetSpinCtrl(), wxEVT_TEXT);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(label.GetValue(), "Spot");
}

TEST_F(PageKinds, ColourSwatchSizeAndValue)
{
    wxColour colour(255, 0, 0);
    auto* page = new kbWizardPageColor(m_Wizard, 7000, nullptr, "Colour", &colour, "");
    EXPECT_EQ(page->GetSwatchSide(), static_cast<int>(32.0f * m_Wizard->GetScale()));
    const wxImage shown = page->GetButton()->GetBitmap().ConvertToImage();
    EXPECT_EQ(shown.GetWidth(), page->GetSwatchSide());
    EXPECT_EQ(shown.GetRed(0, 0), 255);
    page->ApplyColour(wxColour(0, 0, 180));
    EXPECT_EQ(colour, wxColour(0, 0, 180));
    EXPECT_EQ(page->GetButton()->GetBitmap().ConvertToImage().GetBlue(0, 0), 180);
    EXPECT_EQ(Renewals(), 0);
}

TEST_F(PageKinds, FilePageShowsAndStoresThePath)
{
    wxString path = "/shows/old.xml";
    auto* page = new kbWizardPageFileSelect(m_Wizard, 7000, nullptr, "Choose a show",
                                            "Show files (*.xml)|*.xml", &path, "");
    EXPECT_EQ(page->GetTextCtrl()->GetValue(), "/shows/old.xml");
    EXPECT_FALSE(page->GetTextCtrl()->IsEditable());
    page->ApplyPath("/shows/new.xml");
    EXPECT_EQ(path, "/shows/new.xml");
    EXPECT_EQ(page->GetTextCtrl()->GetValue(), "/shows/new.xml");
    EXPECT_EQ(Renewals(), 1);
}

TEST_F(PageKinds, PicturePageSelectsAndStoresTheIndex)
{
    wxImageList images(16, 16, false, 3);
    for (int i = 0; i < 3; ++i)
    {
        wxBitmap b(16, 16, 24);
        images.Add(b);
    }
    std::int32_t selected = 1;
    auto* page = new kbWizardPageBitmap(m_Wizard, 7000, nullptr, &selected, "Picture",
                                        Strings({"a", "b"}), &images, "");
    wxListCtrl* list = page->GetListCtrl();
    ASSERT_EQ(list->GetItemCount(), 3); // the short text list leaves the third unnamed
    EXPECT_EQ(list->GetItemText(2), "");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpEvents(10);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(Renewals(), 0);
    page->Destroy(); // before the image list goes
}
