#pragma once
// Reads (GET) and writes (SET) one manufacturer-specific parameter of one RDM device by hand
// and shows the answers. With a library description the fields are laid out by name (labels
// as choices); without one the parameter's data is an array of values of the device's data
// type, one row each. The RDM control panel shows it modally and hands it every answer of
// the parameter while it is open. Neither the record nor the device is owned. GUI thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "Dialog/tsBaseDialog.h"

class tsRdmDevice;
class wxSizer;
struct tsRdmLibManSpecificParameter;
struct tsRdmLibManSpecificParameterField;
struct tsRdmManuafacturerSpecificPid;

class tsManSpecificPIDDialog : public tsBaseDialog
{
public:
    static constexpr int GetTextId = 6000;
    static constexpr int SetTextId = 6100;
    static constexpr int GetTypeId = 6200;
    static constexpr int SetTypeId = 6300;
    static constexpr int GetButtonId = 6400;
    static constexpr int SetButtonId = 6500;
    static constexpr int ResponseFieldId = 6600;
    static constexpr int GetRequestId = 6700;
    static constexpr int SetRequestId = 6900;
    static constexpr int Width = 600;

    tsManSpecificPIDDialog(wxWindow* parent, wxWindowID id, tsRdmManuafacturerSpecificPid* record,
                           tsRdmDevice* device);

    /// An answer of the parameter: the RDM message from its sub-START code on (parameter
    /// data from byte 23, read only within its data length).
    void ShowResponseData(std::span<const std::uint8_t> message);
    void SendGet(int row);
    int GetRowCount() const { return m_RowCount; }
    bool IsLibraryLayout() const { return m_Library != nullptr; }
    /// The device went away: nothing more is sent.
    void ForgetDevice() { m_Device = nullptr; }
    /// The data type the per-row layout works with (the record's; 2 for an undefined code).
    int GetDataType() const { return m_DataType; }

    /// Bytes 32-126 up to the first zero, at most length bytes.
    static wxString PrintableText(const std::uint8_t* data, std::size_t length);

private:
    void OnGet(wxCommandEvent& event);
    void OnSet(wxCommandEvent& event);
    void BuildRowLayout(wxSizer* sizer);
    void BuildLibraryLayout(wxSizer* sizer);
    void AddRequestControl(wxSizer* main, wxSizer* row,
                           const tsRdmLibManSpecificParameterField& field, int id, bool setField);
    wxString RequestValueText(const tsRdmLibManSpecificParameterField& field, int id) const;
    void ShowFieldValue(std::span<const std::uint8_t> data, int index, wxWindow* control,
                        bool isStatic);
    void SetControlText(const wxString& text, wxWindow* control, bool isStatic);
    void Send(bool set, const std::uint8_t* data, std::size_t length);

    tsRdmManuafacturerSpecificPid* m_Record;
    const tsRdmLibManSpecificParameter* m_Library;
    tsRdmDevice* m_Device;
    int m_DataType = 0;
    int m_RowCount = 0;
    /// The parameter data last read, PDL size bytes (zero before any answer): a per-row SET
    /// sends it whole with its row's value in place.
    std::vector<std::uint8_t> m_LastData;
    bool m_UndefinedTold = false;

    wxDECLARE_EVENT_TABLE();
};
