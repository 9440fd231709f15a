#pragma once
// An SVG text checked to be an <svg> document, with its size resolved in pixels at 96 dpi.
// The text stays as it was given; rasterising happens in kbSvgRaster. GUI thread only.
#include <memory>
#include <string>

class kbSvgDocument
{
public:
    /// Parses UTF-8 SVG text; null when it is not XML or has no <svg> root.
    static std::unique_ptr<kbSvgDocument> Parse(std::string text);
    /// Reads and parses a file; null when it cannot be read or parsed.
    static std::unique_ptr<kbSvgDocument> ParseFile(const std::string& path);

    /// Converts an SVG length ("32", "12px", "9pt", "1in", "10mm") to pixels at 96 dpi;
    /// fallback is returned for an empty or unreadable text.
    static float LengthToPixels(const std::string& text, float fallback);

    const std::string& Text() const { return m_Text; }
    float Width() const { return m_Width; }
    float Height() const { return m_Height; }

private:
    kbSvgDocument(std::string text, float width, float height);

    std::string m_Text;
    float m_Width;
    float m_Height;
};
