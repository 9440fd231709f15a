/*
 * Draws a BMP stretched over a turned box and keeps the decoded picture between paints. Hit test
 * and handle drags go to the base's box methods, which work on the width, length and rotation
 * passed to them. Each paint asks GetPicture, which checks the file on disk but decodes it again
 * only when the path or the modification time differs from the last attempt.
 */
#include "Canvas/kbDrawObjectImage.h"

#include <sys/stat.h>

#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "platform/HookSlot.h"
#include "platform/ResourceLocator.h"

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectImage, kbDrawObject);

const wxString* kbDrawObjectImage::s_ShowFilePath = nullptr;

namespace
{
const platform::HookSlot kShowFileSlot("kbDrawObjectImage::ShowFilePath",
                                       []
                                       { return kbDrawObjectImage::GetShowFilePath() != nullptr; });
} // namespace

kbDrawObjectImage::kbDrawObjectImage(kbPropertyGridLink* ownerGrid) : kbDrawObject(ownerGrid)
{
    m_Width.Init(this, _("Width"), wxString(), kbPROP_TELL_OWNER, 200.0F);
    AddProperty(&m_Width);
    m_Length.Init(this, _("Length"), wxString(), kbPROP_TELL_OWNER, 200.0F);
    AddProperty(&m_Length);
    // No kbPROP_TELL_OWNER here: the box is set from width and length alone, and DrawObject reads
    // the rotation afresh.
    m_Rotation.Init(this, _("Rotation"), wxString(), 0, 0.0F);
    AddProperty(&m_Rotation);
    m_File.Init(this, _("File"), wxString(), 0, wxString());
    // The pointer is read at construction, so SetShowFilePath must have been called before an
    // image is created.
    m_File.SetBasePath(s_ShowFilePath);
    AddProperty(&m_File);
    m_Type.SetValue(_("Image"));
    m_Name.SetValue(_("New Image"));
}

kbObjectWithProperties* kbDrawObjectImage::Create(void*)
{
    return new kbDrawObjectImage();
}

kbDrawObject* kbDrawObjectImage::CreateSameKind()
{
    return new kbDrawObjectImage();
}

void kbDrawObjectImage::OnPropertyChanged(const wxString& name)
{
    if (name == "Object_InformationWidth" || name == "Object_InformationLength")
    {
        UpdateShape();
    }
}

void kbDrawObjectImage::UpdateShape()
{
    SetSize(m_Width.GetValue(), m_Length.GetValue(), false);
}

bool kbDrawObjectImage::HitTest(double x, double y)
{
    return HitBox(x, y, m_Width, m_Length, m_Rotation);
}

void kbDrawObjectImage::DragHandle(double x, double y)
{
    DragBox(x, y, m_Width, m_Length, m_Rotation);
}

// A rotation of 300 becomes 30, not 390.
void kbDrawObjectImage::RotateQuarter()
{
    m_Rotation.SetValue(static_cast<float>(QuarterTurn(m_Rotation.GetValue())));
    UpdateShape();
}

bool kbDrawObjectImage::LoadBmp(const wxString& path, wxBitmap& into)
{
    // Only a regular file of sane size: the name comes from a show file.
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.utf8_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxFileBytes)
    {
        return false;
    }
    // Counts attempts: a file turned away above is not counted, one that fails to decode is.
    ++m_LoadCount;
    wxImage image;
    {
        // Silences wxWidgets' own error messages while the file is decoded; they return at the end
        // of this block.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_BMP) || !image.IsOk())
        {
            return false;
        }
    }
    into = wxBitmap(image);
    return into.IsOk();
}

const wxBitmap& kbDrawObjectImage::GetPicture()
{
    wxString path = m_File.GetFileName().GetFullPath();
    if (path.empty())
    {
        path = m_File.GetValue();
    }
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.utf8_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        path = wxString::FromUTF8(platform::ResourceDir() + "/NoImageIcon.bmp");
        if (::stat(path.utf8_str(), &st) != 0)
        {
            // With no placeholder either, a time of 0 gives the comparison below a steady value
            // instead of whatever the failed call left.
            st = {};
        }
    }
    // Read once; again only when another file is named or the file changed.
    if (m_PictureTried && path == m_PicturePath && st.st_mtime == m_PictureTime)
    {
        return m_Picture;
    }
    m_PictureTried = true;
    m_PicturePath = path;
    m_PictureTime = st.st_mtime;
    // Cleared first because LoadBmp leaves its target untouched when it gives up early; the
    // previous picture would otherwise stay under the new path.
    m_Picture = wxBitmap();
    LoadBmp(path, m_Picture);
    return m_Picture;
}

void kbDrawObjectImage::DrawObject(wxGraphicsContext* gc, float)
{
    const double b = GetBorderWidth();
    const double w = m_Width.GetValue();
    const double l = m_Length.GetValue();
    gc->PushState();
    // Moves the origin to the centre of the box, so that the rotation turns the picture about its
    // middle and the corner lies at (-w/2, -l/2).
    gc->Translate(GetWidth() / 2 - b, GetHeight() / 2 - b);
    gc->Rotate(m_Rotation.GetValue() / 360.0 * 6.283185307179586);
    const wxBitmap& picture = GetPicture();
    if (picture.IsOk())
    {
        gc->DrawBitmap(picture, -w / 2, -l / 2, w, l);
    }
    DrawBoxMarks(gc, w, l);
    gc->PopState();
}
