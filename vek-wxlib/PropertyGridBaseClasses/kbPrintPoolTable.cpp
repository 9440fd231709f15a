/*
 * Turns a list of objects into one HTML page and hands it to wxHtmlEasyPrinting for preview or
 * print. BuildPoolTableHtml groups the objects by element name and writes a header, the rows and a
 * footer for each group. GetHtmlTableHeader and GetHtmlTableRow prefer the HTML an object supplies
 * itself and otherwise build it from the columns, with texts passed through kbHtmlEscape.
 */
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/html/htmprint.h>

#include "Object/kbProperty.h"
#include "Object/kbSortedPool.h"

wxString kbHtmlEscape(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    // One pass over the input, so the ampersand of an inserted entity is not escaped a second
    // time.
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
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
        }
    }
    return out;
}

wxString GetHtmlTableHeader(kbObjectWithProperties* object, const kbPropertyList* columns)
{
    const wxString own = object->GetHtmlHeader();
    // Without columns the object's own header is returned even when empty. It is taken as HTML and
    // not escaped.
    if (!own.empty() || columns == nullptr)
    {
        return own;
    }
    wxString html = "<b>" + kbHtmlEscape(object->GetElementName()) + "</b>\n";
    html += "<p lign=\"center\">\n";
    html += "<table width=\"100%\">\n";
    html += "<tr>";
    for (const kbProperty* column : *columns)
    {
        html += "<td>" + kbHtmlEscape(column->GetLabel()) + "</td>";
    }
    html += "</tr>\n";
    // The table stays open: the rows follow, and BuildPoolTableHtml ends the group with the
    // object's footer.
    return html;
}

wxString GetHtmlTableRow(kbObjectWithProperties* object, const kbPropertyList* columns)
{
    const wxString own = object->GetHtmlRow();
    if (!own.empty() || columns == nullptr)
    {
        return own;
    }
    wxString html = "<tr>";
    // A column gives just its name here; the value is asked of the object being printed, so one
    // column list serves all rows.
    for (const kbProperty* column : *columns)
    {
        html += "<td>" + kbHtmlEscape(object->GetValueText(column->GetName())) + "</td>";
    }
    html += "</tr>\n";
    return html;
}

namespace
{
// English names whatever the user's locale, as every date the programs write.
wxString PrintedOn(const wxDateTime& now)
{
    return wxString::Format("%s, %2d %s %d at %02d:%02d:%02d",
                            wxDateTime::GetEnglishWeekDayName(now.GetWeekDay()), now.GetDay(),
                            wxDateTime::GetEnglishMonthName(now.GetMonth()), now.GetYear(),
                            now.GetHour(), now.GetMinute(), now.GetSecond());
}
} // namespace

wxString BuildPoolTableHtml(const wxString& subtitle, const wxString& titlePath,
                            const kbObjectWithPropertiesPool& objects, bool useGrouping,
                            const kbPropertyList* columns, const wxDateTime& now)
{
    const wxString path = titlePath.empty() ? wxString("Print Sheet") : titlePath;
    // GetName drops folder and extension: a title path ending in lists/Phones.txt gives the
    // heading Phones.
    const wxString heading = wxFileName(path).GetName();
    wxString html =
        "<html><body>\n<h1>" + kbHtmlEscape(heading) + "</h1\n>" + "<h4>" + kbHtmlEscape(subtitle);
    if (!subtitle.empty())
    {
        html += ", ";
    }
    html += "Printed On " + PrintedOn(now) + "</h4>\n";
    html += "\n<hr/>\n";

    // One entry per element name, with its first printable object as representative. The vector
    // keeps the order of first appearance, which becomes the order of the tables.
    std::vector<std::pair<wxString, kbObjectWithProperties*>> kinds;
    for (kbObjectWithProperties* object : objects)
    {
        if (object == nullptr || !object->IsPrintable())
        {
            continue;
        }
        const wxString kind = object->GetElementName();
        if (std::none_of(kinds.begin(), kinds.end(),
                         [&](const auto& k) { return k.first == kind; }))
        {
            kinds.emplace_back(kind, object);
        }
    }
    for (const auto& [kind, representative] : kinds)
    {
        kbSortedPool pool(kbPool::kUnlimited);
        if (useGrouping)
        {
            // The sort names come from the representative's own column names, not from the columns
            // argument.
            for (const wxString& name : representative->GetColumnNames())
            {
                pool.AddSortProperty(name);
            }
        }
        for (kbObjectWithProperties* object : objects)
        {
            if (object != nullptr && object->GetElementName() == kind)
            {
                // The qualified name calls kbPool's Add directly, past any override in
                // kbSortedPool; Regroup then runs once for the filled pool.
                pool.kbPool::Add(object, true, false);
            }
        }
        pool.Regroup();
        const kbObjectWithPropertiesPool& rows = pool.GetObjects();
        // The calls to front below need at least one row, as header and footer both come from the
        // first.
        if (rows.empty())
        {
            continue;
        }
        html += GetHtmlTableHeader(rows.front(), columns);
        for (kbObjectWithProperties* object : rows)
        {
            html += GetHtmlTableRow(object, columns);
        }
        html += rows.front()->GetHtmlFooter();
    }
    html += "</html></body>\n";
    return html;
}

bool PrintPoolTable(wxWindow* parent, const wxString& subtitle, const wxString& titlePath,
                    const kbObjectWithPropertiesPool& objects, bool preview, bool useGrouping,
                    const kbPropertyList* columns)
{
    if (objects.empty())
    {
        return false;
    }
    const wxString html =
        BuildPoolTableHtml(subtitle, titlePath, objects, useGrouping, columns, wxDateTime::Now());
    auto printer = std::make_unique<wxHtmlEasyPrinting>("Printing", parent);
    // wxHtmlEasyPrinting takes exactly seven sizes, for HTML font sizes 1 to 7.
    const int sizes[7] = {4, 8, 12, 16, 20, 24, 28};
    printer->SetFonts(wxString(), wxString(), sizes);
    if (preview)
    {
        printer->PreviewText(html, wxString());
    }
    else
    {
        printer->PrintText(html, wxString());
    }
    // The results of PreviewText and PrintText are not passed on: true says only that the list was
    // not empty.
    return true;
}
