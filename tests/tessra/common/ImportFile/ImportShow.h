#pragma once
// The show an import runs against in tests: a pool and its universe list, the
// universes' services, the fixture context over the pool, the test library, scripted
// message boxes and save dialog, and pickers that answer from tables and record what they
// were asked.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportRun.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace import_test
{
inline wxArrayString Strings(const std::vector<wxString>& texts)
{
    wxArrayString out;
    for (const wxString& t : texts)
    {
        out.Add(t);
    }
    return out;
}

/// An MVR file whose scene holds one fixture (uuid "u", name "n") of the GDTF file S, which it
/// does not hold: its key is "S.gdtf []". False when it could not be written.
inline bool WriteOneTypeMvr(const std::string& path)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    zip.PutNextEntry("GeneralSceneDescription.xml");
    const std::string scene = "<GeneralSceneDescription><Scene><Layers><Layer><ChildList>"
                              "<Fixture uuid=\"u\" name=\"n\"><GDTFSpec>S</GDTFSpec></Fixture>"
                              "</ChildList></Layer></Layers></Scene></GeneralSceneDescription>";
    zip.Write(scene.data(), scene.size());
    return zip.Close();
}

/// One question a picker was asked.
struct Question
{
    wxString title;
    wxArrayString keys;
    wxArrayString targets;
};

class ImportShowTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        gSettings.LogEnable = false;
        gSettings.DefaultUniverseType = 0;
        gSettings.ArtNetHex = false;
        gSettings.UniverseEnumerateStyle = 0;
        m_Pool = std::make_unique<kbPool>();
        m_Universes = std::make_unique<tsSingleTypeList>(nullptr, "Universe", m_Pool.get());
        m_Pool->AddReference(m_Universes.get());
        tsUniverse::SetShowUniverses(&m_Universes->GetObjects());
        tsUniverseServices services;
        services.pool = m_Pool.get();
        tsUniverse::SetServices(services);
        m_Context = std::make_unique<tsFixtureShowContext>(m_Pool.get());
        tsFixtureContext::Install(m_Context.get());

        tsImportServices& import = tsImportServices::Get();
        import.pickFixtures = [this](wxWindow*, const wxString& title, const wxArrayString& keys,
                                     const wxArrayString& targets)
        { return Answer(m_FixtureAnswers, title, keys, targets); };
        import.pickUniverses = [this](wxWindow*, const wxString& title, const wxArrayString& keys,
                                      const wxArrayString& targets)
        { return Answer(m_UniverseAnswers, title, keys, targets); };
        import.placeNewObject = [this](kbObjectWithProperties* object)
        {
            if (auto* f = dynamic_cast<tsFixture*>(object))
            {
                f->SetPosition(-500.0f + 50.0f * static_cast<float>(m_Placed % 10), -250.0f, false);
                ++m_Placed;
            }
        };
        import.log = [this](const wxString& text) { m_Log.push_back(text); };
        tsImportCSV::SetSavePathAsker(
            [this](wxWindow*)
            {
                ++m_SaveQuestions;
                return wxString(m_SaveAnswer);
            });
    }
    void TearDown() override
    {
        if (m_Pool == nullptr)
        {
            return;
        }
        ClearShow();
        tsImportServices::Get() = {};
        tsImportCSV::SetSavePathAsker(nullptr);
        tsFixtureContext::Install(nullptr);
        m_Context.reset();
        m_Pool->RemoveReference(m_Universes.get());
        m_Universes.reset();
        tsUniverse::SetShowUniverses(nullptr);
        m_Pool->Clear(false, true);
        tsUniverse::SetServices({});
        m_Pool.reset();
        testing_support::PumpEvents(10);
    }

    /// Empties the show as a new show does: the fixtures go before the universes they name.
    void ClearShow()
    {
        for (tsFixture* f : Fixtures())
        {
            m_Pool->Remove(f, true, true, true);
        }
        m_Pool->Clear(true, true);
    }
    /// A universe of the show, added as the user adds one.
    tsUniverse* AddUniverse(const wxString& name, int type, unsigned number)
    {
        auto* u = new tsUniverse;
        u->SetName(name);
        u->SetUniverseType(type);
        u->SetUniverseNumber(number);
        u->ApplyType();
        m_Pool->Add(u, true);
        return u;
    }
    /// Universes of a name two share ("Dup" on sACN 1 and 2) and of a name one off its ID
    /// ("Universe 3" on 4), with the picker's answers for the keys 1, 2 and 3 naming them.
    struct SharedNames
    {
        tsUniverse* one;
        tsUniverse* two;
        tsUniverse* offByOne;
    };
    SharedNames AddSharedNames()
    {
        SharedNames added{AddUniverse("Dup", 0, 1), AddUniverse("Dup", 0, 2),
                          AddUniverse("Universe 3", 0, 4)};
        m_UniverseAnswers["1"] = "Dup";
        m_UniverseAnswers["2"] = "Dup";
        m_UniverseAnswers["3"] = "Universe 3";
        return added;
    }
    std::vector<tsFixture*> Fixtures() const
    {
        std::vector<tsFixture*> out;
        for (kbObjectWithProperties* o : m_Pool->GetObjects())
        {
            if (auto* f = dynamic_cast<tsFixture*>(o))
            {
                out.push_back(f);
            }
        }
        return out;
    }
    std::string Copy(const std::string& dataName)
    {
        const std::string to = m_Dir.File(dataName);
        testing_support::WriteFileText(
            to, testing_support::ReadFileText(testing_support::DataDir("ImportFile") + "/" + dataName));
        return to;
    }

    std::map<wxString, wxString> m_FixtureAnswers; ///< key (without prefix) -> target
    std::map<wxString, wxString> m_UniverseAnswers;
    std::vector<Question> m_Questions;
    std::vector<wxString> m_Log;
    int m_SaveQuestions = 0;
    std::string m_SaveAnswer;
    int m_Placed = 0;
    testing_support::TempDir m_Dir;
    fixture_fakes::TestLibrary m_Library; ///< its sink answers the message boxes
    testing_support::ScriptedMessageSink& m_Sink = m_Library.m_Sink;
    std::unique_ptr<kbPool> m_Pool;
    std::unique_ptr<tsSingleTypeList> m_Universes;
    std::unique_ptr<tsFixtureShowContext> m_Context;

private:
    wxArrayString Answer(const std::map<wxString, wxString>& answers, const wxString& title,
                         const wxArrayString& keys, const wxArrayString& targets)
    {
        m_Questions.push_back({title, keys, targets});
        wxArrayString out = targets;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const auto a = answers.find(tsImportRun::WithoutMatchPrefix(keys[i]));
            if (a != answers.end())
            {
                out[i] = a->second;
            }
        }
        return out;
    }
};
} // namespace import_test
