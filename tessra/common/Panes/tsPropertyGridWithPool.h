#pragma once
// The application's one property grid: the grid of the selected objects, bound to the global
// pool. Objects reach it through their own selection (they are created with it as owner
// grid); between a pool's begin-update (6006) and end-update (6007) it ignores them and
// rebuilds once from the pool's selection at the end. Installs the class library's renderer
// for the whole program and draws white chevrons as expanders. The pool is not owned and
// must outlive the grid. User-interface thread only.
#include <array>

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "PropertyGridBaseClasses/kbPropertyGrid.h"

class kbPool;
class kbRendererNative;
class wxRendererNative;
class wxCommandEvent;

class tsPropertyGridWithPool : public kbPropertyGrid
{
public:
    tsPropertyGridWithPool(wxWindow* parent, kbPool* pool);
    ~tsPropertyGridWithPool() override;

    void AddObject(kbObjectWithProperties* object) override;
    /// False, and nothing changes, while the pool is in a bulk update.
    bool RemoveObject(kbObjectWithProperties* object, bool unregister) override;

    void BeginPoolUpdate();
    /// Shows exactly the pool's selection, in pool order.
    void EndPoolUpdate();
    bool IsUpdateFrozen() const { return m_UpdateFrozen; }
    kbPool* GetPool() const { return m_Pool; }

    /// The chevron's two lines as three points: x0, y0 its corner, d a third of the icon width.
    static std::array<wxPoint, 3> ChevronPoints(int x0, int y0, int d, bool expanded);

protected:
    void DrawExpanderButton(wxDC& dc, const wxRect& rect, wxPGProperty* property) const override;

private:
    void OnPoolChanged(wxCommandEvent& event);

    kbPool* m_Pool = nullptr;
    bool m_UpdateFrozen = false;
    kbRendererNative* m_Renderer = nullptr;
    wxRendererNative* m_PreviousRenderer = nullptr;
    wxColour m_ExpanderColour{255, 255, 255};
};

