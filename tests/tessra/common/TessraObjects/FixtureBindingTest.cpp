/*
 * Checks how a fixture is tied to a type of the library. Binding copies the type's manufacturer,
 * name and mode into the fixture's text properties, and loading from XML looks the type up by
 * those names, asking the picker when they are unknown. The second test loads, saves, empties the
 * pool and loads again, with a counter that shows whether the picker was needed.
 */
#include "TessraObjects/Fixtures/tsFixture.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbStringProperty.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_fixture_binding_test
{

namespace
{
class FixtureBindingTest : public fixture_fakes::FixtureShowTest
{
protected:
    // The picker is static and its lambda refers to a local variable of the test, so it must be
    // gone before anything else can load fixtures.
    void TearDown() override { tsFixture::SetPicker(nullptr); }

    // Joins the three names with slashes; an empty mode leaves the last slash standing, as in
    // "Test/Dimmer/".
    static wxString Names(const tsFixture& f)
    {
        return f.GetValueText("GenericManufacturer") + "/" + f.GetValueText("GenericType") + "/" +
               f.GetValueText("GenericMode");
    }
};

TEST_F(FixtureBindingTest, BindingTakesTheLibraryTypesNames)
{
    struct Case
    {
        const char* type;
        const char* mode;
        const char* names;
    };
    const Case cases[] = {
        {"Spot", "Standard", "Test/Spot/Standard"},
        {"Dimmer", "", "Test/Dimmer/"},
        {"Bar", "3 Cells", "Test/Bar/3 Cells"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        tsFixture fixture;
        for (const char* name : {"GenericManufacturer", "GenericType", "GenericMode"})
        {
            auto* text = dynamic_cast<kbStringProperty*>(fixture.FindProperty(name));
            ASSERT_NE(text, nullptr);
            // Old values are planted first, so the expected names can only come from the binding.
            // For the dimmer this also proves that an empty mode overwrites the old one.
            text->SetValue("Old");
        }
        kbLibFixture* type = m_Library.Find(c.type, c.mode);
        ASSERT_NE(type, nullptr);
        fixture.SetLibraryFixture(type);
        EXPECT_EQ(Names(fixture), c.names);
        fixture.SetLibraryFixture(nullptr);
        EXPECT_EQ(Names(fixture), c.names) << "no type leaves the names alone";
    }
}

// A type picked for an unknown one is written under the picked type's names, so the saved show
// binds again without asking.
TEST_F(FixtureBindingTest, APickedTypeIsSavedUnderItsNamesAndLoadsBackWithoutAsking)
{
    const char* show =
        "<Fixtures>"
        "<Fixture><Generic ID=\"2\" Name=\"B\" Manufacturer=\"Old\" Type=\"Lamp\" Mode=\"X\"/>"
        "<Patch_Information><Patch><All Patch_Mode=\"0\" Universe=\"1\" Universe_Type=\"0\""
        " Address=\"20\"/></Patch></Patch_Information></Fixture>"
        "</Fixtures>";
    wxXmlDocument doc;
    wxStringInputStream in(show);
    ASSERT_TRUE(doc.Load(in));
    int asked = 0;
    tsFixture::SetPicker(
        [&asked](const wxArrayString& names)
        {
            ++asked;
            // The answer names manufacturer, type and mode, separated by question marks.
            return wxArrayString(names.size(), "Test?Spot?Standard");
        });
    tsFixture::LoadFixturesFromXml(doc.GetRoot(), m_Context.m_Pool);
    ASSERT_EQ(asked, 1);
    std::vector<tsFixture*> loaded = Fixtures();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(Names(*loaded[0]), "Test/Spot/Standard");
    EXPECT_EQ(loaded[0]->GetFixtureName(), "B");

    wxXmlNode saved(wxXML_ELEMENT_NODE, "Fixtures");
    loaded[0]->SaveToXml(&saved);
    // Emptied so that the second load is judged alone; the pointers in loaded are fetched anew
    // afterwards.
    m_Context.m_Pool.Clear(false, true);
    tsFixture::LoadFixturesFromXml(&saved, m_Context.m_Pool);
    EXPECT_EQ(asked, 1) << "the saved show names a type of the library";
    loaded = Fixtures();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->GetLibraryFixture(), m_Library.Find("Spot", "Standard"));
    // The ID 2 and the address 20 come from the first XML text and must survive the save.
    EXPECT_EQ(loaded[0]->GetId(), 2u);
    EXPECT_EQ(loaded[0]->GetPatch().GetPartAddress(0), 20);
}
} // namespace

} // namespace objects_fixture_binding_test
