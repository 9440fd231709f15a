/*
 * Tests tsFixture on its own, with a fake context and fake universes that record what reaches each
 * channel. The tests follow a fixture from its making and binding to a library type, through
 * patching, control layers, fades and highlight, to copying, loading and saving. Binding builds
 * the parts and parameters, and UpdatePatch must follow a change of patch texts before the values
 * land at the new addresses. The property layout, the highlight switch, the picker and the
 * settings are shared by all fixtures, so tests that change them depend on TearDown or on an
 * explicit Forget.
 */
#include "TessraObjects/Fixtures/tsFixture.h"

#include <typeinfo>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPropertyLayout.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_fixture_test
{

namespace
{
using namespace tsParameterLayer;
using fixture_fakes::FakeContext;
using fixture_fakes::FakeUniverse;
using fixture_fakes::TestLibrary;

// Counts the refresh events of an object it is attached to with AddReference. It must be detached
// with RemoveReference before it goes out of scope.
struct RefreshCounter : wxEvtHandler
{
    RefreshCounter()
    {
        Bind(kbEVT_OBJECT_REFRESH, [this](wxCommandEvent&) { ++refreshes; });
    }
    int refreshes = 0;
};

class FixtureTest : public fixture_fakes::FixtureShowTest
{
protected:
    // The matched RDM UID is kept in the show only with this setting on.
    void SetUp() override { gSettings.SaveRDMMatch = true; }
    // These settings and switches are global and would carry over into the next test. The picker
    // matters most, as one test installs a lambda that refers to its own local vector.
    void TearDown() override
    {
        gSettings.SaveRDMMatch = false;
        tsFixture::SetHighlightOn(false);
        gSettings.ControlFadeTime = 0;
        tsFixture::SetPicker(nullptr);
    }
};

/// The fixture as the show file holds it.
wxString ShowText(tsFixture& fixture)
{
    wxXmlDocument document;
    // SetRoot hands the node to the document, which deletes it, so it is not freed here.
    auto* section = new wxXmlNode(wxXML_ELEMENT_NODE, "Fixtures");
    document.SetRoot(section);
    fixture.SaveToXml(section);
    wxStringOutputStream out;
    document.Save(out);
    return out.GetString();
}

// The first fixture made without a record writes down its property layout, and later ones are
// built from that record. The test compares both ways of making property by property, then as
// saved text, so a property that the record gets wrong shows up by name.
TEST_F(FixtureTest, FixturesMadeFromTheRecordedLayoutEqualOneMadePropertyByProperty)
{
    // With no record the next fixture adds its properties one by one, and records them.
    tsFixture::GetPropertyLayout().Forget();
    tsFixture byHand;
    ASSERT_TRUE(tsFixture::GetPropertyLayout().IsRecorded());
    gSettings.SaveRDMMatch = false; // the flags are each fixture's own, not the record's
    // Made with SaveRDMMatch off, while byHand was made with it on. This is the one intended
    // difference between them.
    tsFixture laid;
    tsFixture other;

    const kbPropertyList& expected = byHand.GetProperties();
    const kbPropertyList& got = laid.GetProperties();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        const kbProperty& a = *expected[i];
        const kbProperty& b = *got[i];
        SCOPED_TRACE(a.GetName().ToStdString());
        EXPECT_EQ(typeid(a), typeid(b));
        EXPECT_EQ(b.GetName(), a.GetName());
        EXPECT_EQ(b.GetLabel(), a.GetLabel());
        EXPECT_EQ(b.GetCategory(), a.GetCategory());
        EXPECT_EQ(b.GetXmlName(), a.GetXmlName());
        EXPECT_EQ(b.GetNames().IsXmlNameFromLabel(), a.GetNames().IsXmlNameFromLabel());
        EXPECT_EQ(b.m_TlvId, a.m_TlvId);
        // The record may give the layout, but the property objects must belong to the new fixture.
        // The lookup by name below checks the same for its index.
        EXPECT_EQ(b.GetOwner(), &laid);
        EXPECT_EQ(b.GetValueText(kbVALUE_TEXT_CLEAR), a.GetValueText(kbVALUE_TEXT_CLEAR));
        EXPECT_EQ(laid.FindProperty(a.GetName()), &b);
        // The flags of this property depend on the setting at the time of making, so they are
        // checked separately after the loop.
        if (a.GetLabel() != "RDM UID")
        {
            EXPECT_EQ(b.m_Flags, a.m_Flags);
        }
    }
    // The two values differ only in bit 0x10, which is set on the fixture made while the setting
    // was off.
    EXPECT_EQ(laid.FindProperty("GenericRDM UID")->m_Flags, 0x53u);
    EXPECT_EQ(byHand.FindProperty("GenericRDM UID")->m_Flags, 0x43u);
    EXPECT_EQ(laid.GetPatch().GetSubNames(), byHand.GetPatch().GetSubNames());
    gSettings.SaveRDMMatch = true;
    // Evens out the intended difference, so that the saved texts can be compared as a whole.
    laid.FindProperty("GenericRDM UID")->m_Flags = 0x43;
    EXPECT_EQ(ShowText(laid), ShowText(byHand));

    // Bound, patched and named alike, both save alike.
    for (tsFixture* f : {&byHand, &laid})
    {
        f->SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
        // The type has three parts, so the patch takes three texts, one for each part in order.
        EXPECT_TRUE(f->GetPatch().SetPatchTexts("s1.1, s1.20, s1.40", nullptr));
        f->SetLocation("Truss 2");
        f->UpdatePatch();
    }
    // Binding and patching must leave the patch property findable by name, as the fixture's own
    // patch object.
    EXPECT_EQ(laid.FindProperty("Patch_InformationPatch"), &laid.GetPatch());
    EXPECT_EQ(laid.GetPatch().GetSubNames(), byHand.GetPatch().GetSubNames());
    EXPECT_EQ(ShowText(laid), ShowText(byHand));

    // A text changed on one fixture stays its own.
    laid.FindProperty("GenericLocation")->SetLabel("Place");
    EXPECT_EQ(other.FindProperty("GenericLocation")->GetLabel(), "Location");
    EXPECT_EQ(byHand.FindProperty("GenericLocation")->GetLabel(), "Location");
}

// An import makes its fixtures bound from the start; they must be what binding a plain one
// makes, whether the fixture is the first (which records the layout) or a later one.
TEST_F(FixtureTest, AFixtureMadeBoundEqualsAPlainOneBoundAfterwards)
{
    kbLibFixture* bar = m_Library.Find("Bar", "3 Cells");
    ASSERT_NE(bar, nullptr);
    // In the first pass made finds no record and writes it, and bound is built from it. In the
    // second pass both take the existing record.
    for (const bool first : {true, false})
    {
        SCOPED_TRACE(first ? "records the layout" : "takes the layout");
        if (first)
        {
            tsFixture::GetPropertyLayout().Forget();
        }
        // The constructor binds at once, while the fixture below is made plain and bound by
        // SetLibraryFixture.
        tsFixture made(bar);
        tsFixture bound;
        bound.SetLibraryFixture(bar);

        EXPECT_EQ(made.GetLibraryFixture(), bar);
        const kbPropertyList& expected = bound.GetProperties();
        const kbPropertyList& got = made.GetProperties();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE(expected[i]->GetName().ToStdString());
            EXPECT_EQ(got[i]->GetName(), expected[i]->GetName());
            EXPECT_EQ(got[i]->GetCategory(), expected[i]->GetCategory());
            EXPECT_EQ(got[i]->GetXmlName(), expected[i]->GetXmlName());
            EXPECT_EQ(got[i]->m_TlvId, expected[i]->m_TlvId);
            EXPECT_EQ(got[i]->GetValueText(kbVALUE_TEXT_CLEAR),
                      expected[i]->GetValueText(kbVALUE_TEXT_CLEAR));
        }
        EXPECT_EQ(made.FindProperty("Patch_InformationPatch"), &made.GetPatch());
        EXPECT_EQ(made.GetPatch().GetSubNames(), bound.GetPatch().GetSubNames());
        ASSERT_EQ(made.GetParameters().size(), bound.GetParameters().size());
        for (size_t i = 0; i < made.GetParameters().size(); ++i)
        {
            EXPECT_EQ(made.GetParameters()[i]->GetLibParameter(),
                      bound.GetParameters()[i]->GetLibParameter());
            // The parameters must point back to the fixture that holds them.
            EXPECT_EQ(made.GetParameters()[i]->GetFixture(), &made);
        }
        EXPECT_EQ(ShowText(made), ShowText(bound));

        // Patched alike, both drive their channels and save alike.
        for (tsFixture* f : {&made, &bound})
        {
            ASSERT_TRUE(f->GetPatch().SetPatchTexts("s1.1, s1.101, s1.201", nullptr));
            f->UpdatePatch();
        }
        EXPECT_EQ(ShowText(made), ShowText(bound));
        // Parameter 4 is the first channel of the third part, patched at s1.201, so its value
        // lands at channel index 200.
        made.GetParameterAt(4)->SetControlValue(44, 0);
        EXPECT_EQ(m_Universe.GetChannelOverride(200), 44);
        // The universe outlives the loop, so the value is taken back before the next pass uses the
        // same channels.
        made.GetParameterAt(4)->SetControlValue(-1, 0);
    }
    // A null library type is allowed and gives the same as a plain fixture: no type and a single
    // part named "All".
    tsFixture plain(nullptr);
    EXPECT_EQ(plain.GetLibraryFixture(), nullptr);
    EXPECT_EQ(plain.GetPatch().GetPartName(0), "All");
}

TEST_F(FixtureTest, BindingBuildsPartsAndParameters)
{
    tsFixture fixture;
    EXPECT_EQ(fixture.GetPatch().GetPartName(0), "All");
    EXPECT_TRUE(fixture.GetParameters().empty());
    // Setting no type on an unbound fixture is allowed and leaves it unbound.
    fixture.SetLibraryFixture(nullptr);
    EXPECT_EQ(fixture.GetLibraryFixture(), nullptr);

    fixture.SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
    ASSERT_EQ(fixture.GetParameters().size(), 5u);
    EXPECT_EQ(fixture.GetPatch().GetPartCount(), 3);
    EXPECT_EQ(fixture.GetPatch().GetPartName(1), "Cell 2 Red");
    EXPECT_EQ(fixture.GetPatch().GetPartSize(1), 2);
    EXPECT_EQ(fixture.FindProperty("Patch_InformationPatch"), &fixture.GetPatch());
    EXPECT_EQ(fixture.FindParameterByName("Cell 3 Dimmer"), fixture.GetParameterAt(4));
    // The five parameters have the indices 0 to 4; an index past the end gives null.
    EXPECT_EQ(fixture.GetParameterAt(5), nullptr);

    // Each part's parameters land at the part's own address.
    ASSERT_TRUE(fixture.GetPatch().SetPatchTexts("s1.1, s1.101, s1.201", nullptr));
    fixture.UpdatePatch();
    // Parameter 3 is the second channel of part 2: address 101 is index 100, plus 1 gives 101.
    // Parameter 4 starts part 3 at address 201, index 200.
    fixture.GetParameterAt(3)->SetControlValue(33, 0);
    fixture.GetParameterAt(4)->SetControlValue(44, 0);
    EXPECT_EQ(m_Universe.GetChannelOverride(101), 33);
    EXPECT_EQ(m_Universe.GetChannelOverride(200), 44);
}

// Parts in two universes: the fixture is listed in each once, and repatching leaves the
// universe it no longer uses, whichever parameter moved last.
TEST_F(FixtureTest, TheFixtureIsListedInEachUniverseOfItsPartsOnce)
{
    FakeUniverse& second = m_Context.Universe(0, 2);
    tsFixture& fixture = Make("Bar", "3 Cells", "s1.1, s2.101, s1.201");
    EXPECT_TRUE(m_Universe.HasFixture(&fixture));
    EXPECT_TRUE(second.HasFixture(&fixture));
    // Parts 1 and 3 both lie in this universe, yet the fixture may be entered only once.
    EXPECT_EQ(std::count(m_Universe.m_Fixtures.begin(), m_Universe.m_Fixtures.end(), &fixture), 1);
    EXPECT_EQ(fixture.GetUniverses().size(), 2u);
    // These values stay in use through all the repatching below, and the end of the test checks
    // that they moved along.
    fixture.GetParameterAt(4)->SetControlValue(44, 0);
    fixture.GetParameterAt(3)->SetControlValue(22, 0);
    EXPECT_EQ(m_Universe.GetChannelOverride(200), 44);
    EXPECT_EQ(second.GetChannelOverride(101), 22);

    struct Case
    {
        const char* patch;
        bool inFirst;
        bool inSecond;
    };
    // The order counts, as each case starts from the patch the one before left: first everything
    // moves to universe 2, then everything to universe 1, then the parts are split, with only part
    // 2 staying in universe 1.
    for (const Case& c : {Case{"s2.1, s2.101, s2.201", false, true},
                          Case{"s1.1, s1.101, s1.201", true, false},
                          Case{"s2.1, s1.101, s2.201", true, true}})
    {
        SCOPED_TRACE(c.patch);
        ASSERT_TRUE(fixture.GetPatch().SetPatchTexts(c.patch, nullptr));
        fixture.UpdatePatch();
        EXPECT_EQ(m_Universe.HasFixture(&fixture), c.inFirst);
        EXPECT_EQ(second.HasFixture(&fixture), c.inSecond);
        EXPECT_EQ(fixture.GetUniverses().size(), (c.inFirst ? 1u : 0u) + (c.inSecond ? 1u : 0u));
    }
    // The values in use moved with their parameters.
    EXPECT_EQ(second.GetChannelOverride(200), 44);
    EXPECT_EQ(m_Universe.GetChannelOverride(200), -1);
    EXPECT_EQ(m_Universe.GetChannelOverride(101), 22);
    EXPECT_EQ(second.GetChannelOverride(101), -1);
}

// The library refreshes a fixture type in place (a re-read of its file replaces the parameter
// list); the show's fixtures of that type go on reading the parameters they were made with.
TEST_F(FixtureTest, ParametersOutliveARefreshOfTheLibraryFixture)
{
    tsFixture& fixture = Make("Bar", "3 Cells", "s1.1, s1.101, s1.201");
    kbLibFixture* type = fixture.GetLibraryFixture();
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(fixture.GetParameters().size(), 5u);
    // A weak pointer watches the parameter without keeping it alive. A shared pointer here would
    // make the test pass even if the fixture held none.
    const std::weak_ptr<kbLibParameter> first = type->GetParameters().front();
    const wxString name = first.lock()->GetName();
    kbLibFixture fresh;
    fresh.CopyFrom(*type);
    // Copying out and back replaces the type's parameter list with new objects of the same
    // content, as a re-read would.
    type->CopyFrom(fresh);
    EXPECT_NE(type->GetParameters().front().get(), fixture.GetParameterAt(0)->GetLibParameter());
    // The type has let go of the old parameter, so it is the fixture's hold on it that keeps it
    // alive.
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(fixture.GetParameterAt(0)->GetLibParameter(), first.lock().get());
    EXPECT_EQ(fixture.GetParameterAt(0)->GetLibParameter()->GetName(), name);
    fixture.GetParameterAt(0)->SetControlValue(12, 0);
    EXPECT_EQ(fixture.GetParameterAt(0)->GetControlValue(), 12);
}

// Each parameter has a top layer, and the fixture's status is the largest of these numbers. The
// refresh event must come only when that result changes, which is what the counter checks.
TEST_F(FixtureTest, StatusIsTheLargestTopLayerAndRefreshesOnChange)
{
    tsFixture& f = Make("Spot", "Standard");
    RefreshCounter counter;
    f.AddReference(&counter);
    m_Universe.Receive(2, 50);
    f.GetParameterAt(0)->SetControlValue(10, 0);
    f.GetParameterAt(1)->Lock();
    f.UpdateStatus();
    EXPECT_EQ(f.GetStatus(), Locked) << "the numeric maximum, although Controlled wins within one";
    EXPECT_EQ(f.GetValueString("GenericStatus"), "Locked");
    EXPECT_EQ(counter.refreshes, 1);
    f.UpdateStatus();
    EXPECT_EQ(counter.refreshes, 1) << "no change, no event";
    // No UpdateStatus call follows: the layer action brings the status up to date and sends the
    // event itself.
    f.ApplyLayerAction(1, 0, Highlight, 0);
    EXPECT_EQ(f.GetStatus(), Highlight);
    EXPECT_EQ(counter.refreshes, 2);
    // The counter is a local and ends before the fixture does, so it must be detached here.
    f.RemoveReference(&counter);
}

TEST_F(FixtureTest, LayerActionsUseTheControlFadeTime)
{
    tsFixture& f = Make("Spot", "Standard");
    gSettings.ControlFadeTime = 3;
    // Gives Pan a known start value of 0 for the fade.
    m_Universe.Receive(1, 0);
    // A fade time of -1 means the setting is used: 3 seconds become 3000 ms. Action 2 drives the
    // parameters to their defaults.
    f.ApplyLayerAction(2, -1, Controlled, -1);
    EXPECT_EQ(f.GetFadeTimeRemaining(), 3000);
    // 30 ticks of 50 ms are 1500 of the 3000 ms, so Pan stands at 128 * 1500 / 3000 = 64. The
    // second loop completes the time.
    for (int i = 0; i < 30; ++i)
    {
        f.OnTick(50);
    }
    EXPECT_EQ(m_Universe.GetChannelOverride(1), 64) << "Pan half way from 0 to its default 128";
    for (int i = 0; i < 30; ++i)
    {
        f.OnTick(50);
    }
    EXPECT_EQ(m_Universe.GetChannelOverride(1), 128);
    // An override of 0 is not the same as none: the intensity is held at its default 0, while a
    // released channel would read -1.
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 0);
    EXPECT_EQ(f.GetFadeTimeRemaining(), 0);

    f.StartTest(-1, 50, false);
    EXPECT_EQ(f.GetTestState(), tsFixture::TestRunning);
    // Releasing all layers also ends a running test, which would otherwise go on writing to the
    // channels.
    f.ApplyLayerAction(0, -1, ReleaseAll, 0);
    EXPECT_EQ(f.GetTestState(), tsFixture::TestStopped);
    EXPECT_EQ(f.GetStatus(), 0);
    EXPECT_EQ(m_Universe.GetChannelOverride(1), -1);
}

TEST_F(FixtureTest, HighlightSwitchFollowsTheSelection)
{
    tsFixture& f = Make("Spot", "Standard");
    f.SetSelected(true);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), -1) << "switch off: selection only";
    // Turning the switch on highlights what is already selected. From then on SetSelected applies
    // and releases the highlight itself.
    tsFixture::HighlightSelectedFixtures();
    EXPECT_TRUE(tsFixture::IsHighlightOn());
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 200);
    f.SetSelected(false);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), -1);
    f.SetSelected(true);
    EXPECT_EQ(m_Universe.GetChannelOverride(0), 200);
    // The fixture is still selected here, so it is the switch alone that gives the channel back.
    tsFixture::ReleaseSelectedHighlights();
    EXPECT_FALSE(tsFixture::IsHighlightOn());
    EXPECT_EQ(m_Universe.GetChannelOverride(0), -1);
}

TEST_F(FixtureTest, DuplicateTakesTheNextIdEvenWhenTaken)
{
    tsFixture& source = Make("Spot", "Standard");
    source.SetId(7);
    source.SetFixtureName("Left");
    tsFixture& taken = Make("Dimmer");
    taken.SetId(8);
    tsFixture copy;
    // With a start number of 0 the copy counts from the source's id: 7 + 1 = 8, although another
    // fixture has that id. With a start number of 100 the third copy below gets 100 + 3 = 103.
    copy.CopyFrom(&source, nullptr, 1, 0);
    EXPECT_EQ(copy.GetId(), 8u);
    EXPECT_EQ(copy.GetFixtureName(), "Left");
    EXPECT_EQ(copy.GetLibraryFixture(), source.GetLibraryFixture());
    // Name and type are copied but the patch is not, so the copy does not drive the same channels
    // as its source.
    EXPECT_EQ(copy.GetPatch().GetValueText(), "Unpatched");
    tsFixture numbered;
    numbered.CopyFrom(&source, nullptr, 3, 100);
    EXPECT_EQ(numbered.GetId(), 103u);
}

TEST_F(FixtureTest, LoadingFixturesAsksOnceForUnknownTypes)
{
    // Fixture 1 has a type the library knows. Fixtures 2 and 3 share one unknown type and fixture
    // 4 has another without a mode, so the picker should see two names for three fixtures.
    const char* show =
        "<Fixtures>"
        "<Fixture><Generic ID=\"1\" Name=\"A\" Manufacturer=\"Test\" Type=\"Dimmer\" Mode=\"\""
        " RDM_UID=\"ABCD-12345678\"/><Patch_Information><Patch><All Patch_Mode=\"0\" "
        "Universe=\"1\" Universe_Type=\"0\" Address=\"5\"/></Patch></Patch_Information></Fixture>"
        "<Fixture><Generic ID=\"2\" Name=\"B\" Manufacturer=\"Old\" Type=\"Lamp\" Mode=\"X\""
        " RDM_UID=\"Pending 0102-03040506*\"/></Fixture>"
        "<Fixture><Generic ID=\"3\" Name=\"C\" Manufacturer=\"Old\" Type=\"Lamp\" Mode=\"X\""
        " RDM_UID=\"zz\"/></Fixture>"
        "<Fixture><Generic ID=\"4\" Name=\"D\" Manufacturer=\"Gone\" Type=\"Away\"/></Fixture>"
        "</Fixtures>";
    wxXmlDocument doc;
    wxStringInputStream in(show);
    ASSERT_TRUE(doc.Load(in));
    std::vector<wxArrayString> asked;
    tsFixture::SetPicker(
        [&asked](const wxArrayString& names)
        {
            asked.push_back(names);
            wxArrayString picks;
            for (const wxString& n : names)
            {
                // A pick names manufacturer, type and mode, joined by question marks. The answers
                // must stand in the same order as the names asked for.
                picks.Add(n == "Old Lamp X" ? "Test?Spot?Standard" : "");
            }
            return picks;
        });
    tsFixture::LoadFixturesFromXml(doc.GetRoot(), m_Context.m_Pool);
    // One call carries all the unknown types together, and the type used by two fixtures appears
    // in it once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], wxSplit("Old Lamp X,Gone Away", ','));

    const std::vector<tsFixture*> loaded = Fixtures();
    ASSERT_EQ(loaded.size(), 3u) << "the type left without a choice is dropped";
    EXPECT_EQ(loaded[0]->GetFixtureName(), "A");
    EXPECT_EQ(loaded[0]->GetPatch().GetPartAddress(0), 5);
    EXPECT_TRUE(m_Universe.HasFixture(loaded[0]));
    // The star is added on loading, and the number is read from the hexadecimal digits alone,
    // leaving out the dash, the star and the word "Pending".
    EXPECT_EQ(loaded[0]->GetRdmUidText(), "ABCD-12345678*");
    EXPECT_EQ(loaded[0]->GetRdmUid(), 0xABCD12345678ull);
    EXPECT_EQ(loaded[1]->GetValueText("GenericType"), "Spot");
    EXPECT_EQ(loaded[1]->GetValueText("GenericMode"), "Standard");
    EXPECT_EQ(loaded[1]->GetRdmUidText(), "Pending 0102-03040506*") << "no second star";
    EXPECT_EQ(loaded[1]->GetRdmUid(), 0x010203040506ull);
    EXPECT_EQ(loaded[2]->GetRdmUid(), 0u) << "not hexadecimal";
    EXPECT_FALSE(loaded[0]->FindProperty("GenericRDM_UID") != nullptr &&
                 loaded[0]->FindProperty("GenericRDM_UID")->HasFlag(kbPROP_HIDDEN));
}

TEST_F(FixtureTest, PropertiesInTheShowFile)
{
    tsFixture& f = Make("Spot", "Standard");
    f.SetFixtureName("Front Left");
    // Gives the fixture a status other than none, so that its absence from the saved attributes
    // means something.
    f.ApplyLayerAction(1, 0, Controlled, 0);
    f.UpdateStatus();
    wxXmlNode section(wxXML_ELEMENT_NODE, "Fixtures");
    f.SaveToXml(&section);
    wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "Fixture");
    wxXmlNode* generic = element->GetChildren();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetName(), "Generic");
    wxString names;
    // Joins the attribute names in file order, each followed by a space, so that a change of order
    // fails as well as a missing or added name.
    for (wxXmlAttribute* a = generic->GetAttributes(); a != nullptr; a = a->GetNext())
    {
        names += a->GetName() + " ";
    }
    EXPECT_EQ(names.ToStdString(),
              "ID Name Location Note Info Description Manufacturer Type Mode RDM_UID "
              "Partner MVR_UID ")
        << "Status is not saved";
    EXPECT_EQ(generic->GetNext()->GetName(), "Plan_view");
    EXPECT_EQ(f.GetTreeLabel(), "#1 - Front Left");

    tsFixture other;
    // The ids 2 and 1 decide the order, and swapping the two sides must swap the sign.
    other.SetId(2);
    EXPECT_EQ(f.Compare(&other), -1);
    EXPECT_EQ(other.Compare(&f), 1);
}
} // namespace

} // namespace objects_fixture_test
