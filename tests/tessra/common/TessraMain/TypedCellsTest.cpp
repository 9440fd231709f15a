// Every cell of every kind of object the program makes, typed into as a user types: the
// cell's own text typed back changes nothing; its text with one field changed takes that
// change or is refused with a word; a text of no form is refused with a word and changes
// nothing (a free text cell takes it as it is).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/regex.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "PropertyGridBaseClasses/tsButtonEnumProperty.h"
#include "PropertyGridBaseClasses/tsButtonProperty.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace typed_cells_test
{
namespace
{
/// What an object is, as far as a typed text can change it: its show-file element and the
/// text of each of its properties.
std::string Snapshot(kbObjectWithProperties& object)
{
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Show");
    document.SetRoot(root);
    object.SaveToXml(root);
    wxStringOutputStream out;
    document.Save(out);
    std::string text = out.GetString().ToStdString();
    for (kbProperty* property : object.GetProperties())
    {
        text += "\n" + property->GetValueText(kbVALUE_TEXT_CLEAR).ToStdString();
        // and what a port sends the device, which the show does not hold of every port
        if (auto* port = dynamic_cast<tsBasePortProperty*>(property))
        {
            std::vector<std::uint8_t> block(1024, 0);
            const int length = port->BuildProgramPacket(0, block);
            text += " " + std::string(block.begin(), block.begin() + std::max(length, 0));
        }
    }
    return text;
}

/// The text with its last number one higher ("3 sACN" gives "4 sACN"); without a number,
/// another entry of a choice cell, or the text with a letter more.
wxString OneFieldChanged(const wxPGProperty& cell, const wxString& shown)
{
    const bool choice = dynamic_cast<const wxEnumProperty*>(&cell) != nullptr &&
                        dynamic_cast<const wxEditEnumProperty*>(&cell) == nullptr;
    wxRegEx number("([0-9]+)([^0-9]*)$");
    if (dynamic_cast<const wxBoolProperty*>(&cell) != nullptr)
    {
        return shown == "True" ? "False" : "True";
    }
    if (dynamic_cast<const wxColourProperty*>(&cell) != nullptr)
    {
        return "(1,2,3)";
    }
    if (!choice && number.Matches(shown))
    {
        size_t start = 0;
        size_t length = 0;
        number.GetMatch(&start, &length, 1);
        long value = 0;
        shown.Mid(start, length).ToLong(&value);
        return shown.Left(start) + wxString::Format("%ld", value + 1) + shown.Mid(start + length);
    }
    const wxPGChoices& choices = cell.GetChoices();
    for (unsigned int i = 0; choices.IsOk() && i < choices.GetCount(); ++i)
    {
        if (choices.GetLabel(i) != shown)
        {
            return choices.GetLabel(i);
        }
    }
    return shown + "x";
}

const wxString Garbage = "~#no form 77#~";

enum class Step
{
    TypedBack,
    OneFieldChanged,
    Garbage,
};

class TypedCellsTest : public main_frame_test::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
        {
            return;
        }
        BuildFrame();
        m_Window = new wxFrame(nullptr, wxID_ANY, "cells", wxDefaultPosition, wxSize(600, 900));
        m_Grid = new kbPropertyGrid(m_Window);
        m_Window->Show();
    }
    void TearDown() override
    {
        if (m_Window != nullptr)
        {
            m_Grid->ClearObjects();
            m_Window->Destroy();
            PumpEvents();
        }
        // What the checks met goes with the test, not with the next one's show.
        for (kbObjectWithProperties* object : m_Kept)
        {
            OpenPool()->Remove(object, false, true, true);
        }
        MainFrameFixture::TearDown();
    }

    using Maker = std::function<kbObjectWithProperties*()>;

    /// Every kind of object the program makes. Each check takes a new one, so that no edit
    /// leaves its trace on the next; the universe, fixture and group the new ones meet stay.
    std::vector<Maker> EveryKind()
    {
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(3);
        universe->SetUniverseType(0);
        universe->ApplyType();
        OpenPool()->Add(universe, false);
        m_Kept.push_back(universe);
        auto* holder = new tsFixture();
        holder->SetId(8);
        OpenPool()->Add(holder, false);
        m_Kept.push_back(holder);
        auto* group = new tsGroup();
        group->SetId(2);
        OpenPool()->Add(group, false);
        m_Kept.push_back(group);
        std::vector<Maker> makers;
        makers.push_back(
            []
            {
                auto* u = new tsUniverse();
                u->SetUniverseNumber(4);
                u->SetUniverseType(0);
                u->ApplyType();
                return u;
            });
        for (const tsNodeModelInfo& model : tsNetworkItemFactory::Models())
        {
            makers.push_back([&model] { return MakeNode(model); });
        }
        makers.push_back(
            []
            {
                auto* fixture = new tsFixture();
                fixture->SetId(7);
                return fixture;
            });
        makers.push_back(
            []
            {
                auto* g = new tsGroup();
                g->SetId(1);
                return g;
            });
        makers.push_back([] { return new tsScene("Opening"); });
        makers.push_back([] { return new tsToolObject(); });
        // With the show's pool, as the program makes every VLAN it edits.
        makers.push_back([] { return new tsVLAN(OpenPool()); });
        makers.push_back([] { return new tsRdmDevice(); });
        return makers;
    }

    /// A node of the model with its first port on universe 3, and a bidirectional node's
    /// second an input of it, as a show has them.
    static kbObjectWithProperties* MakeNode(const tsNodeModelInfo& model)
    {
        tsVEKNode* node = tsNetworkItemFactory::CreateModel(model);
        const std::vector<tsBasePortProperty*>& ports = node->Ports().List();
        if (ports.empty())
        {
            return node;
        }
        if (dynamic_cast<tsBidirectionalPortProperty*>(ports[0]) != nullptr)
        {
            ports[0]->SetFromShortcut("o,s,3");
            if (ports.size() > 1)
            {
                ports[1]->SetFromShortcut("i,n,3");
            }
        }
        else if (dynamic_cast<tsOutputPortProperty*>(ports[0]) != nullptr)
        {
            ports[0]->SetFromShortcut("s,3");
        }
        else if (dynamic_cast<tsInputPortProperty*>(ports[0]) != nullptr)
        {
            ports[0]->SetFromShortcut("n,3");
        }
        return node;
    }

    /// A new object of the maker in the show for the call.
    void WithNew(const Maker& make, const std::function<void(kbObjectWithProperties&)>& use)
    {
        kbObjectWithProperties* object = make();
        OpenPool()->Add(object, false);
        use(*object);
        m_Grid->ClearObjects();
        OpenPool()->Remove(object, false, true, true);
    }

    /// The names of the cells of the object that the user can type into: shown and enabled,
    /// and no button cell (its dialog edits it).
    std::vector<wxString> EditableCells(kbObjectWithProperties& object)
    {
        Show(object);
        std::vector<wxString> names;
        for (auto it = m_Grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        {
            const wxPGProperty* cell = *it;
            bool editable = !cell->IsCategory() &&
                            dynamic_cast<const tsButtonProperty*>(cell) == nullptr &&
                            dynamic_cast<const tsButtonEnumProperty*>(cell) == nullptr;
            for (const wxPGProperty* c = cell; c != nullptr && !c->IsRoot(); c = c->GetParent())
            {
                editable = editable && c->IsEnabled() && !c->HasFlag(wxPG_PROP_HIDDEN);
            }
            if (editable)
            {
                names.push_back(cell->GetName());
            }
        }
        return names;
    }

    void Show(kbObjectWithProperties& object)
    {
        m_Grid->ClearObjects();
        m_Grid->AddObject(&object);
        m_Grid->UpdateView();
    }

    /// Boxes that said a text was not taken (questions are not counted).
    std::size_t Refusals() const
    {
        std::size_t count = 0;
        for (const kbMessageRequest& box : m_Sink.Shown())
        {
            count += (box.style & (wxCANCEL | wxYES_NO)) == 0 ? 1 : 0;
        }
        return count;
    }

    /// A text cell takes what is typed as it is; a number, colour or check box cell reads it
    /// itself and refuses what it cannot read before the object sees it. False when the cell
    /// refused it.
    static bool Type(wxPGProperty& cell, const wxString& text)
    {
        if (dynamic_cast<wxColourProperty*>(&cell) != nullptr && text != cell.GetValueAsString())
        {
            // A colour comes from the cell's picker.
            cell.SetValue(WXVARIANT(wxColour(1, 2, 3)));
            return true;
        }
        if (dynamic_cast<wxStringProperty*>(&cell) != nullptr ||
            dynamic_cast<wxEnumProperty*>(&cell) != nullptr ||
            dynamic_cast<wxLongStringProperty*>(&cell) != nullptr)
        {
            cell.SetValue(wxVariant(text));
            return true;
        }
        return cell.SetValueFromString(text, wxPG_FULL_VALUE);
    }

    /// Whatever the user types there is a value: names, notes, aliases.
    static bool IsFreeText(kbObjectWithProperties& object, const wxPGProperty& cell)
    {
        if (cell.GetChildCount() != 0)
        {
            return false;
        }
        if (dynamic_cast<tsBasePortProperty*>(object.FindProperty(cell.GetName())) != nullptr)
        {
            return cell.GetBaseName() == "Alias" || cell.GetBaseName() == "Softpatch";
        }
        return dynamic_cast<kbStringProperty*>(object.FindProperty(cell.GetName())) != nullptr;
    }

    /// Types the step's text into the named cell and checks what the object made of it.
    void Check(kbObjectWithProperties& object, const wxString& name, Step step)
    {
        Show(object);
        wxPGProperty* cell = m_Grid->GetPropertyByName(name);
        ASSERT_NE(cell, nullptr) << name;
        const wxString shown = cell->GetValueAsString();
        const wxString typed = step == Step::TypedBack         ? shown
                               : step == Step::OneFieldChanged ? OneFieldChanged(*cell, shown)
                                                               : Garbage;
        SCOPED_TRACE(("cell " + name + ", shown \"" + shown + "\", typed \"" + typed + "\"")
                         .ToStdString());
        const std::string before = Snapshot(object);
        const std::size_t boxes = Refusals();
        const bool taken = Type(*cell, typed);
        if (taken)
        {
            m_Grid->ApplyEdit(cell);
        }
        const bool refused = !taken || Refusals() > boxes;
        const bool changed = Snapshot(object) != before;
        if (refused)
        {
            EXPECT_FALSE(changed) << "refused, yet the object changed";
        }
        switch (step)
        {
        case Step::TypedBack:
            EXPECT_FALSE(changed) << "the cell's own text changed the object";
            EXPECT_FALSE(refused && taken) << "the cell's own text was refused";
            break;
        case Step::OneFieldChanged:
            EXPECT_TRUE(refused || changed) << "taken without a word, and nothing changed";
            if (changed && dynamic_cast<tsBasePortProperty*>(object.FindProperty(name)) !=
                               nullptr && name.Find('.') == wxNOT_FOUND)
            {
                // A port's text is taken as typed: the port now shows it.
                EXPECT_EQ(object.FindProperty(name)->GetValueText(0), typed);
            }
            break;
        case Step::Garbage:
            if (dynamic_cast<wxBoolProperty*>(cell) != nullptr ||
                dynamic_cast<wxColourProperty*>(cell) != nullptr)
            {
                break; // a check box takes no text, a colour cell its picker's colours
            }
            if (IsFreeText(object, *cell))
            {
                EXPECT_FALSE(refused) << "a free text was refused";
            }
            else
            {
                EXPECT_TRUE(refused) << "a text of no form was taken";
            }
            break;
        }
    }

    wxFrame* m_Window = nullptr;
    kbPropertyGrid* m_Grid = nullptr;
    std::vector<kbObjectWithProperties*> m_Kept;
};
} // namespace

TEST_F(TypedCellsTest, EveryCellOfEveryKindTakesItsOwnTextAChangeOrRefusesWithAWord)
{
    const std::vector<Maker> makers = EveryKind();
    ASSERT_EQ(makers.size(), 1 + tsNetworkItemFactory::Models().size() + 6);
    std::size_t cells = 0;
    for (const Maker& make : makers)
    {
        std::vector<wxString> names;
        wxString kind;
        WithNew(make,
                [&](kbObjectWithProperties& object)
                {
                    names = EditableCells(object);
                    kind = object.GetClassInfo()->GetClassName();
                });
        SCOPED_TRACE(kind.ToStdString());
        for (const wxString& name : names)
        {
            ++cells;
            for (Step step : {Step::TypedBack, Step::OneFieldChanged, Step::Garbage})
            {
                WithNew(make, [&](kbObjectWithProperties& object) { Check(object, name, step); });
            }
        }
    }
    RecordProperty("cells", static_cast<int>(cells));
    EXPECT_GT(cells, 300u) << "the kinds have far more cells";
}
} // namespace typed_cells_test
