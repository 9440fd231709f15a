#pragma once
// Reads GDTF fixture files (a zip archive with "description.xml" at its root) into library
// fixtures, one per DMX mode, and gives the summary that the MVR patch import needs.
//
// Archives come from anywhere, so they are unpacked into a private work folder that is
// removed again on every path: names that are absolute, hold "..", or are links refuse the
// whole archive, and entry sizes are capped while they inflate. Channels beyond the 512 of a
// universe are dropped. Static operations only; user-interface thread.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "FixtureLibrary/kbLibFixture.h"

class wxXmlNode;
class wxXmlDocument;

struct kbGDTFGeometryInfo
{
    wxString name;
    std::vector<int> offsets; ///< one per instance of the referenced geometry
    std::vector<int> breaks;  ///< read, not used
};
using kbGDTFGeometryInfoList = std::vector<kbGDTFGeometryInfo>;

struct kbGDTFFixtureInfo
{
    wxString manufacturer;
    wxString name;
    wxString fileName; ///< name and extension of the GDTF file
    wxArrayString modeNames;
    std::vector<int> channelCounts; ///< per mode, in the order of modeNames
};
using kbGDTFFixtureInfoList = std::vector<kbGDTFFixtureInfo>;

struct kbGDTFUnzipLimits
{
    std::uint64_t maxEntryBytes = 64ull * 1024 * 1024;
    std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
    int maxEntries = 20000;
    /// Unpacked bytes in all may be this many times the archive's own size (models and
    /// pictures hardly compress, descriptions about tenfold), but never below the floor.
    std::uint64_t maxRatio = 50;
    std::uint64_t ratioFloorBytes = 8ull * 1024 * 1024;
};

/// A private temporary folder (0700), removed with its content when this goes.
class kbGDTFWorkFolder
{
public:
    kbGDTFWorkFolder();
    ~kbGDTFWorkFolder();
    kbGDTFWorkFolder(const kbGDTFWorkFolder&) = delete;
    kbGDTFWorkFolder& operator=(const kbGDTFWorkFolder&) = delete;

    /// Empty when no folder could be made.
    const wxString& GetPath() const { return m_Path; }

private:
    wxString m_Path;
};

class kbGDTF
{
public:
    /// The highest DMX channel a fixture may use.
    static constexpr int MaxChannels = 512;

    /// Unpacks every entry below the destination, keeping the archive's folders. False, with
    /// the reason in message, when the archive is missing, cannot be opened, holds a refused
    /// entry or inflates past a limit; a refused archive unpacks nothing.
    static bool UnZipFile(const wxString& archive, const wxString& destination,
                          wxString* message = nullptr, const kbGDTFUnzipLimits& limits = {});
    /// Unpacks a ".gdtf" file into the work folder; the path of its description, or empty
    /// when there is none. A path that does not end in ".gdtf" is returned unchanged.
    static wxString ExtractDescription(const wxString& path, const wxString& workFolder,
                                       wxString* message = nullptr);
    /// Loads a description's bytes as UTF-8 XML; false for one that is no XML, has no root
    /// or nests its elements deeper than any real description.
    static bool LoadDescription(const std::string& bytes, wxXmlDocument& document);
    /// Appends one library fixture per DMX mode of the description.
    /// Descriptions of more DMX modes are refused before any mode is read.
    static constexpr std::size_t MaxModes = 16384;
    /// modeCount, when given, receives the number of DMX modes; over MaxModes none is read.
    static void ParseDescription(const wxString& descriptionPath, kbFixtureList& list,
                                 const wxString& revision, std::size_t* modeCount = nullptr);
    static void ParseDocument(const wxXmlDocument& document, kbFixtureList& list,
                              const wxString& revision, std::size_t* modeCount = nullptr);
    /// The manufacturer, name, modes and channel counts of a GDTF file; nothing happens for
    /// a missing file or info. Leaves nothing behind on disk.
    static void ReadFixtureInfo(const wxString& path, kbGDTFFixtureInfo* info);

    /// The revision named by a file name "maker@fixture@revision.gdtf" ("%40" is an "@").
    static wxString RevisionFromPath(const wxString& path);

    static void ParseGeometries(kbGDTFGeometryInfoList& list, const wxXmlNode* element);
    static void ParseGeometryReferences(kbGDTFGeometryInfoList& list, const wxXmlNode* node);
    static void ParseChannelFunctions(kbLibParameter& parameter, const wxXmlNode* logicalChannel);
    static void ParseMacros(kbLibFixture& fixture, const wxXmlNode* mode);
    static void DetectParameterKind(kbLibParameter& parameter);
    /// Places the parameter at the position of its index, filling a gap with parameters
    /// without names; one with a negative index or past MaxChannels is dropped.
    static void AddParameter(kbLibFixture& fixture, std::shared_ptr<kbLibParameter> parameter);

    /// A GDTF DMX value "v/n" as one byte: the coarse byte, or with fine the low byte; -1
    /// for an empty text or "None". A plain number is one byte.
    static int ReadDmxValue(const wxString& text, bool fine);
    static wxString AttributeDisplayName(const wxString& attribute);
    static wxString SplitWords(const wxString& text);
    /// The manufacturer ("[GDTF] " and the maker), fixture name (with the revision) and mode
    /// that ParseDocument gives the library fixture of a mode of a description.
    static void LibraryNames(const wxString& manufacturer, const wxString& name,
                             const wxString& revision, const wxString& mode,
                             wxString& libraryManufacturer, wxString& libraryName,
                             wxString& libraryMode);
    /// "_" becomes a blank; quotes, line breaks and control characters go.
    static wxString CleanName(const wxString& text);
    static std::vector<int> ParseOffsets(const wxXmlNode* channel);
    static const kbGDTFGeometryInfo* FindGeometryInfo(const kbGDTFGeometryInfoList& list,
                                                      const wxString& name);
    static void CloseLastRange(kbLibParameter& parameter, int value);

private:
    static void WalkGeometries(kbGDTFGeometryInfoList& list, const wxXmlNode* element,
                               std::unordered_set<const wxXmlNode*>& visited, int depth);
};

/// The first child of the element with that name, or none.
const wxXmlNode* FindXmlChild(const wxXmlNode* element, const wxString& name);
const wxXmlNode* FindXmlChild(const wxXmlNode* element, const char* name);
