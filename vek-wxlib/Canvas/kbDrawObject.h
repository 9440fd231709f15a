#pragma once
// Base of the user's drawing objects on the plan view (line, rectangle, circle, text, image):
// the common properties (name, location, fixed description "Draw Object", kind name, position,
// "Draw On Top"), re-deriving the box after every event it sends, duplication from the context
// menu and the segment test that the kinds pick with. Belongs to the object pool that holds it.
// User-interface thread only.
#include <initializer_list>

#include <wx/colour.h>

#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbStringProperty.h"

class kbFloatProperty;
class kbPool;
class kbUndoController;
class wxXmlNode;

class kbDrawObject : public kbCanvasObjectWithProperties
{
public:
    static constexpr int ID_DUPLICATE_DRAW_OBJECT = 6100;

    explicit kbDrawObject(kbPropertyGridLink* ownerGrid = nullptr);
    ~kbDrawObject() override;

    /// The application's object pool (duplicates are added to it) and undo controller (handle
    /// drags and new objects use it); set once at start-up, not owned.
    static void SetServices(kbPool* objectPool, kbUndoController* undoController);
    static kbPool* GetObjectPool() { return s_ObjectPool; }
    static kbUndoController* GetGlobalUndoController() { return s_UndoController; }

    void SendEvent(wxEventType type, void* clientData = nullptr, int value = -1,
                   wxString text = wxString()) override;
    void AddMenuItems(wxMenu* menu) override;
    void OnMenuCommand(wxCommandEvent& event, void* arg) override;
    bool IsDrawObject() const override { return true; }
    bool IsDrawOnTop() const override { return m_DrawOnTop.GetValue(); }
    /// Drawing objects show nothing but their properties.
    std::uint64_t GetLiveStamp(float, bool) override { return 0; }

    /// Sets the box from the properties; nothing in the base.
    virtual void UpdateShape();
    /// A new object of the same kind with starting values, or null (connections).
    virtual kbDrawObject* CreateSameKind();
    virtual wxColour GetDefaultLineColour();
    virtual wxColour GetDefaultFillColour();
    virtual wxColour GetAccentColour();

    /// The copy at +100, +100, selected and added to the object pool; null when the kind
    /// cannot be duplicated.
    kbDrawObject* Duplicate();

    /// P within tolerance of the line through A and B and inside their box widened by it.
    static bool IsNearSegment(double px, double py, int tolerance, double ax, double ay, double bx,
                              double by);

    wxString GetTypeName() const { return m_Type.GetValue(); }
    int GetDraggedHandle() const { return m_DraggedHandle; }

    kbCategoryProperty m_Generic;
    kbStringProperty m_Name;
    kbStringProperty m_Location;
    kbStringProperty m_Description;
    kbStringProperty m_Type;
    kbCategoryProperty m_PlanView;
    kbCategoryProperty m_ObjectInformation;
    kbBoolProperty m_DrawOnTop;

protected:
    /// Opens the undo step of a handle drag with the values it will change.
    void BeginHandleUndo(std::initializer_list<kbProperty*> properties);
    /// The shared start of a kind's hit test: true while dragging; a handle within 5 starts a
    /// drag (sets m_DraggedHandle unless handle is 0, records undo); false means "test the shape".
    bool HitHandles(double x, double y, std::initializer_list<wxRealPoint> handles,
                    std::initializer_list<std::initializer_list<kbProperty*>> undo);
    /// Ends a handle drag: UpdateShape and a property-changed event.
    void FinishHandleDrag();
    /// The outline colour: "Color", or light grey while selected.
    wxColour OutlineColour(const wxColour& colour) const;
    /// The red cross at (cx, cy) and the handles, each a circle of diameter 10 around its point.
    void DrawDecorations(wxGraphicsContext* gc, double cx, double cy,
                         std::initializer_list<wxRealPoint> handles);
    /// Quarter turn of a rotation in degrees: +90, brought below 360.
    static double QuarterTurn(double degrees);

    // The box kinds (rectangle, image): width x length centred on the position, turned by
    // rotation degrees; handle 1 (upper right) resizes about the centre, handle 2 (upper left)
    // turns it.
    /// The hit test of such a box, its handles first (see HitHandles).
    bool HitBox(double x, double y, kbFloatProperty& width, kbFloatProperty& length,
                kbFloatProperty& rotation);
    /// A drag of the grabbed handle to (x, y); nothing changes when a result is undefined.
    void DragBox(double x, double y, kbFloatProperty& width, kbFloatProperty& length,
                 kbFloatProperty& rotation);
    /// The marks of a selected box of w x l, drawn in its turned frame (origin at its centre).
    void DrawBoxMarks(wxGraphicsContext* gc, double w, double l);

    int m_DraggedHandle = 0;

private:
    static kbPool* s_ObjectPool;
    static kbUndoController* s_UndoController;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObject);
};

/// Creates the drawing objects saved under section ("DrawObject" elements, kind from the
/// "Type" attribute of their first child element) and adds them to pool without notification.
/// Returns how many were added.
int LoadDrawObjectsFromXml(wxXmlNode* section, kbPool* pool, kbPropertyGridLink* owner);
