/*
 * Turns SVG text into a document that keeps the text together with its size in pixels. ParseFile
 * reads the bytes and hands them to Parse, which requires loadable XML with an svg root and takes
 * the size from width and height, falling back on the viewBox. Both answer null on failure.
 */
#include "SVG/kbSvgDocument.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace
{
constexpr float DotsPerInch = 96.0f;

std::vector<float> ParseNumbers(const std::string& text)
{
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p != '\0')
    {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p)
        {
            // Steps over a character that starts no number, such as the commas in "0,0,24,24", so
            // every round moves forward and the loop ends.
            ++p;
            continue;
        }
        out.push_back(v);
        p = end;
    }
    return out;
}
} // namespace

kbSvgDocument::kbSvgDocument(std::string text, float width, float height)
    : m_Text(std::move(text)), m_Width(width), m_Height(height)
{
}

float kbSvgDocument::LengthToPixels(const std::string& text, float fallback)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin)
    {
        return fallback;
    }
    const std::string unit(end);
    if (unit.empty() || unit == "px")
    {
        return value;
    }
    if (unit == "pt")
    {
        // 72 points make an inch, so "72pt" gives 96 pixels.
        return value / 72.0f * DotsPerInch;
    }
    if (unit == "pc")
    {
        return value / 6.0f * DotsPerInch;
    }
    if (unit == "mm")
    {
        return value / 25.4f * DotsPerInch;
    }
    if (unit == "cm")
    {
        return value / 2.54f * DotsPerInch;
    }
    if (unit == "in")
    {
        return value * DotsPerInch;
    }
    return fallback; // percentages and unknown units: no absolute size
}

std::unique_ptr<kbSvgDocument> kbSvgDocument::Parse(std::string text)
{
    if (text.empty())
    {
        return nullptr;
    }
    wxXmlDocument xml;
    {
        wxLogNull quiet; // a malformed picture is reported by the caller, not by a log box
        wxMemoryInputStream in(text.data(), text.size());
        if (!xml.Load(in, "UTF-8") || xml.GetRoot() == nullptr)
        {
            return nullptr;
        }
    }
    const wxXmlNode* root = xml.GetRoot();
    if (root->GetName() != "svg")
    {
        return nullptr;
    }
    float vbWidth = 0.0f;
    float vbHeight = 0.0f;
    const std::vector<float> box = ParseNumbers(root->GetAttribute("viewBox").ToStdString());
    // Any other count of numbers leaves both fallbacks at 0. With "0 0 24 24" and no width or
    // height attribute the size becomes 24 by 24.
    if (box.size() == 4)
    {
        vbWidth = box[2];
        vbHeight = box[3];
    }
    const float width = LengthToPixels(root->GetAttribute("width").ToStdString(), vbWidth);
    const float height = LengthToPixels(root->GetAttribute("height").ToStdString(), vbHeight);
    // The text may be moved only now, because the stream above read directly from its buffer.
    return std::unique_ptr<kbSvgDocument>(new kbSvgDocument(std::move(text), width, height));
}

std::unique_ptr<kbSvgDocument> kbSvgDocument::ParseFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file gives an empty string, which Parse answers with null.
    return Parse(bytes.str());
}
