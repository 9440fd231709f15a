/*
 * Turns the library tree into one HTML string. Build walks the manufacturers and their fixtures
 * and passes each label through Escape before joining it to the markup; it writes no file.
 */
#include "Editor/tsLibraryHtmlPage.h"

#include "Editor/tsFixtureLibraryTree.h"

std::string tsLibraryHtmlPage::Escape(const wxString& text)
{
    std::string out;
    // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so none is mistaken for one
    // of these ASCII characters.
    for (const char c : text.utf8_string())
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string tsLibraryHtmlPage::Build(const tsFixtureLibraryTree& tree)
{
    std::string page = "<!DOCTYPE html>\n<html>\n<body>\n";
    const wxTreeItemId root = tree.GetRootItem();
    if (root.IsOk())
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId m = tree.GetFirstChild(root, cookie); m.IsOk();
             m = tree.GetNextChild(root, cookie))
        {
            page += "<h4>" + Escape(tree.GetItemText(m)) + "</h4>\n<p>";
            // Each level needs its own cookie, or the inner walk would overwrite the outer one's
            // position.
            wxTreeItemIdValue inner;
            for (wxTreeItemId f = tree.GetFirstChild(m, inner); f.IsOk();
                 f = tree.GetNextChild(m, inner))
            {
                page += Escape(tree.GetItemText(f)) + "<br>";
            }
            page += "</p>\n";
        }
    }
    page += "</body></html>";
    return page;
}
