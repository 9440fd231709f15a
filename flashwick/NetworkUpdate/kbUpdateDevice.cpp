/*
 * Fills one row of the device list, draws its images and looks devices up by address. The image
 * beside the address comes from IsReachable, which compares the device with the interfaces the
 * global socket knows, so the warning depends on the socket's current list and not on a sent
 * packet. The image numbers in FillListItem must match the order in which FillImageList adds the
 * bitmaps.
 */
#include "NetworkUpdate/kbUpdateDevice.h"

#include <algorithm>
#include <memory>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>

#include "NetworkUpdate/kbUpdateSocket.h"
#include "Object/kbPool.h"

kbPool* gDevicePool = nullptr;

kbUpdateDevice::kbUpdateDevice()
{
    // 0x41: a list column, shown disabled in a grid. The labels name the columns, so they
    // stay untranslated.
    constexpr std::uint32_t flags = kbPROP_COLUMN | kbPROP_DISABLED;
    m_Generic.Init(this, "Generic");
    m_Name.Init(this, "Name", wxString(), flags, "-");
    m_Firmware.Init(this, "Firmware", wxString(), flags, "-");
    m_IpAddress.Init(this, "IP Address", wxString(), flags, "-");
    m_SerialNr.Init(this, "Serial Nr", wxString(), flags, "-");
    m_Platform.Init(this, "Platform", wxString(), flags, 0);
    for (kbProperty* p : std::initializer_list<kbProperty*>{&m_Generic, &m_Name, &m_Firmware,
                                                            &m_IpAddress, &m_SerialNr,
                                                            &m_Platform})
    {
        AddProperty(p);
    }
}

void kbUpdateDevice::FillListItem(const wxString& columnName, wxListItem& item)
{
    if (columnName == AddressColumn)
    {
        item.SetImage(IsReachable() ? BlankImage : WarningImage);
    }
    else if (columnName == NameColumn)
    {
        item.SetImage(BlankImage);
    }
    // Only the image is decided here; the base class handles the rest of the item.
    kbObjectWithProperties::FillListItem(columnName, item);
}

bool kbUpdateDevice::IsReachable() const
{
    if (gUpdateSocket == nullptr)
    {
        return false;
    }
    for (const kbUpdateSocket::Interface& i : gUpdateSocket->GetInterfaces())
    {
        if ((i.mask & m_Address) == (i.mask & i.address))
        {
            return true;
        }
    }
    return false;
}

void kbUpdateDevice::FillImageList(wxImageList& list)
{
    wxImage blank(16, 16);
    blank.InitAlpha();
    std::fill_n(blank.GetAlpha(), 16 * 16, 0);

    wxImage warning(16, 16);
    warning.InitAlpha();
    std::fill_n(warning.GetAlpha(), 16 * 16, 0);
    {
        // A yellow triangle with a dark edge and an exclamation mark.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(warning));
        // The context ends with this block, before the bitmap is made, because the drawing is
        // certain to be in the image only after the context is flushed or destroyed.
        if (gc)
        {
            wxGraphicsPath path = gc->CreatePath();
            path.MoveToPoint(8, 1);
            path.AddLineToPoint(15, 14.5);
            path.AddLineToPoint(1, 14.5);
            path.CloseSubpath();
            gc->SetPen(wxPen(wxColour(90, 70, 0), 1));
            gc->SetBrush(wxBrush(wxColour(255, 210, 0)));
            gc->DrawPath(path);
            gc->SetPen(wxPen(wxColour(30, 30, 30), 2));
            gc->StrokeLine(8, 5.5, 8, 10);
            gc->StrokeLine(8, 12, 8, 13);
        }
    }
    // Emptied first so that the warning gets index 0 and the blank index 1, as WarningImage and
    // BlankImage say.
    list.RemoveAll();
    list.Add(wxBitmap(warning));
    list.Add(wxBitmap(blank));
}

kbUpdateDevice* FindDeviceByIp(std::uint32_t address)
{
    if (gDevicePool == nullptr)
    {
        return nullptr;
    }
    for (kbObjectWithProperties* object : gDevicePool->GetObjects())
    {
        // The pool holds base-class pointers; objects of another type are passed over.
        auto* device = dynamic_cast<kbUpdateDevice*>(object);
        if (device != nullptr && device->m_Address == address)
        {
            return device;
        }
    }
    return nullptr;
}
