#pragma once
// The MVR scene import: an MVR file is a zip archive with the scene description
// "GeneralSceneDescription.xml" at its root and the GDTF files of the fixture types it uses.
// A run copies the GDTF files into the library, keys the scene's fixture types as
// "<file>.gdtf [Mode]", lets the aliases and the fixture picker match them to library fixtures,
// and makes or updates (by "MVR UID") one fixture of the show per fixture element. The archive
// is unpacked into a private work folder, which goes again on every path. User-interface
// thread only.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <string_view>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "FixtureLibrary/kbGDTF.h"
#include "ImportFile/tsAdjustmentFile.h"

class kbLibFixture;
class kbPool;
class tsImportProgress;
class tsFixture;
class tsUniverse;
class wxXmlDocument;
class wxXmlNode;

/// What one MVR run did.
struct tsMvrReport
{
    bool read = false; ///< the archive was unpacked and held a scene
    int made = 0;      ///< new fixtures
    int updated = 0;   ///< fixtures found by their MVR UID
    int skipped = 0;   ///< fixture elements of an unmatched type
    bool cancelled = false; ///< the user stopped the run (what was made stays)
    /// New fixtures whose scene ID was taken, one text each (tsImportRun::RenumberedText).
    wxArrayString renumbered;
    /// Fixtures taken over whose show ID differs from the scene's, newly so (KeptIdText).
    wxArrayString keptIds;
    wxString message;  ///< why the file could not be read
    /// The adjustment file written at the end (asked for when there was none); empty when none.
    wxString adjustmentPath;
};

/// One "Fixture" element of the scene, as read.
struct tsMvrFixture
{
    wxString uuid;
    wxString name;
    wxString key;
    wxString gdtfFile;      ///< the key's GDTF file (or the element's name)
    wxString mode;          ///< the key's mode
    bool gdtfNamed = false; ///< gdtfFile is a GDTF file the element names
    long id = 0;      ///< the larger of FixtureID, FixtureIDNumeric and UnitNumber
    long address = 0; ///< absolute DMX channel from 1; 0 when none
    bool hasX = false;
    bool hasY = false;
    double x = 0; ///< plan position
    double y = 0;
};

/// What reading an archive gives: plain values, made on any thread.
struct tsMvrScene
{
    bool read = false;      ///< unpacked, with a scene
    bool cancelled = false; ///< stopped before the end
    wxString message;       ///< why it could not be read
    std::vector<tsMvrFixture> fixtures;
    wxArrayString members; ///< the GDTF members unpacked, archive order
    kbGDTFFixtureInfoList infos; ///< one per member
};

class tsImportMVR
{
public:
    static constexpr const char* SceneName = "GeneralSceneDescription.xml";

    /// Reads the aliases of the adjustment file (empty path: none; a file of another kind is
    /// refused with a message and its path forgotten).
    tsImportMVR(const wxString& patchPath, const wxString& adjustmentPath);

    /// The whole run. A file that is no readable MVR says so and saves nothing. The archive
    /// is read on a worker thread while a progress window (tsImportServices::openProgress)
    /// serves the interface; its Cancel stops the run.
    tsMvrReport Import(kbPool& pool);
    /// Told the step done of total; false stops the reading.
    using ReadProgress = std::function<bool(int done, int total)>;
    /// Unpacks the archive into folder and reads its scene and GDTF members. Any thread: it
    /// touches files of its own only.
    /// A show holds at most this many fixtures; a scene of more is no show's plan.
    static constexpr std::size_t MaxSceneFixtures = 100000;
    /// The Fixture elements of a scene's bytes, counted before any parsing (an element in a
    /// comment counts too).
    static std::size_t CountFixtureElements(std::string_view bytes);
    static wxString TooManyFixtures();
    static tsMvrScene ReadArchive(const wxString& archive, const wxString& folder,
                                  const kbGDTFUnzipLimits& limits,
                                  const ReadProgress& progress = {});
    /// Writes the "mvr" adjustment file with one alias per matched key (asking for a path
    /// when there is none); the path written, or empty.
    wxString SaveAdjustmentFile();
    /// What SaveAdjustmentFile writes: one alias per matched key, then the aliases read for
    /// keys this scene does not use.
    tsAdjustment MakeAdjustment() const;

    /// "<GDTF file> [Mode]"; the element's name stands in for a missing GDTF file name.
    static wxString MakeFixtureKey(const wxXmlNode* fixture);
    /// The key's GDTF file name (or the element's name) and mode; true when it
    /// is a GDTF file the element names.
    static bool KeyParts(const wxXmlNode* fixture, wxString& gdtfFile, wxString& mode);
    /// Matches the unmatched keys whose GDTF file this archive holds and whose type the
    /// library holds from that file (manufacturer, name, revision and mode); the number
    /// matched. The keys get the match prefix.
    int MatchImportedGdtf();
    /// The scene's fixture elements in document order, group objects walked in place; none
    /// for a document that is no scene.
    static std::vector<const wxXmlNode*> SceneFixtures(const wxXmlNode* root);
    static tsMvrFixture ReadFixture(const wxXmlNode* fixture);
    /// "u.a" is universe u (from 1), address a (1-512); a plain number is the absolute
    /// channel. 0 for anything else.
    static long ParseAddress(const wxString& text);
    /// The offset triple of the last brace group, read in the C locale; x/10 and -y/10.
    static void ReadMatrix(const wxString& text, tsMvrFixture& into);
    /// The patch text of an absolute channel by the universe type setting's value: universe
    /// (A - 1) / 512 counted from 1 for sACN ("s") and Veldcast ("n"), from 0 for Art-Net ("a",
    /// its number written as the patch field shows Art-Net universes); no letter for another.
    static wxString MakePatchText(long address, int universeType);
    /// The show's universes by UniverseKey (type, number).
    using ShowUniverses = std::unordered_map<std::uint64_t, tsUniverse*>;
    static std::uint64_t UniverseKey(int type, int number);
    /// The first part patched to the show's universe of that address, when it has one.
    static bool PatchToShowUniverse(tsFixture& fixture, long address, int universeType,
                                    const ShowUniverses& universes);
    /// Loads scene bytes; a text cut off after its last element is mended once.
    static bool LoadScene(const std::string& bytes, wxXmlDocument& document);

    const wxArrayString& GetFixtureKeys() const { return m_FixtureKeys; }
    const wxArrayString& GetTargets() const { return m_Targets; }
    const tsImportAliasList& GetAliases() const { return m_Aliases; }
    /// The fixtures of the file read (from the adjustment file) and, after a run, those it made
    /// or updated that were renumbered or have no uuid: the next run with the same adjustment
    /// file updates the same fixtures.
    const tsImportIdMap& GetIdMap() const { return m_IdMap; }
    const kbGDTFFixtureInfoList& GetGdtfInfos() const { return m_GdtfInfos; }
    const wxString& GetAdjustmentPath() const { return m_AdjustmentPath; }

    /// Entry caps of the unpacking (tests lower them).
    kbGDTFUnzipLimits m_Limits;

private:
    void CopyGdtfMembers(const wxString& folder, const wxArrayString& members);
    tsMvrScene ReadOffThread(const wxString& folder, tsImportProgress* progress);
    void CollectFixtureTypes(const std::vector<tsMvrFixture>& fixtures);
    void PickFixtureTypes();
    void CreateFixtures(kbPool& pool, const std::vector<tsMvrFixture>& fixtures,
                        tsMvrReport& report, tsImportProgress* progress);
    kbLibFixture* FindLibraryFixture(const wxString& key) const;
    static tsFixture* FindFixtureByUuid(const std::vector<tsFixture*>& candidates,
                                        const wxString& uuid);

    wxString m_PatchPath;
    wxString m_AdjustmentPath;
    wxArrayString m_FixtureKeys;
    wxArrayString m_Targets;
    tsImportAliasList m_Aliases;
    tsImportIdMap m_IdMap;
    kbGDTFFixtureInfoList m_GdtfInfos;
    /// Per fixture key: what it was built from.
    struct KeySpec
    {
        wxString file;
        wxString mode;
        bool named = false;
    };
    std::vector<KeySpec> m_KeySpecs;
};
