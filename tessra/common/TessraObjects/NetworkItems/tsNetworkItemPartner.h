#pragma once
// What a network item needs of the fixture it can be linked to: the fixture derives from this
// as well as from its object class, and tsNetworkItem::SetPartner accepts only such objects.
// User-interface thread only.
#include <wx/string.h>

class tsNetworkItem;

class tsNetworkItemPartner
{
public:
    virtual ~tsNetworkItemPartner() = default;
    /// The fixture's "ID" value.
    virtual unsigned GetPartnerId() const = 0;
    /// The fixture's "Name" text.
    virtual wxString GetPartnerName() const = 0;
    /// Drops the fixture's link to its network item; called after the item dropped its own.
    virtual void ClearPartner() = 0;
};
