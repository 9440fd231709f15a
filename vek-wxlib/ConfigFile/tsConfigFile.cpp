/*
 * Reads a configuration text line by line and cuts each line into typed items, following include
 * lines into other files. Opening a file loads and decodes it whole, and SplitLines records where
 * each line lies. ReadLine then copies one line at a time into a buffer and tokenizes it in place,
 * either as a key with comma-separated items or as tab-separated fields. While an include is open,
 * the item accessors answer from the innermost file, so callers see one stream of lines. A file
 * and its includes share one path stack, byte total and report count.
 */
#include "ConfigFile/tsConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <climits>
#include <cstdio>
#include <cwchar>
#include <filesystem>

#include <wx/filename.h>
#include <wx/strconv.h>

#include "platform/Cp1252.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

struct tsConfigFile::Shared
{
    std::vector<std::string> open; // canonical paths of the files being read, outermost first
    std::string root;              // canonical folder that includes must stay in
    // Counts errors passed to the reporter, not errors found, and stops at MaxReportedErrors.
    int reported = 0;
    std::uint64_t bytes = 0; // read so far by the file and its includes
};

namespace
{
// A bad file could otherwise raise one box per offending character.
constexpr int MaxReportedErrors = 20;

// Gives GetWholeLine something to return by reference when there is no current line.
const wxString& EmptyLine()
{
    static const wxString empty;
    return empty;
}

// ASCII only, so an accented letter inside a key is a syntax error.
bool IsLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Tests before multiplying, so the sum cannot overflow. 214748364 followed by 7 gives exactly
// INT32_MAX; followed by 8 it saturates, because (INT32_MAX - 8) / 10 is 214748363. The caller
// must pass a digit.
std::int32_t Accumulate(std::int32_t value, wchar_t digit)
{
    const int d = static_cast<int>(digit - L'0');
    if (value > (INT32_MAX - d) / 10)
    {
        return INT32_MAX; // saturate rather than overflow
    }
    return value * 10 + d;
}

fs::path ToPath(const wxString& path)
{
    return fs::path(std::string(path.fn_str()));
}

// Resolves links and dot segments so that a file compares equal however its path was written; the
// recursion and folder checks depend on this. A path that does not exist is resolved as far as
// possible, or else only normalized as text.
std::string Canonical(const fs::path& path)
{
    // realpath is one system call for the usual case of an existing file.
    if (char* real = ::realpath(path.c_str(), nullptr))
    {
        std::string resolved(real);
        std::free(real);
        return resolved;
    }
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
    {
        p = fs::absolute(path, ec).lexically_normal();
    }
    return p.string();
}

// Compares whole path components. With root /lib, /lib/a/b becomes a/b and passes, while
// /library/b becomes ../library/b and fails, though a plain prefix test would accept it. Links are
// not followed here, so both paths must already be canonical.
bool IsInside(const std::string& root, const std::string& target)
{
    const fs::path rel = fs::path(target).lexically_relative(fs::path(root));
    return !rel.empty() && *rel.begin() != "..";
}

/// limit: the most bytes the file may hold (0: any number); a larger file sets tooBig.
bool ReadBytes(const wxString& path, std::string& bytes, std::uint64_t limit, bool& tooBig)
{
    const std::string name(path.fn_str());
    if (name.empty())
    {
        return false;
    }
    // O_NONBLOCK lets the open return for a FIFO without a writer, so that the file type check
    // below is reached.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        return false;
    }
    struct stat st
    {
    };
    // Only regular files: a directory, FIFO or device named by an include must not block.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    // Checked before any memory is set aside. tooBig lets the caller tell this failure from the
    // others.
    if (limit != 0 && static_cast<std::uint64_t>(st.st_size) > limit)
    {
        ::close(fd);
        tooBig = true;
        return false;
    }
    // Only the size seen by fstat is read, so a file that grows meanwhile still keeps to the
    // limit.
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    bool ok = true;
    while (got < bytes.size())
    {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal interrupted the call before any data arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            // Zero means the file ended early, which is accepted with the bytes read so far; a
            // negative result is a read error.
            ok = n == 0;
            break;
        }
        got += static_cast<size_t>(n);
    }
    bytes.resize(got); // a file that shrank while being read
    ::close(fd);
    return ok;
}

// Strict UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool DecodeUtf8(const unsigned char* p, size_t n, std::wstring& out)
{
    // Each sequence uses at least one byte and yields one character, so n places are enough; the
    // surplus is cut off at the end.
    out.resize(n);
    wchar_t* o = out.data();
    size_t j = 0;
    size_t i = 0;
    while (i < n)
    {
        const unsigned c = p[i];
        if (c < 0x80)
        {
            o[j++] = static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        const size_t len = platform::Utf8Sequence(p, n, i, cp);
        if (len == 0)
        {
            return false;
        }
        o[j++] = static_cast<wchar_t>(cp);
        i += len;
    }
    out.resize(j);
    return true;
}

std::wstring Decode(const std::string& bytes)
{
    return tsConfigFile::DecodeText(bytes, nullptr);
}
} // namespace

// Goes by a byte order mark if there is one, otherwise tries strict UTF-8 and falls back to code
// page 1252. found may be null when the caller does not need the encoding.
std::wstring tsConfigFile::DecodeText(std::string_view bytes, TextEncoding* found)
{
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    auto report = [found](TextEncoding e)
    {
        if (found != nullptr)
        {
            *found = e;
        }
    };
    auto viaWx = [&](size_t skip, const wxMBConv& conv, TextEncoding e)
    {
        report(e);
        wxString s(bytes.data() + skip, conv, n - skip);
        return s.ToStdWstring();
    };
    // Must be tested before UTF-16: this mark begins with FF FE, which is the complete UTF-16
    // little-endian mark.
    if (n >= 4 && u[0] == 0xFF && u[1] == 0xFE && u[2] == 0 && u[3] == 0)
    {
        return viaWx(4, wxMBConvUTF32LE(), TextEncoding::Utf32LE);
    }
    if (n >= 4 && u[0] == 0 && u[1] == 0 && u[2] == 0xFE && u[3] == 0xFF)
    {
        return viaWx(4, wxMBConvUTF32BE(), TextEncoding::Utf32BE);
    }
    if (n >= 2 && u[0] == 0xFF && u[1] == 0xFE)
    {
        return viaWx(2, wxMBConvUTF16LE(), TextEncoding::Utf16LE);
    }
    if (n >= 2 && u[0] == 0xFE && u[1] == 0xFF)
    {
        return viaWx(2, wxMBConvUTF16BE(), TextEncoding::Utf16BE);
    }
    size_t skip = 0;
    if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
    {
        skip = 3;
    }
    std::wstring out;
    if (DecodeUtf8(u + skip, n - skip, out))
    {
        // Plain ASCII reads the same either way: it counts as the library's own code page.
        const bool ascii = std::all_of(u + skip, u + n, [](unsigned char c) { return c < 0x80; });
        // The mark is looked at first, so marked ASCII still reports Utf8Bom. Empty input without
        // a mark reports Cp1252, since all_of holds for an empty range.
        report(skip != 0 ? TextEncoding::Utf8Bom
               : ascii   ? TextEncoding::Cp1252
                         : TextEncoding::Utf8);
        return out;
    }
    // Reached when the bytes are not valid UTF-8, for example an E9 followed by a plain letter.
    // The second DecodeUtf8 overwrites whatever the failed attempt left in out.
    report(TextEncoding::Cp1252);
    const std::string utf8 = platform::Cp1252ToUtf8(bytes.substr(skip));
    DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), out);
    return out;
}

tsConfigFile::tsConfigFile(const wxString& fullPath, int mode, const tsConfigFileOptions& options)
    : m_Mode(mode), m_Options(options), m_Shared(std::make_shared<Shared>())
{
    Setup(fullPath);
    // Setup has to run first because it fills m_Folder. The root itself is not needed until
    // ReadLine meets an include.
    const wxString root = !m_Options.rootFolder.empty() ? m_Options.rootFolder
                          : !m_Folder.empty()           ? m_Folder
                                                        : wxString(".");
    m_Shared->root = Canonical(ToPath(root));
    m_Options.rootFolder = wxString(m_Shared->root);
}

// Opens an include. It joins the parent's Shared and takes the path HandleInclude has already
// resolved, so Setup does not resolve it again. ReportError walks m_Parent, so the parent must
// outlive this object; it does, as it owns it through m_Include.
tsConfigFile::tsConfigFile(const wxString& fullPath, int mode, const tsConfigFileOptions& options,
                           std::shared_ptr<Shared> shared, tsConfigFile* parent,
                           const std::string& canonicalPath)
    : m_Mode(mode), m_Options(options), m_Shared(std::move(shared)), m_CanonicalPath(canonicalPath),
      m_Depth(parent->m_Depth + 1), m_Parent(parent)
{
    Setup(fullPath);
}

void tsConfigFile::Setup(const wxString& fullPath)
{
    m_FullPath = fullPath;
    m_Folder = wxFileName(fullPath).GetPath();
    if (m_CanonicalPath.empty())
    {
        m_CanonicalPath = Canonical(ToPath(fullPath));
    }
    // Pushed even if the read below fails, so that the pop in the destructor has its match.
    m_Shared->open.push_back(m_CanonicalPath);
    m_Opened = !fullPath.empty() && Read();
}

// The include goes first so that its path, pushed later, is popped before this file's own. An
// object made from text pushes nothing, hence the test for an empty list.
tsConfigFile::~tsConfigFile()
{
    m_Include.reset();
    if (!m_Shared->open.empty())
    {
        m_Shared->open.pop_back();
    }
}

bool tsConfigFile::Read()
{
    std::string bytes;
    const std::uint64_t cap = m_Options.maxTotalBytes;
    // Zero means "no limit" to ReadBytes, so a used-up budget must be passed as 1 instead. With a
    // cap of 100, 60 bytes read leave a limit of 40, and 100 bytes read give 1.
    const std::uint64_t limit = cap == 0 ? 0 : cap > m_Shared->bytes ? cap - m_Shared->bytes : 1;
    if (!ReadBytes(m_FullPath, bytes, limit, m_TooBig))
    {
        return false;
    }
    // The total is not reduced when an include closes, so a file included twice counts twice.
    m_Shared->bytes += bytes.size();
    m_Text = Decode(bytes);
    SplitLines();
    return true;
}

// Stores offset and length for each line, ended by LF, CR or CR LF. "a\r\nb\n" gives (0, 1) and
// (3, 1); the final break adds no empty line. The pairs index m_Text, so they must be rebuilt
// whenever it is replaced.
void tsConfigFile::SplitLines()
{
    const wchar_t* p = m_Text.data();
    const size_t n = m_Text.size();
    // Only a guess at the number of lines, to save reallocations; the vector grows if there are
    // more.
    m_Lines.reserve(n / 24 + 1);
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (p[i] == L'\n' || p[i] == L'\r')
        {
            m_Lines.emplace_back(start, i - start);
            if (p[i] == L'\r' && i + 1 < n && p[i + 1] == L'\n')
            {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n)
    {
        m_Lines.emplace_back(start, n - start);
    }
}

std::unique_ptr<tsConfigFile> tsConfigFile::FromText(std::wstring text, const wxString& path,
                                                     const tsConfigFileOptions& options)
{
    return std::unique_ptr<tsConfigFile>(
        new tsConfigFile(FromTextTag{}, std::move(text), path, options));
}

// Leaves m_Shared->root and m_Folder unset, so includes have nothing to be resolved against and
// are switched off. Include lines are then skipped without an error.
tsConfigFile::tsConfigFile(FromTextTag, std::wstring text, const wxString& path,
                           const tsConfigFileOptions& options)
    : m_FullPath(path), m_Text(std::move(text)), m_Opened(true), m_Options(options),
      m_Shared(std::make_shared<Shared>())
{
    m_Options.includes = false;
    SplitLines();
}

// Reuses the object for another text. All reading state has to go back to the start: with
// m_Stopped left set, ReadLine would keep returning false, and an old m_NextLine would skip lines
// of the new text.
void tsConfigFile::RestartWithText(const wchar_t* text, size_t length)
{
    m_Include.reset();
    m_Text.assign(text, length);
    m_Lines.clear();
    SplitLines();
    m_Opened = true;
    m_LineNumber = 0;
    m_NextLine = 0;
    m_Key = nullptr;
    m_HasLine = false;
    m_ItemCount = 0;
    m_WholeLineReady = false;
    m_Stopped = false;
    m_ErrorCount = 0;
}

// The index counts from zero over this file's own lines, regardless of how far ReadLine has got.
// Tokenizing changes only m_LineBuffer, so the text is as decoded.
wxString tsConfigFile::GetLine(size_t index) const
{
    if (index >= m_Lines.size())
    {
        return wxString();
    }
    return wxString(m_Text.data() + m_Lines[index].first, m_Lines[index].second);
}

// Follows the open includes down to the file that supplied the current line; with none open, that
// is this object.
const tsConfigFile& tsConfigFile::Innermost() const
{
    const tsConfigFile* f = this;
    while (f->m_Include)
    {
        f = f->m_Include.get();
    }
    return *f;
}

// In keyed mode, lines without a key and include lines are consumed here and not returned. In tab
// mode each line is returned, a blank one with no items. After the end or a fatal error it keeps
// returning false.
bool tsConfigFile::ReadLine()
{
    if (m_Stopped)
    {
        return false;
    }
    for (;;)
    {
        if (m_Include)
        {
            if (m_Include->ReadLine())
            {
                return true;
            }
            // The include is at its end or has stopped on a fatal error; either way this file goes
            // on after its include line.
            m_Include.reset();
        }
        if (!FetchLine())
        {
            m_Stopped = true;
            return false;
        }
        if (m_Mode == ModeTabSplit)
        {
            TokenizeTabSplit();
            return true;
        }
        if (!TokenizeKeyed())
        {
            m_Stopped = true;
            return false;
        }
        if (m_Key == nullptr)
        {
            continue;
        }
        if (std::wcscmp(m_Key, L"#include") == 0)
        {
            // If the include was opened, the next pass of the loop reads its first line; if it was
            // refused, this file's next line follows.
            HandleInclude();
            continue;
        }
        return true;
    }
}

bool tsConfigFile::FetchLine()
{
    // Records past the count are never read, so only the count is reset here.
    m_Key = nullptr;
    m_ItemCount = 0;
    m_WholeLineReady = false;
    if (m_NextLine >= m_Lines.size())
    {
        m_HasLine = false;
        return false;
    }
    m_HasLine = true;
    m_LineStart = m_Lines[m_NextLine].first;
    m_LineLength = m_Lines[m_NextLine].second;
    ++m_NextLine;
    ++m_LineNumber;
    // Longer lines are tokenized only up to LineBufferLength, while GetWholeLine still returns
    // them in full. A copy is needed because the tokenizers write terminators into it; m_Key and
    // the item texts point into this buffer and last only until the next fetch.
    const size_t len = std::min<size_t>(m_LineLength, LineBufferLength);
    std::wmemcpy(m_LineBuffer, m_Text.data() + m_LineStart, len);
    m_LineBuffer[len] = 0;
    return true;
}

// Runs a state machine that ends a token by writing a zero over its delimiter. Size = 12, "a b",,x
// gives the key Size and the items 12, a b, an empty one and x. A key with nothing after it is
// accepted with no items. False means a fatal error.
bool tsConfigFile::TokenizeKeyed()
{
    enum class State
    {
        LineStart,
        Key,
        AfterKey,
        ItemExpected,
        AfterItem,
        Number,
        Fraction,
        Word,
        Quoted,
        Comment
    };
    wchar_t* buf = m_LineBuffer;
    State state = State::LineStart;
    Item* item = nullptr;
    float factor = 0.0f;
    size_t i = 0;
    // Relies on the MaxItems test in ItemExpected having passed. Assigning Item() clears what an
    // earlier line left in the record.
    auto newItem = [&](int type, const wchar_t* text)
    {
        item = &m_Items[m_ItemCount++];
        *item = Item();
        item->type = type;
        item->text = text;
    };
    for (; buf[i] != 0 && state != State::Comment; ++i)
    {
        const wchar_t c = buf[i];
        const int column = static_cast<int>(i) + 1;
        switch (state)
        {
        case State::LineStart:
            // Other characters before the key are skipped. IsLetter rejects #, so it can only be
            // the first character of a key.
            if (IsLetter(c) || c == L'#')
            {
                m_Key = buf + i;
                state = State::Key;
            }
            else if (c == L'/')
            {
                state = State::Comment;
            }
            break;
        case State::Key:
            if (c == L' ')
            {
                buf[i] = 0;
                state = State::AfterKey;
            }
            else if (c == L'=')
            {
                buf[i] = 0;
                state = State::ItemExpected;
            }
            else if (!IsLetter(c))
            {
                ReportError(column, wxString(), true);
                return false;
            }
            break;
        case State::AfterKey:
            if (c == L'=')
            {
                state = State::ItemExpected;
            }
            else if (c != L' ')
            {
                ReportError(column, wxString(), true);
                return false;
            }
            break;
        case State::ItemExpected:
            // Tested before the character is looked at, so that newItem cannot write past the end
            // of m_Items.
            if (m_ItemCount == MaxItems)
            {
                ReportError(column, "Too many items in line", true);
                return false;
            }
            // Only a digit starts a number, so -5 becomes a text item.
            if (IsDigit(c))
            {
                newItem(TypeNumber, buf + i);
                item->intValue = static_cast<std::int32_t>(c - L'0');
                item->floatValue = static_cast<float>(item->intValue);
                state = State::Number;
            }
            else if (c == L'/')
            {
                state = State::Comment;
            }
            else if (c == L'"')
            {
                newItem(TypeText, buf + i + 1);
                state = State::Quoted;
            }
            else if (c == L',')
            {
                // The state stays ItemExpected, so 1,,3 gives three items. A comma at the very end
                // adds none: "1," gives one.
                newItem(TypeEmpty, nullptr);
            }
            else if (c != L' ')
            {
                newItem(TypeText, buf + i);
                state = State::Word;
            }
            break;
        case State::AfterItem:
            if (c == L',')
            {
                state = State::ItemExpected;
            }
            else if (c != L' ')
            {
                ReportError(column, wxString(), true);
                return false;
            }
            break;
        case State::Number:
        case State::Fraction:
            if (c == L' ')
            {
                buf[i] = 0;
                state = State::AfterItem;
            }
            else if (c == L',')
            {
                buf[i] = 0;
                state = State::ItemExpected;
            }
            else if (IsDigit(c) && state == State::Number)
            {
                item->intValue = Accumulate(item->intValue, c);
                item->floatValue = static_cast<float>(item->intValue);
            }
            else if (IsDigit(c))
            {
                // For 2.75 the float goes from 2 to 2.7 to 2.75 as factor goes from 0.1 to 0.01,
                // while intValue stays 2.
                item->floatValue += static_cast<float>(c - L'0') * factor;
                factor /= 10.0f;
            }
            else if (c == L'.' && state == State::Number)
            {
                factor = 0.1f;
                state = State::Fraction;
            }
            else
            {
                // Not fatal: the character is dropped and the number continues, so 12x3 is
                // reported and read as 123.
                ReportError(column, wxString(), false);
            }
            break;
        case State::Word:
            if (c == L',')
            {
                // Drops the blanks before the comma, but never past the token's start. The zero
                // written at i does not end the loop, which tests the character after it.
                size_t j = i;
                while (j > 0 && buf + j > item->text && buf[j - 1] == L' ')
                {
                    --j;
                }
                buf[j] = 0;
                buf[i] = 0;
                state = State::ItemExpected;
            }
            break;
        case State::Quoted:
            if (c == L'"')
            {
                buf[i] = 0;
                state = State::AfterItem;
            }
            break;
        case State::Comment:
            break;
        }
    }
    // Word and Quoted leave the loop only at the end of the line, so i is at the terminator here.
    // A missing closing quote is therefore accepted.
    if (state == State::Word || state == State::Quoted)
    {
        // The token ran to the end of the line: its trailing blanks go.
        while (i > 0 && buf + i > item->text && buf[i - 1] == L' ')
        {
            --i;
        }
        buf[i] = 0;
    }
    return true;
}

// Starts an item at a letter or digit and runs it to the next tab, skipping other characters
// before it. Empty fields leave no item, so A, tab, tab, B gives items 0 and 1. A field 10k is a
// number with the value 10 and the text 10k. Fields beyond MaxItems are ignored without an error.
void tsConfigFile::TokenizeTabSplit()
{
    wchar_t* buf = m_LineBuffer;
    size_t i = 0;
    while (buf[i] != 0 && m_ItemCount < MaxItems)
    {
        const wchar_t c = buf[i];
        if (!IsLetter(c) && !IsDigit(c))
        {
            ++i;
            continue;
        }
        Item& item = m_Items[m_ItemCount++];
        item = Item();
        item.text = buf + i;
        if (IsLetter(c))
        {
            item.type = TypeText;
        }
        else
        {
            item.type = TypeNumber;
            size_t k = i;
            while (IsDigit(buf[k]))
            {
                item.intValue = Accumulate(item.intValue, buf[k]);
                ++k;
            }
        }
        size_t t = i;
        while (buf[t] != 0 && buf[t] != L'\t')
        {
            ++t;
        }
        if (buf[t] == 0)
        {
            break;
        }
        buf[t] = 0;
        i = t + 1;
    }
}

void tsConfigFile::HandleInclude()
{
    if (!m_Options.includes || m_ItemCount < 1 || m_Items[0].type != TypeText)
    {
        return;
    }
    wxString text(m_Items[0].text);
    text.Replace("\\", "/");
    // Includes are relative to the including file's folder, not to the root. The text is appended
    // to that folder, so a leading slash does not make it an absolute path.
    const wxString folder = m_Folder.empty() ? wxString(".") : m_Folder;
    const wxString path = folder + "//" + text;
    const std::string canonical = Canonical(ToPath(path));
    if (!IsInside(m_Shared->root, canonical))
    {
        ReportError(1, "Include file outside the library folder", false);
        return;
    }
    // Lists only files still being read, so including a file twice in succession is allowed, but a
    // cycle is not.
    for (const std::string& open : m_Shared->open)
    {
        if (open == canonical)
        {
            ReportError(1, "Recursive include file", false);
            return;
        }
    }
    if (m_Depth + 1 > m_Options.maxDepth)
    {
        ReportError(1, "Include files nested too deeply", false);
        return;
    }
    // The constructor loads the file at once. If that fails, destroying the object on return takes
    // its path off the stack again.
    auto include = std::unique_ptr<tsConfigFile>(
        new tsConfigFile(path, ModeKeyed, m_Options, m_Shared, this, canonical));
    if (!include->IsOpened())
    {
        ReportError(1,
                    include->m_TooBig
                        ? wxString::Format("Include file not read: the library would be larger "
                                           "than %llu MB",
                                           static_cast<unsigned long long>(m_Options.maxTotalBytes /
                                                                           (1024 * 1024)))
                        : wxString("Unable to open include file"),
                    false);
        return;
    }
    m_Include = std::move(include);
}

void tsConfigFile::ReportError(int column, const wxString& detail, bool fatal)
{
    // Each including file counts the error too, so the outermost count covers the whole tree,
    // including errors that are not reported.
    for (tsConfigFile* f = this; f != nullptr; f = f->m_Parent)
    {
        ++f->m_ErrorCount;
    }
    if (!m_Options.reporter || m_Shared->reported >= MaxReportedErrors)
    {
        return;
    }
    ++m_Shared->reported;
    tsConfigFileError error;
    error.path = GetFullPath();
    error.line = m_LineNumber;
    error.column = column;
    error.detail = detail;
    error.fatal = fatal;
    m_Options.reporter(error);
}

int tsConfigFile::GetCount() const
{
    return Innermost().m_ItemCount;
}

int tsConfigFile::GetType(int index) const
{
    const tsConfigFile& f = Innermost();
    // An index outside the line gives the same answer as an item left empty between commas.
    return index >= 0 && index < f.m_ItemCount ? f.m_Items[index].type : TypeEmpty;
}

int tsConfigFile::GetInt(int index) const
{
    const tsConfigFile& f = Innermost();
    // In keyed mode a number with a fraction gives its whole part here: 2.75 gives 2.
    return index >= 0 && index < f.m_ItemCount ? f.m_Items[index].intValue : 0;
}

float tsConfigFile::GetFloat(int index) const
{
    const tsConfigFile& f = Innermost();
    return index >= 0 && index < f.m_ItemCount ? f.m_Items[index].floatValue : 0.0f;
}

wxString tsConfigFile::GetString(int index) const
{
    const tsConfigFile& f = Innermost();
    if (index < 0 || index >= f.m_ItemCount || f.m_Items[index].text == nullptr)
    {
        return wxString();
    }
    return wxString(f.m_Items[index].text);
}

// Tells a quoted empty string, which has text, from an empty or absent item; GetString returns an
// empty string for all of these.
bool tsConfigFile::HasText(int index) const
{
    const tsConfigFile& f = Innermost();
    return index >= 0 && index < f.m_ItemCount && f.m_Items[index].text != nullptr;
}

// Looks up an item, or the key for index -1, in a list that must end with a null pointer. Returns
// the position of the first match, -1 if the text is not listed and -2 if there is no text to look
// up. Case matters.
int tsConfigFile::GetStringIndex(const wchar_t* const* list, int index) const
{
    wxASSERT_MSG(list != 0, "list != 0");
    if (list == nullptr)
    {
        return -2;
    }
    const tsConfigFile& f = Innermost();
    const wchar_t* text = nullptr;
    if (index == -1)
    {
        text = f.m_Key;
    }
    else if (index >= 0 && index < f.m_ItemCount)
    {
        text = f.m_Items[index].text;
    }
    if (text == nullptr)
    {
        return -2;
    }
    for (int k = 0; list[k] != nullptr; ++k)
    {
        const wchar_t* a = list[k];
        const wchar_t* b = text;
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }
        // The loop stops at the first difference or at the end of the list entry, so equality here
        // means both strings ended together; Pin does not match PinName.
        if (*a == *b)
        {
            return k;
        }
    }
    return -1;
}

wxString tsConfigFile::GetKey() const
{
    const tsConfigFile& f = Innermost();
    return f.m_Key != nullptr ? wxString(f.m_Key) : wxString();
}

// Builds the string on first request and keeps it in the innermost file. The reference is good
// only until the next ReadLine, which may refill that string or destroy the include holding it.
const wxString& tsConfigFile::GetWholeLine() const
{
    const tsConfigFile& f = Innermost();
    if (!f.m_HasLine)
    {
        return EmptyLine();
    }
    if (!f.m_WholeLineReady)
    {
        f.m_WholeLine.assign(f.m_Text.data() + f.m_LineStart, f.m_LineLength);
        f.m_WholeLineReady = true;
    }
    return f.m_WholeLine;
}

// Numbering starts afresh in each include, so the number has meaning only together with
// GetInnermostPath.
int tsConfigFile::GetLineNumber() const
{
    return Innermost().m_LineNumber;
}

wxString tsConfigFile::GetInnermostPath() const
{
    return Innermost().GetFullPath();
}

wxString tsConfigFile::GetFullPath() const
{
    wxFileName name(m_FullPath);
    return wxFileName(m_Folder, name.GetFullName()).GetFullPath();
}
