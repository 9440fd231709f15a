#pragma once
// What a tab panel asks of a page window: its description for layouts and tab transfers, and
// to let go of the document before the main window takes it down. Views that can be tabs
// derive from their window class and from this. User-interface thread only.
class tsTabInfo;
class wxString;

class tsTabPage
{
public:
    virtual ~tsTabPage() = default;
    /// Fills the fields of the page's kind; the panel has set the page kind already.
    virtual void FillTabInfo(tsTabInfo& info) = 0;
    /// Stop reacting to the pool and forget the objects shown (the main window is closing).
    virtual void DetachDocument() {}
    /// Whether "Change filter" applies to the page, and the new fixed filter text.
    virtual bool HasPageFilter() const { return false; }
    virtual void SetPageFilter(const wxString& filter) {}
};
