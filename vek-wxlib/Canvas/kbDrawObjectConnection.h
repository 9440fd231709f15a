#pragma once
// Lines between fixtures, network items and universes on the plan view, as a chain through the
// items or a star from the first one. The items are kept as texts that name them ("F12",
// "N2.0.0.1", "US5"), found again in the object pool before every use; a text whose object is
// not in the pool (yet) is kept, so links survive a load or import in any order. The connection
// sits on its first item and is never picked by a click. User-interface thread only.
#include <vector>

#include "Canvas/kbDrawObject.h"
#include "Object/kbColorProperty.h"
#include "Object/kbObjectWithPropertiesPool.h"

class kbDrawObjectConnection : public kbDrawObject
{
public:
    explicit kbDrawObjectConnection(kbPropertyGridLink* ownerGrid = nullptr);

    kbObjectWithProperties* Create(void* arg = nullptr) override;
    void SaveChildrenToXml(wxXmlNode* element) override;
    void LoadChildrenFromXml(wxXmlNode* element) override;
    bool HitTest(double, double) override { return false; }
    void DrawObject(wxGraphicsContext* gc, float zoom) override;

    /// Replaces the items by the fixtures, network items and universes of objects.
    void SetConnectedObjects(const kbObjectWithPropertiesPool& objects);
    /// Resolves texts against the object pool; the texts are all kept, the objects found
    /// become the connected objects.
    void ResolveConnectedItems(std::vector<wxString> texts);
    /// Connects what grid shows.
    void ConnectShownObjects(const kbObjectWithPropertiesPool& shown)
    {
        SetConnectedObjects(shown);
    }
    /// "F<id>", "N<ip>", "U<S|A|N><number>", or empty for another kind of object.
    static wxString ItemText(kbObjectWithProperties* object);

    const std::vector<wxString>& GetItemTexts() const { return m_ItemTexts; }
    const kbObjectWithPropertiesPool& GetConnectedObjects() const { return m_Connected; }
    kbObjectWithProperties* GetFirstObject() const { return m_First; }

    kbColorProperty m_Color;
    kbBoolProperty m_StartConnection;

private:
    /// Moves onto the first object; the change is announced (posted while drawing).
    void FollowFirstObject();

    std::vector<wxString> m_ItemTexts;
    kbObjectWithPropertiesPool m_Connected;
    kbObjectWithProperties* m_First = nullptr;
    bool m_Drawing = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObjectConnection);
};
