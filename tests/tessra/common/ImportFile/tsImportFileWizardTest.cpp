/*
 * Drives the import wizard without a user: pages are reached through the first page, button
 * handlers are called directly, and RunImport stands for the end of the wizard. The state that
 * matters is the pair m_PatchPath and m_AdjustmentPath, the first fed by the file page and the
 * second kept in the configuration from one wizard to the next. Tests therefore make a wizard,
 * change it, close it and often make another to see what was stored. Each one must be closed
 * before the configuration goes away.
 */
#include "ImportFile/tsImportFileWizard.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "ImportFile/tsWizardPageEditAdjust.h"
#include "Theme/tsScaleFactor.h"
#include "Wizard/kbWizardPageFileSelect.h"
#include "tessra/common/ImportFile/ImportShow.h"

using namespace testing_support;

namespace
{
class tsImportFileWizardTest : public import_test::ImportShowTest
{
protected:
    void SetUp() override
    {
        // A skip in the base class only leaves the base's SetUp, so it has to be asked for here
        // before anything else is built.
        ImportShowTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The configuration lives in a file of the test directory, which keeps the user's own
        // settings out of the tests and lets a second wizard read what the first one stored.
        m_Config =
            std::make_unique<wxFileConfig>("Tessrav4", "VEK lighting", m_Dir.File("store.conf"),
                                           wxString(), wxCONFIG_USE_LOCAL_FILE);
    }
    void TearDown() override
    {
        // wxFileConfig writes pending changes when it is destroyed, so it has to go while the base
        // class still keeps the directory its file is in. After a skipped SetUp the pointer is
        // null and the reset does nothing.
        m_Config.reset();
        ImportShowTest::TearDown();
    }
    /// A wizard with its pages made as Run makes them.
    tsImportFileWizard* Make()
    {
        auto* wizard = new tsImportFileWizard(nullptr, m_Config.get());
        // m_First is a page of the wizard just made. It must not be used after that wizard is
        // closed, until the next Make sets it again.
        m_First = dynamic_cast<kbWizardPageFileSelect*>(
            wizard->CreateWizardPage(tsImportFileWizard::PatchPage, nullptr));
        return wizard;
    }
    tsWizardPageEditAdjust* AdjustmentPage() const
    {
        // The page is looked up on each call because choosing a patch file replaces it. A pointer
        // kept across ApplyPath would refer to the old page.
        return dynamic_cast<tsWizardPageEditAdjust*>(m_First->GetNextPage());
    }
    static void Close(tsImportFileWizard* wizard)
    {
        // Deleting the wizard is what stores the adjustment path, so checks on the configuration
        // belong after this call. The events are pumped afterwards to let anything still queued
        // run out.
        delete wizard;
        PumpEvents(5);
    }
    static void Press(tsWizardPageEditAdjust* page,
                      void (tsWizardPageEditAdjust::*handler)(wxCommandEvent&))
    {
        // The handler is called without going through the button, so it also runs when the button
        // is disabled and has to check for itself whether there is a file to work on.
        wxCommandEvent click(wxEVT_BUTTON);
        (page->*handler)(click);
    }

    std::unique_ptr<wxFileConfig> m_Config;
    kbWizardPageFileSelect* m_First = nullptr;
};
} // namespace

TEST_F(tsImportFileWizardTest, TwoPagesTheSecondMadeAnewWithEachPatchFile)
{
    tsImportFileWizard* wizard = Make();
    ASSERT_NE(m_First, nullptr);
    tsWizardPageEditAdjust* page = AdjustmentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetNextPage(), nullptr);
    EXPECT_TRUE(page->GetPatchPath().empty());
    // No adjustment file yet: nothing to edit.
    EXPECT_FALSE(page->GetEditButton()->IsEnabled());

    // No file is written at this path; the test only follows the name from the first page to the
    // second and into the wizard.
    m_First->ApplyPath("/show/rig.mvr");
    page = AdjustmentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPatchPath(), "/show/rig.mvr");
    EXPECT_EQ(wizard->m_PatchPath, "/show/rig.mvr");
    Close(wizard);
}

TEST_F(tsImportFileWizardTest, TheAdjustmentFileIsRememberedAndAGoneOneDropped)
{
    const std::string adj = m_Dir.File("kept.adj");
    // The content is no real adjustment file. At this point it only matters that the file exists,
    // which is enough to enable the edit button.
    WriteFileText(adj, "<x/>");
    m_Config->Write(tsImportFileWizard::ConfigKey, wxString(adj));
    tsImportFileWizard* wizard = Make();
    EXPECT_EQ(wizard->m_AdjustmentPath, wxString(adj));
    EXPECT_EQ(AdjustmentPage()->GetPathField()->GetValue(), wxString(adj));
    EXPECT_TRUE(AdjustmentPage()->GetEditButton()->IsEnabled());
    // Cancelled or finished, the end of the wizard stores what the page holds.
    AdjustmentPage()->ApplyAdjustmentPath(m_Dir.File("other.adj"));
    Close(wizard);
    EXPECT_EQ(m_Config->Read(tsImportFileWizard::ConfigKey, wxString()),
              wxString(m_Dir.File("other.adj")));

    // other.adj does not exist: the next wizard starts empty and stores that.
    wizard = Make();
    EXPECT_TRUE(wizard->m_AdjustmentPath.empty());
    EXPECT_TRUE(AdjustmentPage()->GetPathField()->GetValue().empty());
    Close(wizard);
    // The default "unset" tells the two outcomes apart: a missing key would return it, while an
    // empty result means the wizard really stored an empty path.
    EXPECT_TRUE(m_Config->Read(tsImportFileWizard::ConfigKey, "unset").empty());
}

TEST_F(tsImportFileWizardTest, FinishRunsTheImportThePatchFileNamesOrSaysWhyNot)
{
    const std::string adj = m_Dir.File("any.adj");
    WriteFileText(adj, "<x/>");
    struct Case
    {
        const char* patch;
        std::string adjustment;
        const char* message;
    };
    // The ending is compared with its case, so "rig.CSV" is no patch file. CSV and XML files
    // cannot run without an adjustment file, and the message says which of the two is lacking.
    const Case cases[] = {
        {"rig.csv", "", "No adjustment file selected."},
        {"rig.xml", "", "No adjustment file selected."},
        {"rig.CSV", adj, "No valid Patch file selected."},
        {"rig.txt", adj, "No valid Patch file selected."},
        {"", adj, "No valid Patch file selected."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.patch);
        tsImportFileWizard* wizard = Make();
        wizard->m_PatchPath = c.patch;
        wizard->m_AdjustmentPath = c.adjustment;
        // Boxes add up over the test, so each run is measured against the count before it and must
        // add exactly one.
        const size_t shown = m_Sink.Shown().size();
        wizard->RunImport(*m_Pool);
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_EQ(m_Sink.Shown().back().text, c.message);
        EXPECT_EQ(m_Sink.Shown().back().caption, "Message");
        EXPECT_TRUE(m_Questions.empty());
        Close(wizard);
    }

    // An MVR file runs without an adjustment file; its one type left unmatched, it keeps no
    // file of nothing, and ends with its counts in a box.
    const std::string mvr = m_Dir.File("empty.mvr");
    ASSERT_TRUE(import_test::WriteOneTypeMvr(mvr));
    tsImportFileWizard* wizard = Make();
    wizard->m_PatchPath = mvr;
    wizard->m_AdjustmentPath.clear();
    const size_t shown = m_Sink.Shown().size();
    wizard->RunImport(*m_Pool);
    ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
    EXPECT_EQ(m_Sink.Shown().back().caption, "Message");
    EXPECT_EQ(m_Sink.Shown().back().text,
              "Import of empty.mvr:\n0 fixtures made\n0 fixtures updated\n0 fixtures renumbered\n"
              "1 skipped: no library fixture is matched to their type");
    ASSERT_EQ(m_Questions.size(), 1u);
    EXPECT_EQ(m_Questions[0].keys, wxArrayString(1, "S.gdtf []"));
    EXPECT_EQ(m_SaveQuestions, 0);
    Close(wizard);

    // Matched by hand, the type is kept in the file the run asks for, and the wizard keeps
    // that file for the next import, which asks nothing.
    m_FixtureAnswers["S.gdtf []"] = "Test?Dimmer?";
    m_SaveAnswer = m_Dir.File("learnt.adj");
    m_Questions.clear();
    wizard = Make();
    wizard->m_PatchPath = mvr;
    wizard->RunImport(*m_Pool);
    EXPECT_EQ(m_SaveQuestions, 1);
    EXPECT_EQ(m_Questions.size(), 1u);
    EXPECT_EQ(wizard->m_AdjustmentPath, m_SaveAnswer);
    Close(wizard);
    m_Questions.clear();
    // The path reaches this wizard through the configuration alone. The type is then resolved from
    // the file, so the save count stays at the 1 of the run before.
    wizard = Make();
    EXPECT_EQ(wizard->m_AdjustmentPath, m_SaveAnswer);
    wizard->m_PatchPath = mvr;
    wizard->RunImport(*m_Pool);
    EXPECT_TRUE(m_Questions.empty());
    EXPECT_EQ(m_SaveQuestions, 1);
    // The show was not cleared, so the fixture made by the run before is found again and counted
    // as updated, not made.
    EXPECT_TRUE(m_Sink.Shown().back().text.StartsWith(
        "Import of empty.mvr:\n0 fixtures made\n1 fixtures updated"))
        << m_Sink.Shown().back().text;
    Close(wizard);
}

TEST_F(tsImportFileWizardTest, TheAdjustmentButtonsFollowThePatchFilesKind)
{
    tsImportFileWizard* wizard = Make();
    m_First->ApplyPath(m_Dir.File("rig.mvr"));
    tsWizardPageEditAdjust* page = AdjustmentPage();

    // An MVR file teaches nothing.
    Press(page, &tsWizardPageEditAdjust::OnEditAdjustment);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "No valid patchfile selected.");

    // A new one is asked for at once and written without aliases.
    m_SaveAnswer = m_Dir.File("made.adj");
    Press(page, &tsWizardPageEditAdjust::OnNewAdjustment);
    EXPECT_EQ(m_SaveQuestions, 1);
    EXPECT_EQ(wizard->m_AdjustmentPath, wxString(m_SaveAnswer));
    EXPECT_EQ(page->GetPathField()->GetValue(), wxString(m_SaveAnswer));
    EXPECT_TRUE(page->GetEditButton()->IsEnabled());
    tsAdjustment saved;
    ASSERT_EQ(tsAdjustmentFile::Read(m_SaveAnswer, tsImportKind::Mvr, saved),
              tsAdjustmentRead::Read);
    EXPECT_TRUE(saved.fixtureAliases.empty());

    // Cancelling the save empties the path.
    page = AdjustmentPage();
    // An empty answer stands for a cancelled save dialog. The old path is dropped even though its
    // file still exists.
    m_SaveAnswer.clear();
    Press(page, &tsWizardPageEditAdjust::OnNewAdjustment);
    page = AdjustmentPage();
    EXPECT_TRUE(wizard->m_AdjustmentPath.empty());
    EXPECT_TRUE(page->GetPathField()->GetValue().empty());
    EXPECT_FALSE(page->GetEditButton()->IsEnabled());

    // Without a patch file neither button has anything to work on.
    m_First->ApplyPath(wxString());
    page = AdjustmentPage();
    Press(page, &tsWizardPageEditAdjust::OnNewAdjustment);
    Press(page, &tsWizardPageEditAdjust::OnEditAdjustment);
    // The count includes the box from the MVR edit at the start, so the two presses without a
    // patch file add one each.
    ASSERT_EQ(m_Sink.Shown().size(), 3u);
    EXPECT_EQ(m_Sink.Shown()[1].text, "No valid patchfile selected.");
    EXPECT_EQ(m_Sink.Shown()[2].text, "No valid patchfile selected.");
    Close(wizard);
}

// A square of 250 at the display scale and then at the wizard's own, each step truncated.
TEST_F(tsImportFileWizardTest, PageIsASquareAtBothScales)
{
    const float kept = gScaleFactor;
    // 250 * 1.5 is 375, a whole number, so the truncation in the expected side comes only from the
    // wizard's own scale.
    gScaleFactor = 1.5f;
    auto* wizard = new tsImportFileWizard(nullptr, m_Config.get());
    const int side = static_cast<int>(375.0f * wizard->GetScale());
    EXPECT_EQ(wizard->GetPageSize(), wxSize(side, side));
    // The scale factor is global and would change the layout in later tests. The check above is an
    // EXPECT, so this line is reached even when it fails.
    gScaleFactor = kept;
    Close(wizard);
}
