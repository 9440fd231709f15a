#pragma once
// Where the RDM views open the manufacturer-specific parameter dialog and the save profile
// dialog: each is shown modally and destroyed afterwards, and ends (storing nothing) when its
// device goes away meanwhile. GUI thread only.
class tsRdmDevice;
class wxWindow;
struct tsRdmManuafacturerSpecificPid;

class tsRdmParameterDialogs
{
public:
    /// The parameter dialog for one of the device type's records; while it is open every
    /// answer of that parameter from the device reaches it (the caller forwards nothing).
    static void OpenParameterDialog(wxWindow* parent, tsRdmDevice& device,
                                    tsRdmManuafacturerSpecificPid& record);
    /// "Save RDM Fixture Profile" for the device; nothing when it has no type record yet.
    static void SaveProfile(wxWindow* parent, tsRdmDevice& device);
};
