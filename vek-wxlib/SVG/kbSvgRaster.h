#pragma once
// Turns SVG text or files into toolkit images with alpha. Diagnostics go to standard output
// only; callers get null and cope with it. GUI thread only.
#include <memory>
#include <string>

#include <wx/colour.h>
#include <wx/image.h>

class kbSvgDocument;

/// Parses UTF-8 SVG text (pixels at 96 dpi) and rasterises it at its own size.
std::unique_ptr<wxImage> RasteriseSvgText(const std::string& text);

/// Rasterises a parsed document into an image of the document's size; takes the document.
/// Null document: prints "Could not open SVG image." and returns null.
std::unique_ptr<wxImage> RasteriseSvg(std::unique_ptr<kbSvgDocument> document);

/// Loads an SVG file, fills its top-level shapes (not a "title", not the 36 x 36 background
/// "rect") with the colour and rasterises it; null when the file is missing or unreadable.
std::unique_ptr<wxImage> RecolourSvgToImage(const std::string& path, const wxColour& colour);

/// Rasterises a document at the given scale into a width x height RGBA image anchored at the
/// top-left corner (what does not fit is cut off, the rest stays transparent). Invalid image
/// on failure.
wxImage RasteriseSvgScaled(const kbSvgDocument& document, float scale, int width, int height);

/// Encodes an image (with its alpha, or opaque) as PNG bytes; empty on failure.
std::string EncodePng(const wxImage& image);
