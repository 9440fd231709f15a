#include "Dialog/tsRdmParameterDialogs.h"

#include "Dialog/tsManSpecificPIDDialog.h"
#include "Dialog/tsSaveRDMProfileDialog.h"
#include "Protocol/tsRdmMessage.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

namespace
{
/// Listens to the device for the dialog's lifetime and hands it the parameter's answers.
class AnswerForwarder : public wxEvtHandler
{
public:
    AnswerForwarder(tsRdmDevice& device, std::uint16_t pid, tsManSpecificPIDDialog& dialog)
        : m_Device(device), m_Pid(pid), m_Dialog(dialog)
    {
        Bind(tsEVT_RDM_DEVICE_UPDATED, &AnswerForwarder::OnUpdated, this);
        m_Device.AddReference(this);
    }
    ~AnswerForwarder() override { m_Device.RemoveReference(this); }

private:
    void OnUpdated(wxCommandEvent& event)
    {
        const auto* updated = dynamic_cast<const tsRdmUpdatedEvent*>(&event);
        if (updated == nullptr || event.GetClientData() != &m_Device)
        {
            return;
        }
        const std::vector<std::uint8_t>& message = updated->GetMessage();
        if (message.size() > tsRdm::OffsetPid + 1 && RdmU16(message, tsRdm::OffsetPid) == m_Pid)
        {
            m_Dialog.ShowResponseData(message);
        }
    }

    tsRdmDevice& m_Device;
    std::uint16_t m_Pid;
    tsManSpecificPIDDialog& m_Dialog;
};
} // namespace

void tsRdmParameterDialogs::OpenParameterDialog(wxWindow* parent, tsRdmDevice& device,
                                                tsRdmManuafacturerSpecificPid& record)
{
    auto* dialog = new tsManSpecificPIDDialog(parent, wxID_ANY, &record, &device);
    {
        AnswerForwarder forwarder(device, record.pid, *dialog);
        dialog->ShowModal();
    }
    dialog->Destroy();
}

void tsRdmParameterDialogs::SaveProfile(wxWindow* parent, tsRdmDevice& device)
{
    if (device.GetTypeRecord() == nullptr)
    {
        return;
    }
    auto* dialog =
        new tsSaveRDMProfileDialog(parent, wxID_ANY, "Save RDM Fixture Profile", &device);
    dialog->ShowModal();
    dialog->Destroy();
}
