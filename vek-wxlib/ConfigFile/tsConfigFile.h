#pragma once
// Reader of the text fixture library syntax: each line is a key, "=" and comma-separated
// items (numbers, quoted texts, unquoted words). "#include" lines are followed
// transparently, confined to the folder of the first file, and a cycle ends with an error
// instead of nesting forever. A tab-split mode reads tab-separated columns without a key.
//
// The file is read into memory at construction and decoded once: a Unicode signature
// selects UTF-8/16/32, otherwise valid UTF-8 is taken as UTF-8 and anything else as
// Windows-1252, the code page of older library files. Lines are kept as offsets into the
// decoded text, so reading a line allocates nothing; item texts point into a fixed line
// buffer and are valid until the next ReadLine. One thread at a time (the UI thread).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

/// One syntax or include problem, reported by the file in which it occurs.
struct tsConfigFileError
{
    wxString path;   ///< full path of the reporting file
    int line = 0;    ///< 1-based line number in that file
    int column = 0;  ///< 1-based column of the offending character
    wxString detail; ///< "Too many items in line", "Unable to open include file", ... or empty
    bool fatal = false;
};

struct tsConfigFileOptions
{
    /// Off for text of unknown origin (library text stored in a show): "#include" lines
    /// are then skipped without opening anything.
    bool includes = true;
    /// Includes must resolve inside this folder; empty means the folder of the first file.
    wxString rootFolder;
    /// Receives every error; none means errors are only counted.
    std::function<void(const tsConfigFileError&)> reporter;
    /// Deepest include nesting accepted below the first file.
    int maxDepth = 32;
    /// The most bytes the first file and its includes may hold together (0: no bound); an
    /// include that would go beyond is reported and not read.
    std::uint64_t maxTotalBytes = 0;
};

class tsConfigFile
{
public:
    static constexpr int ModeKeyed = 0;
    static constexpr int ModeTabSplit = 1;

    static constexpr int TypeEmpty = 0;
    static constexpr int TypeNumber = 1;
    static constexpr int TypeText = 3;

    /// How a file's bytes were taken. Text without a signature that is plain ASCII counts as
    /// Windows-1252: it reads the same either way.
    enum class TextEncoding
    {
        Cp1252,
        Utf8,
        Utf8Bom,
        Utf16LE,
        Utf16BE,
        Utf32LE,
        Utf32BE
    };
    /// The bytes of a file decoded as the reader decodes them, and the encoding it took.
    static std::wstring DecodeText(std::string_view bytes, TextEncoding* found);

    static constexpr int MaxItems = 32;
    static constexpr int LineBufferLength = 130;

    /// Reads the file; when it cannot be read the object is not opened.
    tsConfigFile(const wxString& fullPath, int mode = ModeKeyed,
                 const tsConfigFileOptions& options = {});
    ~tsConfigFile();
    /// Reads lines from text already decoded, named path in messages. Include lines are
    /// skipped: the text has no folder of its own.
    static std::unique_ptr<tsConfigFile> FromText(std::wstring text, const wxString& path,
                                                  const tsConfigFileOptions& options = {});
    /// Of a reader made by FromText: reads this text from its start instead, keeping the
    /// room of the last one.
    void RestartWithText(const wchar_t* text, size_t length);
    tsConfigFile(const tsConfigFile&) = delete;
    tsConfigFile& operator=(const tsConfigFile&) = delete;

    bool IsOpened() const { return m_Opened; }
    size_t GetLineCount() const { return m_Lines.size(); }
    /// A line of this file (not of an include), empty beyond the end.
    wxString GetLine(size_t index) const;

    /// Makes the next line current; false at the end or after a fatal syntax error.
    bool ReadLine();

    // These answer for the innermost file being read (an active include).
    int GetCount() const;
    int GetType(int index) const;
    int GetInt(int index) const;
    float GetFloat(int index) const;
    /// Empty for an empty item and for an index at or beyond the count.
    wxString GetString(int index) const;
    /// Position of the key (index -1) or item in a list ended by nullptr; -1 no match,
    /// -2 no key, index out of range, or an item without text.
    int GetStringIndex(const wchar_t* const* list, int index) const;
    /// True when the item has a text (quoted, word or number digits).
    bool HasText(int index) const;
    /// The key of the current line, empty when none.
    wxString GetKey() const;
    /// The current line, not cut to the line buffer.
    const wxString& GetWholeLine() const;
    /// Lines fetched so far from the innermost file: the number of its current line.
    int GetLineNumber() const;
    /// Full path of the innermost file being read.
    wxString GetInnermostPath() const;

    /// The folder joined with the file's name, for this object itself.
    wxString GetFullPath() const;
    const wxString& GetFolder() const { return m_Folder; }

    /// Not opened because the file holds more than the options' maxTotalBytes.
    bool IsTooBig() const { return m_TooBig; }
    /// Errors seen by this file and its includes so far.
    int GetErrorCount() const { return m_ErrorCount; }

private:
    struct Item
    {
        int type = TypeEmpty;
        std::int32_t intValue = 0;
        float floatValue = 0.0f;
        const wchar_t* text = nullptr;
    };

    struct Shared; // state common to a file and all its includes

    tsConfigFile(const wxString& fullPath, int mode, const tsConfigFileOptions& options,
                 std::shared_ptr<Shared> shared, tsConfigFile* parent,
                 const std::string& canonicalPath);
    struct FromTextTag
    {
    };
    tsConfigFile(FromTextTag, std::wstring text, const wxString& path,
                 const tsConfigFileOptions& options);
    void Setup(const wxString& fullPath);
    bool Read();
    void SplitLines();

    const tsConfigFile& Innermost() const;
    bool FetchLine();
    bool TokenizeKeyed(); // false on a fatal error
    void TokenizeTabSplit();
    void HandleInclude();
    void ReportError(int column, const wxString& detail, bool fatal);

    std::unique_ptr<tsConfigFile> m_Include;
    wxString m_FullPath;
    wxString m_Folder;
    int m_LineNumber = 0;
    wchar_t m_LineBuffer[LineBufferLength + 1] = {};
    const wchar_t* m_Key = nullptr;
    bool m_HasLine = false;
    size_t m_LineStart = 0;
    size_t m_LineLength = 0;
    mutable wxString m_WholeLine; // filled when asked for
    mutable bool m_WholeLineReady = false;
    std::wstring m_Text;
    std::vector<std::pair<size_t, size_t>> m_Lines; // offset and length in m_Text
    bool m_Opened = false;
    int m_ItemCount = 0;
    Item m_Items[MaxItems];
    int m_Mode = ModeKeyed;

    tsConfigFileOptions m_Options;
    std::shared_ptr<Shared> m_Shared;
    std::string m_CanonicalPath;
    int m_Depth = 0;
    size_t m_NextLine = 0;
    bool m_Stopped = false;
    int m_ErrorCount = 0;
    bool m_TooBig = false;
    tsConfigFile* m_Parent = nullptr;
};
