#pragma once
// Printed and previewed reports of objects: a title, a date line, then one HTML table per
// object kind, each kind ordered by a temporary sorted pool. Kinds shape their tables through
// GetHtmlHeader/GetHtmlRow/GetHtmlFooter; the defaults come from a column list. Every value the
// defaults put into the text is escaped: names arrive from the network. UI thread only.
#include <wx/datetime.h>
#include <wx/string.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbObjectWithPropertiesPool.h"

class wxWindow;

/// &, <, >, " and ' as HTML entities; for kinds that build their own rows too.
wxString kbHtmlEscape(const wxString& text);

/// The object's own header, or (when that is empty and columns is given) the default one.
wxString GetHtmlTableHeader(kbObjectWithProperties* object, const kbPropertyList* columns);
/// The object's own row, or (when that is empty and columns is given) the default one.
wxString GetHtmlTableRow(kbObjectWithProperties* object, const kbPropertyList* columns);

/// The whole report text as PrintPoolTable hands it to the printer; now is the printed-on time.
wxString BuildPoolTableHtml(const wxString& subtitle, const wxString& titlePath,
                            const kbObjectWithPropertiesPool& objects, bool useGrouping,
                            const kbPropertyList* columns, const wxDateTime& now);

/// Prints (or previews) the objects; false when the list is empty and nothing was printed.
/// An empty title path prints the heading "Print Sheet"; columns may be null.
bool PrintPoolTable(wxWindow* parent, const wxString& subtitle, const wxString& titlePath,
                    const kbObjectWithPropertiesPool& objects, bool preview, bool useGrouping,
                    const kbPropertyList* columns);
