#pragma once
// One device that answered the info request: a row of the device list. It shows what the
// device reported and keeps the fields the requests name it by. User-interface thread only.
#include <cstdint>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"

class kbPool;
class wxImageList;

class kbUpdateDevice : public kbObjectWithProperties
{
public:
    static constexpr const char* NameColumn = "GenericName";
    static constexpr const char* AddressColumn = "GenericIP Address";
    /// Images of the list: the warning sign and a transparent one that keeps names aligned.
    static constexpr int WarningImage = 0;
    static constexpr int BlankImage = 1;

    kbUpdateDevice();

    void FillListItem(const wxString& columnName, wxListItem& item) override;
    /// Whether the device's address lies in the subnet of one of the socket's interfaces.
    bool IsReachable() const;

    /// Puts the two 16 x 16 images in their places in list.
    static void FillImageList(wxImageList& list);

    kbStringProperty m_Name;
    kbStringProperty m_Firmware;
    kbStringProperty m_IpAddress;
    kbStringProperty m_SerialNr;
    kbUIntProperty m_Platform;

    // As the last info reply said; addresses first octet in the most significant byte.
    std::uint32_t m_Address = 0;
    std::uint32_t m_ConfiguredMask = 0;
    std::uint32_t m_ConfiguredAddress = 0;
    std::uint32_t m_ConfiguredGateway = 0;
    std::uint16_t m_Serial = 0;
    std::uint16_t m_PlatformCode = 0;

private:
    kbCategoryProperty m_Generic;
};

/// The device records, in order of discovery. Created and deleted by the main window; owns
/// its devices.
extern kbPool* gDevicePool;

/// The first device of gDevicePool with this address, or null.
kbUpdateDevice* FindDeviceByIp(std::uint32_t address);
