// The main window's edit wiring: undo and redo from the menu, the services the drawing objects
// and boxes take from the program, and the property kinds' messages.
#include <algorithm>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "Canvas/kbDrawObjectConnection.h"
#include "Canvas/kbDrawObjectImage.h"
#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/tsCanvas.h"
#include "Dialog/kbMessageDialog.h"
#include "MainFrameFixture.h"
#include "Object/kbEditEnumProperty.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
class tsMainFrameEditTest : public main_frame_test::MainFrameFixture
{
protected:
    static tsCanvas* FindPlan(wxWindow* window) { return FindChild<tsCanvas>(window); }
    static bool InPool(kbObjectWithProperties* object)
    {
        const kbObjectWithPropertiesPool& all = OpenPool()->GetObjects();
        return std::find(all.begin(), all.end(), object) != all.end();
    }
    static tsUniverse* AddUniverse(unsigned number, int type)
    {
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(number);
        universe->SetUniverseType(type);
        universe->ApplyType();
        OpenPool()->Add(universe);
        return universe;
    }
};
} // namespace

TEST_F(tsMainFrameEditTest, UndoAndRedoCommandsReplayAMoveOnThePlan)
{
    BuildFrame();
    m_Frame->Show();
    PumpEvents(200);
    tsCanvas* plan = FindPlan(m_Frame);
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->m_UndoController, OpenUndo());

    auto* box = new kbDrawObjectRectangle();
    box->SetPosition(100, 200, false);
    OpenPool()->Add(box);
    box->SetSelected(true, false);
    // As a drag begins: the plan records what is selected.
    const kbObjectWithPropertiesPool only{box};
    plan->SetObjects(&only);
    plan->RecordSelectedPositions();
    box->SetPosition(400, 250, false);

    struct Step
    {
        int command;
        wxRealPoint at;
    };
    const Step steps[] = {{6090, {100, 200}}, {6091, {400, 250}}, {6090, {100, 200}},
                          {6090, {100, 200}}}; // nothing more to undo
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.command);
        Command(s.command);
        EXPECT_EQ(box->GetPosition(), s.at);
    }
    plan->SetObjects(nullptr); // the list was the test's, not the plan's filter
}

// The window closes with drawing objects in the pool that its grid showed: none may still
// count a destroyed window among its listeners when the pool deletes it.
TEST_F(tsMainFrameEditTest, DrawingObjectsAndBoxesUseTheProgramsServicesUntilItCloses)
{
    BuildFrame();
    EXPECT_EQ(kbDrawObject::GetObjectPool(), OpenPool());
    EXPECT_EQ(kbDrawObject::GetGlobalUndoController(), OpenUndo());
    EXPECT_NE(kbMessageDialog::GetDefaultPicture(), nullptr);

    // Connections find their items in the show, whatever was loaded first.
    auto* connection = new kbDrawObjectConnection();
    OpenPool()->Add(connection);
    connection->ResolveConnectedItems({"US5", "UA3", "N10.0.0.9"});
    EXPECT_TRUE(connection->GetConnectedObjects().empty());
    tsUniverse* first = AddUniverse(5, 0);
    tsUniverse* second = AddUniverse(3, 1);
    connection->ResolveConnectedItems(connection->GetItemTexts());
    EXPECT_EQ(connection->GetConnectedObjects(),
              (kbObjectWithPropertiesPool{first, second}));
    EXPECT_EQ(connection->GetItemTexts().size(), 3u) << "an unknown item is kept";

    auto* box = new kbDrawObjectRectangle();
    OpenPool()->Add(box);
    kbDrawObject* copy = box->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(InPool(copy));
    EXPECT_EQ(copy->GetUndoController(), OpenUndo());

    // A picture path is kept relative to the show's folder; a missing file shows the placeholder.
    m_Frame->SetShowFilePath(wxString::FromUTF8(m_Home.File("shows/gala.tsl")));
    auto* image = new kbDrawObjectImage();
    OpenPool()->Add(image);
    image->m_File.SetValueFromVariant(wxVariant(wxString::FromUTF8(m_Home.File("shows/pics/a.bmp"))));
    wxXmlNode element(wxXML_ELEMENT_NODE, "File");
    image->m_File.SaveToXml(&element);
    ASSERT_NE(element.GetAttributes(), nullptr);
    EXPECT_EQ(element.GetAttributes()->GetValue(), "pics/a.bmp");
    EXPECT_TRUE(image->GetPicture().IsOk());

    DestroyFrame();
    EXPECT_EQ(kbDrawObject::GetObjectPool(), nullptr);
    EXPECT_EQ(kbDrawObject::GetGlobalUndoController(), nullptr);
    EXPECT_EQ(kbMessageDialog::GetDefaultPicture(), nullptr);
}

TEST_F(tsMainFrameEditTest, RangeMessagesReachTheUserThroughTheMessageSink)
{
    BuildFrame();
    kbEditEnumProperty rate;
    rate.SetRange(0, 100);
    EXPECT_FALSE(rate.SetValue(101));
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Please fill in a value between 0 and 100");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    EXPECT_TRUE(rate.SetValue(100));
    EXPECT_EQ(m_Sink.Shown().size(), 1u);
}
