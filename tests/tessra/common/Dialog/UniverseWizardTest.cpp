// The Add Universe wizard: the first ID it offers for each type, its page chain as the type
// changes, and the template FillUniverse hands over.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "Dialog/tsUniverseWizard.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextAndSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"
#include "support/WxTest.h"

namespace universe_wizard_test
{
// Runs each test with a fresh pool and with both settings the wizard depends on pinned: decimal
// Art-Net IDs and type 0 (sACN) as the default. Type numbers throughout are 0 for sACN, 1 for
// Art-Net and 2 for Veldcast.
class UniverseWizardTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // When the base class has skipped the test, nothing is saved here; TearDown makes the same
        // check, or it would write the unsaved member defaults into the settings.
        if (IsSkipped())
        {
            return;
        }
        // gSettings is shared by the whole test program, so the old values are kept before the
        // next lines overwrite them.
        m_Hex = gSettings.ArtNetHex.Get();
        m_DefaultType = gSettings.DefaultUniverseType.Get();
        gSettings.ArtNetHex = false;
        gSettings.DefaultUniverseType = 0;
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The wizard has m_Frame as its parent and holds a pointer to m_Pool, so it is dealt
            // with before the pool is emptied and before the base class tears down.
            if (m_Wizard != nullptr)
            {
                m_Wizard->Destroy();
            }
            gSettings.ArtNetHex = m_Hex;
            gSettings.DefaultUniverseType = m_DefaultType;
            m_Pool.Clear(false, true, false);
        }
        WxFrameTest::TearDown();
    }
    // Adds a universe with its number as stored, not as a page shows it: for Art-Net, 0x1F here
    // means ID 31, which the decimal page would call 32. The pool keeps the raw pointer until
    // TearDown clears it.
    void AddUniverse(int type, int number)
    {
        auto* universe = new tsUniverse(false, 0);
        universe->SetUniverseType(type);
        universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
        universe->ApplyType();
        m_Pool.Add(universe, false, false);
    }
    // The wizard with its page chain built from 6000, as Run builds it.
    kbWizardPageTextAndSpinCtrl* Open()
    {
        m_Wizard = new tsUniverseWizard(m_Frame, &m_Pool);
        // A first page of another class makes this cast null, which the tests check before they go
        // on.
        return dynamic_cast<kbWizardPageTextAndSpinCtrl*>(
            m_Wizard->CreateWizardPage(tsUniverseWizard::CountPage, nullptr));
    }
    // Selecting a radio button from code raises no event, so the page's handler is called with a
    // hand-made one. The choice can replace the page that follows, so callers must fetch the ID
    // page after this call and not hold on to an earlier one.
    static void ChooseType(kbWizardPage* page, int type)
    {
        auto* radio = dynamic_cast<kbWizardPageRadio*>(page);
        // ASSERT_NE leaves only this helper: the failure is recorded, but the calling test runs
        // on.
        ASSERT_NE(radio, nullptr);
        radio->GetRadioBox()->SetSelection(type);
        wxCommandEvent chosen(wxEVT_RADIOBOX, radio->GetRadioBox()->GetId());
        chosen.SetInt(type);
        radio->OnRadio(chosen);
    }
    // Setting a spin control from code raises no wxEVT_SPINCTRL either; the event is sent by hand
    // through the control's own handler so that the wizard learns the value.
    static void EnterNumber(kbWizardPage* page, int value)
    {
        auto* number = dynamic_cast<kbWizardPageSpinCtrl*>(page);
        ASSERT_NE(number, nullptr);
        wxSpinCtrl* spin = number->GetSpinCtrl();
        spin->SetValue(value);
        wxSpinEvent changed(wxEVT_SPINCTRL, spin->GetId());
        changed.SetEventObject(spin);
        changed.SetInt(value);
        spin->GetEventHandler()->ProcessEvent(changed);
    }

    kbPool m_Pool;
    // Holds the latest wizard for TearDown to destroy; a test that opens several must destroy the
    // earlier ones itself.
    tsUniverseWizard* m_Wizard = nullptr;
    bool m_Hex = false;
    int m_DefaultType = 0;
};

TEST_F(UniverseWizardTest, NextFreeIdByType)
{
    // An empty show: 1 for sACN and Veldcast, 0 for Art-Net, 0 for a type that does not exist.
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 0), 1);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 1), 0);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 2), 1);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 3), 0);
    // A null pool counts as an empty show.
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(nullptr, 0), 1);

    // The largest of its own type counts, not the first nor another type's.
    AddUniverse(0, 12);
    // Adding 4 after 12 tells the largest number from the latest one: 12 + 1 gives 13, where the
    // latest would give 5.
    AddUniverse(0, 4);
    AddUniverse(1, 0x1F);
    AddUniverse(2, 7);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 0), 13);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 1), 0x20);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 2), 8);

    // A type used up to its top offers the top again rather than a number it cannot keep.
    AddUniverse(0, 63999);
    // 63999 + 1 and 128 + 1 would both leave their type's range, so the result stays at the top
    // although that ID is taken.
    AddUniverse(2, 128);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 0), 63999);
    EXPECT_EQ(tsUniverseWizard::GetNextFreeId(&m_Pool, 2), 128);
}

TEST_F(UniverseWizardTest, PagesFollowTheTypeChosen)
{
    // Only sACN has a universe, so its page must offer 13 while the other types still offer their
    // first ID.
    AddUniverse(0, 12);
    kbWizardPageTextAndSpinCtrl* count = Open();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(m_Wizard->GetTitle(), "Add Universe");
    EXPECT_EQ(count->GetTextCtrl()->GetValue(), "Universe");
    EXPECT_EQ(count->GetSpinCtrl()->GetMin(), 1);
    EXPECT_EQ(count->GetSpinCtrl()->GetMax(), 65535);
    ASSERT_NE(count->GetNextPage(), nullptr);
    // The chain is count page, type page, ID page; the type page names its successor by ID.
    EXPECT_EQ(count->GetNextPage()->GetNextPageId(), tsUniverseWizard::IdPage);

    struct Case
    {
        int type;
        bool hex;
        const char* offered; // the number or text the ID page shows
        int maximum;         // of the number page; 0 for the text page
    };
    // Art-Net's first free ID is 0, which the decimal page shows as 1 and the hexadecimal page as
    // 0. The decimal maximum is likewise one above the last ID: 32766 + 1 = 32767. The last row
    // shows that the hexadecimal flag leaves sACN on its number page.
    const Case cases[] = {
        {0, false, "13", 63999}, {1, false, "1", 32767}, {2, false, "1", 128},
        {1, true, "0", 0},       {0, true, "13", 63999},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + (c.hex ? " hex" : ""));
        // Set before the type is chosen, because type and notation together decide which class of
        // ID page follows.
        m_Wizard->m_ArtNetHex = c.hex;
        ChooseType(count->GetNextPage(), c.type);
        // Walked again from the count page in each round, since the ID page changes between number
        // and text as the rows go by.
        kbWizardPage* id = count->GetNextPage()->GetNextPage();
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->GetNextPage(), nullptr) << "the ID page is the last";
        if (c.maximum == 0)
        {
            auto* text = dynamic_cast<kbWizardPageTextCtrl*>(id);
            ASSERT_NE(text, nullptr) << "hexadecimal Art-Net IDs are typed as text";
            EXPECT_EQ(text->GetTextCtrl()->GetValue(), c.offered);
        }
        else
        {
            auto* number = dynamic_cast<kbWizardPageSpinCtrl*>(id);
            ASSERT_NE(number, nullptr);
            // Compared as text so that one field of the table serves both kinds of page.
            EXPECT_EQ(wxString::Format("%d", number->GetSpinCtrl()->GetValue()), c.offered);
            EXPECT_EQ(number->GetSpinCtrl()->GetMin(), 1);
            EXPECT_EQ(number->GetSpinCtrl()->GetMax(), c.maximum);
        }
    }
    // Neither number stands for a page, and the answer is null.
    EXPECT_EQ(m_Wizard->CreateWizardPage(6004, nullptr), nullptr);
    EXPECT_EQ(m_Wizard->CreateWizardPage(6001, nullptr), nullptr);
}

// The universe picker offers the imported numbers the show lacks: the count page starts at
// their count and the ID page at the first of them, whatever the largest ID is, in each type's
// own count; Finish with the defaults fills the template with that number.
TEST_F(UniverseWizardTest, AnOfferSetsTheCountAndTheFirstIdOffered)
{
    // Without an offer, sACN would propose 50 + 1 = 51; the offered 2 has to win over that.
    AddUniverse(0, 50);
    struct Case
    {
        int type;
        bool hex;
        const char* offered;
        unsigned id; ///< of the filled template
    };
    // The offered 2 is in the count that starts at 1. sACN and Veldcast keep it as ID 2; Art-Net
    // stores 2 - 1 = 1, shown as 2 in decimal and as 1 in hexadecimal.
    const Case cases[] = {
        {0, false, "2", 2}, {1, false, "2", 1}, {1, true, "1", 1}, {2, false, "2", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + (c.hex ? " hex" : ""));
        if (m_Wizard != nullptr)
        {
            m_Wizard->Destroy();
        }
        m_Wizard = new tsUniverseWizard(m_Frame, &m_Pool);
        m_Wizard->m_ArtNetHex = c.hex;
        // The offer is made before the first page is created, so that the count page already shows
        // 15 when it is returned.
        m_Wizard->SetOffer(15, 2);
        auto* count = dynamic_cast<kbWizardPageTextAndSpinCtrl*>(
            m_Wizard->CreateWizardPage(tsUniverseWizard::CountPage, nullptr));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->GetSpinCtrl()->GetValue(), 15);
        ChooseType(count->GetNextPage(), c.type);
        kbWizardPage* id = count->GetNextPage()->GetNextPage();
        if (auto* text = dynamic_cast<kbWizardPageTextCtrl*>(id))
        {
            EXPECT_EQ(text->GetTextCtrl()->GetValue(), c.offered);
        }
        else
        {
            auto* number = dynamic_cast<kbWizardPageSpinCtrl*>(id);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(wxString::Format("%d", number->GetSpinCtrl()->GetValue()), c.offered);
        }
        // No page was edited, so the offered count must have reached the wizard without any input
        // event.
        EXPECT_EQ(m_Wizard->m_Count, 15);
        std::unique_ptr<tsUniverse> universe = m_Wizard->FillUniverse();
        ASSERT_NE(universe, nullptr);
        EXPECT_EQ(universe->GetId(), c.id);
    }
}

TEST_F(UniverseWizardTest, FilledTemplateTakesNameTypeAndFirstId)
{
    kbWizardPageTextAndSpinCtrl* count = Open();
    ASSERT_NE(count, nullptr);
    count->GetTextCtrl()->SetValue("Stage");
    count->GetSpinCtrl()->SetValue(3);
    // The spin control was set from code, which raises no event, so the page's handler is called
    // by hand to pass the count of 3 on to the wizard.
    wxCommandEvent counted(wxEVT_TEXT, 6001);
    count->OnText(counted);
    ChooseType(count->GetNextPage(), 1);
    // Art-Net counted from 1 on the page: 17 is universe 16 (0x10).
    EnterNumber(count->GetNextPage()->GetNextPage(), 17);
    EXPECT_EQ(m_Wizard->m_Count, 3);
    std::unique_ptr<tsUniverse> universe = m_Wizard->FillUniverse();
    ASSERT_NE(universe, nullptr);
    EXPECT_EQ(universe->GetName(), "Stage");
    EXPECT_EQ(universe->GetUniverseType(), 1);
    EXPECT_EQ(universe->GetId(), 16u);
    EXPECT_EQ(m_Wizard->FillUniverse(), nullptr) << "the template is handed over once";
}

TEST_F(UniverseWizardTest, TypedIdsBecomeNumbersTheTypeKeeps)
{
    // Each row fills either the text or the number and leaves the other empty or 0, so a value
    // read from the wrong source shows up wherever the two differ.
    struct Case
    {
        int type;
        bool hex;
        const char* text; // the hexadecimal text page
        int number;       // the number page
        std::uint32_t id;
        const char* problem = ""; // what Finish says before it refuses
        int count = 1;
    };
    // Text is read as hexadecimal up to the first character that does not fit: "10 x" gives 0x10,
    // while "zz" and an empty text give 0. Too many digits stop at 7FFFFFFF. The count matters
    // too: 3 universes from 7FFD would end at 7FFF, one past 7FFE, whereas 2 end exactly on it.
    // Decimal Art-Net numbers lose 1, so 32767 becomes 32766.
    const Case cases[] = {
        {1, true, "0", 0, 0},
        {1, true, "1f", 0, 0x1F},
        {1, true, "10 x", 0, 0x10},
        {1, true, "zz", 0, 0},
        {1, true, "", 0, 0},
        {1, true, "FFFF", 0, 32766,
         "The universe ID FFFF is out of range. Art-Net universe IDs run from 0 to 7FFE."},
        {1, true, "123456789ABCDEF0123", 0, 32766,
         "The universe ID 7FFFFFFF is out of range. Art-Net universe IDs run from 0 to 7FFE."},
        {1, true, "7FFD", 0, 0x7FFD,
         "3 universes from ID 7FFD run past the last ID. Art-Net universe IDs run from 0 to 7FFE.",
         3},
        {1, true, "7FFD", 0, 0x7FFD, "", 2},
        {1, false, "", 1, 0},
        {1, false, "", 32767, 32766},
        {0, false, "", 63999, 63999},
        {0, false, "", 70000, 63999,
         "The universe ID 70000 is out of range. sACN universe IDs run from 1 to 63999."},
        {2, false, "", 0, 1,
         "The universe ID 0 is out of range. Veldcast universe IDs run from 1 to 128."},
        {2, false, "", 200, 128,
         "The universe ID 200 is out of range. Veldcast universe IDs run from 1 to 128."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.text + "' " + std::to_string(c.number));
        auto* wizard = new tsUniverseWizard(m_Frame, &m_Pool);
        // The members are set directly because the page's spin control has limits of its own, and
        // values such as 70000 have to reach the range check.
        wizard->m_Type = c.type;
        wizard->m_ArtNetHex = c.hex;
        wizard->m_FirstId = c.number;
        wizard->GetFirstIdText()->SetValue(c.text);
        wizard->m_Count = c.count;
        EXPECT_EQ(wizard->RangeProblem(), c.problem);
        // A template comes back even when RangeProblem has a complaint; its ID is then pulled to
        // the nearest end of the range, as 200 to 128 and 0 to 1 for Veldcast, or left alone when
        // only the count runs over.
        std::unique_ptr<tsUniverse> universe = wizard->FillUniverse();
        // Destroyed before the next assertion, which would leave the test on failure; m_Wizard
        // does not know this wizard, so TearDown would not destroy it.
        wizard->Destroy();
        ASSERT_NE(universe, nullptr);
        EXPECT_EQ(universe->GetUniverseType(), c.type);
        EXPECT_EQ(universe->GetId(), c.id);
    }
}

TEST_F(UniverseWizardTest, StartsWithTheDefaultTypeSetting)
{
    // Has to be set before Open, since the new wizard takes its type from the setting.
    gSettings.DefaultUniverseType = 2;
    kbWizardPageTextAndSpinCtrl* count = Open();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(m_Wizard->m_Type, 2);
    auto* radio = dynamic_cast<kbWizardPageRadio*>(count->GetNextPage());
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetRadioBox()->GetSelection(), 2);
    // No radio event was sent, so the ID page must fit the default type from the start.
    auto* id = dynamic_cast<kbWizardPageSpinCtrl*>(radio->GetNextPage());
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->GetSpinCtrl()->GetMax(), 128);
}
} // namespace universe_wizard_test
