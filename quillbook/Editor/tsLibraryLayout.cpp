/*
 * Holds a library file's text together with an index of where its lines start. Read fills both
 * from disk, FromLines from lines already split, and Line cuts a line out by two neighbouring
 * index entries. The index therefore needs one entry more than there are lines, and the text must
 * not change once it is made.
 */
#include "Editor/tsLibraryLayout.h"

#include "Editor/tsAtomicFileSet.h"

namespace
{
std::vector<size_t> LineStarts(const std::wstring& text)
{
    // Split as the reader splits: at a line feed, a carriage return, or the pair.
    std::vector<size_t> starts;
    const size_t n = text.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (text[i] == L'\n' || text[i] == L'\r')
        {
            starts.push_back(start);
            if (text[i] == L'\r' && i + 1 < n && text[i + 1] == L'\n')
            {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n)
    {
        starts.push_back(start);
    }
    // The closing entry ends the last line: "a\r\nb" gives 0, 3, 4, which is two lines, and an
    // empty text gives 0 alone, no line.
    starts.push_back(n);
    return starts;
}
} // namespace

std::wstring_view tsLibrarySource::Line(size_t index) const
{
    if (index >= LineCount())
    {
        return {};
    }
    // The view points into text, so it is valid only while this source lives and its text is
    // unchanged.
    return std::wstring_view(text).substr(lineStarts[index],
                                          lineStarts[index + 1] - lineStarts[index]);
}

std::shared_ptr<tsLibrarySource> tsLibrarySource::Read(const wxString& path)
{
    std::string bytes;
    if (!tsAtomicFileSet::ReadTarget(path, bytes))
    {
        return nullptr;
    }
    auto source = std::make_shared<tsLibrarySource>();
    source->path = path;
    source->text = tsConfigFile::DecodeText(bytes, &source->encoding);
    source->lineStarts = LineStarts(source->text);
    // A text without a line break keeps the default line end of the struct, a carriage return and
    // line feed.
    const size_t end = source->text.find_first_of(L"\r\n");
    if (end != std::wstring::npos)
    {
        source->lineEnd = source->text[end] == L'\n' ? L"\n"
                          : end + 1 < source->text.size() && source->text[end + 1] == L'\n'
                              ? L"\r\n"
                              : L"\r";
    }
    return source;
}

std::shared_ptr<tsLibrarySource> tsLibrarySource::FromLines(const wxString& path,
                                                            tsConfigFile::TextEncoding encoding,
                                                            const std::wstring& lineEnd,
                                                            const std::vector<std::wstring>& lines)
{
    auto source = std::make_shared<tsLibrarySource>();
    source->path = path;
    source->encoding = encoding;
    source->lineEnd = lineEnd;
    for (const std::wstring& line : lines)
    {
        source->lineStarts.push_back(source->text.size());
        source->text += line;
    }
    source->lineStarts.push_back(source->text.size());
    return source;
}
