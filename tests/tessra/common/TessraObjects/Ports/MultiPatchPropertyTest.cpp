/*
 * Checks a patch property that splits one fixture into named parts, each with its own size,
 * universe or node port, and address. Texts separated by commas go in through SetPatchTexts, part
 * by part, and the tests read back addresses, universes and the joined value text. Further tests
 * place parts behind those of a previous patch, restore undo copies and write and load the show
 * file element. FakeContext supplies the universes, their names and the fixture pool, and its
 * calls take the type before the number, so Universe(0, 2) is sACN 2.
 */
#include "TessraObjects/Patch/tsMultiPatchProperty.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_multi_patch_property_test
{

namespace
{
using fixture_fakes::FakeContext;
using fixture_fakes::TestLibrary;
using Ints = std::vector<int>;

// Holds what the patches depend on. A patch made inside a test body is destroyed before these
// members, so the owner and the context outlive it.
class MultiPatchPropertyTest : public ::testing::Test
{
protected:
    // The setting is global and is shared with the other tests in the process, so TearDown puts it
    // back to false. The refusal of address 600 below is tested with it switched on.
    void SetUp() override { gSettings.OnlyAllowValidPatch = true; }
    void TearDown() override { gSettings.OnlyAllowValidPatch = false; }

    // Sizes 8, 8 and 4 fit without gaps at addresses 1, 9 and 17, the positions used below: 1 + 8
    // = 9 and 9 + 8 = 17.
    void ThreeParts(tsMultiPatchProperty& patch)
    {
        wxArrayString names;
        names.Add("Head");
        names.Add("Body");
        names.Add("Tail");
        patch.SetParts(&m_Owner, names, {8, 8, 4}, 0x240);
    }
    // Reads through GetPartAddress, which looks parts up by name. Two parts with the same name
    // would therefore both show the address of the first.
    Ints Addresses(const tsMultiPatchProperty& patch)
    {
        Ints out;
        for (int i = 0; i < patch.GetPartCount(); ++i)
        {
            out.push_back(patch.GetPartAddress(i));
        }
        return out;
    }

    TestLibrary m_Library;
    FakeContext m_Context;
    kbObjectWithProperties m_Owner;
};

TEST_F(MultiPatchPropertyTest, SinglePartIsAllWithItsSubNames)
{
    tsMultiPatchProperty patch;
    // With a single part the given name is not used: the part is called "All", and its sub names
    // are built from that. The empty size list is filled up with 1.
    patch.SetParts(&m_Owner, wxArrayString(1, "Intensity"), {}, 0x240);
    ASSERT_EQ(patch.GetPartCount(), 1);
    EXPECT_EQ(patch.GetPartName(0), "All");
    EXPECT_EQ(patch.GetPartSize(0), 1) << "sizes padded with 1";
    const wxArrayString expected = wxSplit(
        "All,All.Patch Mode,All.Universe,All.Node ID,All.Port,All.Address,All.Universe Type", ',');
    EXPECT_EQ(patch.GetSubNames(), expected);
    EXPECT_EQ(patch.GetName(), "Patch");
    EXPECT_TRUE(patch.MatchesName("Patch.All.Address"));
}

TEST_F(MultiPatchPropertyTest, CommaTextsPatchPartByPart)
{
    tsMultiPatchProperty patch;
    ThreeParts(patch);
    EXPECT_TRUE(patch.SetPatchTexts("s1.1, s1.9, s1.17", nullptr));
    EXPECT_EQ(Addresses(patch), (Ints{1, 9, 17}));
    EXPECT_EQ(patch.GetTotalSize(), 20);
    tsDmxOverrideTarget* one = &m_Context.Universe(0, 1);
    tsDmxOverrideTarget* two = &m_Context.Universe(0, 2);
    EXPECT_EQ(patch.GetPartsInUniverse(one), (Ints{0, 1, 2}));
    EXPECT_EQ(patch.GetPartSizesInUniverse(one), (Ints{8, 8, 4}));
    EXPECT_EQ(patch.GetPartSizesInUniverse(two), (Ints{0, 0, 0}));
    // A null universe applies no filter and returns the plain sizes, whereas a universe the patch
    // does not use gives 0 for each part.
    EXPECT_EQ(patch.GetPartSizesInUniverse(nullptr), (Ints{8, 8, 4}));
    // Index 3 lies past the last part. The answer -2 stays distinct from -1, which is what a part
    // whose stored address is -1 returns further down.
    EXPECT_EQ(patch.GetPartAddress(3), -2);
    EXPECT_EQ(patch.GetPartSize(3), -1);

    // Fewer texts than parts leave the remaining parts alone. The addresses are the same before
    // and after, so the universes have to show that the first part moved from sACN 1 to sACN 2.
    EXPECT_TRUE(patch.SetPatchTexts("s2.1", nullptr));
    EXPECT_EQ(Addresses(patch), (Ints{1, 9, 17}));
    EXPECT_EQ(patch.GetPartUniverse(0), two) << "only the first part moved";
    EXPECT_EQ(patch.GetPartUniverse(1), one);
    EXPECT_TRUE(patch.SetPatchTexts("s1.1, s1.9, s1.17, s1.30", nullptr)) << "fourth ignored";
    // An empty text is accepted and changes nothing. Unpatching needs a "-" for each part.
    EXPECT_TRUE(patch.SetPatchTexts("", nullptr));
    EXPECT_EQ(Addresses(patch), (Ints{1, 9, 17}));

    // A refusal in the middle does not undo what came before it. Part 0 is already on sACN 3, part
    // 1 has taken the universe but not address 600, which lies beyond the 512 channels of a DMX
    // universe, and part 2 is never reached.
    EXPECT_FALSE(patch.SetPatchTexts("s3.1, s3.600, s3.40", nullptr));
    EXPECT_EQ(patch.GetPartAddress(0), 1);
    EXPECT_EQ(patch.GetPartUniverse(0), m_Context.FindUniverse(0, 3));
    EXPECT_EQ(patch.GetPartUniverse(1), m_Context.FindUniverse(0, 3));
    EXPECT_EQ(patch.GetPartAddress(1), 9) << "refused by the pre-check: address unchanged";
    EXPECT_EQ(patch.GetPartAddress(2), 17) << "the third part was not touched";
    EXPECT_EQ(patch.GetPartUniverse(2), one);

    EXPECT_TRUE(patch.SetPatchTexts("-, -, -", nullptr));
    EXPECT_EQ(patch.GetPartsInUniverse(m_Context.FindUniverse(0, 3)), (Ints{})) << "unpatched";
    patch.GetPart(1)->m_Address = -1;
    EXPECT_EQ(patch.GetPartAddress(1), -1);

    // The second text means node 20, port B, address 17. The part still refers to sACN 3 from the
    // refused text, because neither "-" nor node mode clears the universe field.
    ASSERT_TRUE(patch.SetPatchTexts("-, 20.B.17", nullptr));
    EXPECT_EQ(patch.GetPartUniverse(1), m_Context.FindUniverse(0, 3))
        << "node mode keeps the universe fields";
    // The name is added after patching and still appears in the value text, for the part that is
    // patched to sACN 1 next.
    m_Context.m_Names.push_back({{0, 1}, "Stage"});
    ASSERT_TRUE(patch.SetPatchTexts("s1.1", nullptr));
    EXPECT_EQ(patch.GetValueText(), "Stage.1 | Node Id 20 Port B.17 | Unpatched");
}

TEST_F(MultiPatchPropertyTest, TwoPartsOfOneNameAnswerAsTheFirst)
{
    tsMultiPatchProperty patch;
    // The sizes differ between the two "Cell" parts so that a lookup by position (3) can be told
    // from one by name (2).
    patch.SetParts(&m_Owner, wxSplit("Cell,Cell,Tail", ','), {2, 3, 1}, 0);
    ASSERT_TRUE(patch.SetPatchTexts("s1.1, s1.50, s1.60", nullptr));
    EXPECT_EQ(patch.GetPart(1)->m_Address, 50);
    EXPECT_EQ(patch.GetPartAddress(1), 1) << "lookups by index go through the name";
    EXPECT_EQ(patch.GetPartName(1), "Cell");
    EXPECT_EQ(patch.GetPartSize(1), 3) << "sizes are by position";
    EXPECT_EQ(patch.GetPartAddress(2), 60);
}

TEST_F(MultiPatchPropertyTest, ChainedFixturesContinuePartByPart)
{
    auto* first = new tsFixture;
    first->SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
    m_Context.m_Pool.Add(first);
    // The three parts start 100 addresses apart, so the results below show which part of the
    // previous fixture each one followed.
    ASSERT_TRUE(first->GetPatch().SetPatchTexts("s1.1, s1.101, s1.201", nullptr));
    auto* second = new tsFixture;
    second->SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
    m_Context.m_Pool.Add(second);
    // Each part continues from the same part of the previous fixture: 1 + 2 = 3, then 101 + 10 =
    // 111 because "/10" sets the step, and 201 + 1 = 202 for a text that names only the universe.
    EXPECT_TRUE(second->GetPatch().SetPatchTexts("s1.1, s1.1/10, s1", &first->GetPatch()));
    EXPECT_EQ(Addresses(second->GetPatch()), (Ints{3, 111, 202}));

    tsMultiPatchProperty two;
    two.SetParts(&m_Owner, wxSplit("A,B", ','), {2, 2}, 0);
    ASSERT_TRUE(two.SetPatchTexts("s4.1, s4.3", nullptr));
    // The previous patch has only two parts, of size 2: they give 1 + 2 = 3 and 3 + 2 = 5. The
    // third part has nothing to follow and keeps the 50 from its text.
    EXPECT_TRUE(first->GetPatch().SetPatchTexts("s4.1, s4.1, s4.50", &two));
    EXPECT_EQ(Addresses(first->GetPatch()), (Ints{3, 5, 50})) << "no third part before";
}

TEST_F(MultiPatchPropertyTest, UndoCopiesRestoreValuesWithoutMoving)
{
    tsMultiPatchProperty patch;
    ThreeParts(patch);
    ASSERT_TRUE(patch.SetPatchTexts("s1.1, s1.9, 4.A.1", nullptr));
    // The copy comes from the patch and has to go back to it through DeleteValueCopy once it has
    // been restored.
    kbValueCopy* copy = patch.GetValueCopy();
    ASSERT_TRUE(patch.SetPatchTexts("s2.100, -, s2.1", nullptr));
    patch.SetValueFromCopy(copy);
    patch.DeleteValueCopy(copy);
    EXPECT_EQ(patch.GetValueText(), "1 sACN.1 | 1 sACN.9 | Node Id 4 Port A.1");
    // Restoring brings back the values but does not move the owner between universes. The texts
    // name sACN 1 again while the owner is still a member of sACN 2, so whoever restores a copy
    // has to see to the membership separately.
    EXPECT_TRUE(m_Context.Universe(0, 2).HasFixture(&m_Owner)) << "membership unchanged";

    tsMultiPatchProperty other;
    // The target never had SetParts called; the copy brings the parts along with their values,
    // which is why GetPart(0) can be used below.
    other.CopyValueFrom(patch);
    EXPECT_EQ(other.GetValueText(), patch.GetValueText());
    EXPECT_EQ(other.CompareValue(&patch), 0);
    other.GetPart(0)->m_Address = 5;
    EXPECT_EQ(other.CompareValue(&patch), -1);
}

// The fixture's "Patch_Information" element: "Patch", then one element per part.
TEST_F(MultiPatchPropertyTest, ShowFileRoundTrip)
{
    tsFixture fixture;
    fixture.SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
    ASSERT_TRUE(fixture.GetPatch().SetPatchTexts("s1.1, 20.B.17, -", nullptr));
    wxXmlNode root(wxXML_ELEMENT_NODE, "Fixtures");
    fixture.SaveToXml(&root);
    wxXmlNode* element = root.GetChildren();
    ASSERT_NE(element, nullptr);
    wxXmlNode* category = element->GetChildren();
    // The fixture element holds several categories, so the one with the patch is searched by name.
    // The loop ends with null when there is none, and the ASSERT_NE after it then ends the test
    // before the pointer is used.
    while (category != nullptr && category->GetName() != "Patch_Information")
    {
        category = category->GetNext();
    }
    ASSERT_NE(category, nullptr);
    wxXmlNode* patch = category->GetChildren();
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->GetName(), "Patch");
    wxString parts;
    for (wxXmlNode* part = patch->GetChildren(); part != nullptr; part = part->GetNext())
    {
        parts += "<" + part->GetName();
        for (wxXmlAttribute* a = part->GetAttributes(); a != nullptr; a = a->GetNext())
        {
            parts += " " + a->GetName() + "=" + a->GetValue();
        }
        parts += ">";
    }
    // Patch_Mode is 0 for a universe, 1 for a node and -1 for unpatched, and just the fields of
    // that mode are written. Port B is stored as 1.
    EXPECT_EQ(parts, "<Cell_1_Red Patch_Mode=0 Universe=1 Universe_Type=0 Address=1>"
                     "<Cell_2_Red Patch_Mode=1 Node_ID=20 Port=1 Address=17>"
                     "<Cell_3_Dimmer Patch_Mode=-1>");

    tsFixture loaded;
    loaded.SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.GetPatch().GetValueText(), fixture.GetPatch().GetValueText());
    // Loading also enters the fixture into its universe, unlike restoring an undo copy.
    EXPECT_TRUE(m_Context.Universe(0, 1).HasFixture(&loaded));

    // A category element that does not start with "Patch" leaves the parts alone.
    auto* stray = new wxXmlNode(wxXML_ELEMENT_NODE, "Other");
    // InsertChild places the new node in front of the existing "Patch" and gives it to the
    // category, which deletes it. Only the order has changed: "Patch" is still there, but no
    // longer first.
    category->InsertChild(stray, patch);
    tsFixture skipped;
    skipped.SetLibraryFixture(m_Library.Find("Bar", "3 Cells"));
    skipped.LoadFromXml(element);
    EXPECT_EQ(skipped.GetPatch().GetValueText(), "Unpatched | Unpatched | Unpatched");
}
} // namespace

} // namespace objects_multi_patch_property_test
