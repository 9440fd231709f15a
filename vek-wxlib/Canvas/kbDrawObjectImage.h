#pragma once
// An image drawing object: a BMP picture stretched over "Width" x "Length" at "Rotation"; the
// geometry and handles are the rectangle's. The picture is read once (a regular file below a
// size cap) and kept until "File" names another file or the file changes. A missing picture
// shows the placeholder NoImageIcon.bmp of the program's resources. User-interface thread only.
#include <ctime>

#include <wx/bitmap.h>

#include "Canvas/kbDrawObject.h"
#include "Object/kbFileProperty.h"
#include "Object/kbFloatProperty.h"

class kbDrawObjectImage : public kbDrawObject
{
public:
    static constexpr long long kMaxFileBytes = 64LL * 1024 * 1024;

    explicit kbDrawObjectImage(kbPropertyGridLink* ownerGrid = nullptr);

    kbObjectWithProperties* Create(void* arg = nullptr) override;
    void OnPropertyChanged(const wxString& name) override;
    bool HitTest(double x, double y) override;
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    void RotateQuarter() override;
    void DragHandle(double x, double y) override;
    void UpdateShape() override;
    kbDrawObject* CreateSameKind() override;

    /// The base for relative file names: the current show file (not owned; null for none).
    static void SetShowFilePath(const wxString* showFilePath) { s_ShowFilePath = showFilePath; }
    static const wxString* GetShowFilePath() { return s_ShowFilePath; }
    /// The picture to draw (the file's, else the placeholder); invalid when neither loads.
    const wxBitmap& GetPicture();
    /// How many times a picture file was read (for tests).
    int GetLoadCount() const { return m_LoadCount; }

    kbFloatProperty m_Width;
    kbFloatProperty m_Length;
    kbFloatProperty m_Rotation;
    kbFileProperty m_File;

private:
    bool LoadBmp(const wxString& path, wxBitmap& into);

    static const wxString* s_ShowFilePath;
    wxBitmap m_Picture;
    wxString m_PicturePath;
    std::time_t m_PictureTime = 0;
    bool m_PictureTried = false;
    int m_LoadCount = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObjectImage);
};
