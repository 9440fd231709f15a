/*
 * Runs the two RDM dialogs modally and ties each to the life of its device. A DialogDeviceWatch on
 * the stack spans ShowModal: it registers with the device, passes matching answers to the
 * parameter dialog, and on deletion makes the dialog drop its device pointer before ending it. The
 * watch must be gone before the dialog is destroyed, because it holds a reference to it.
 */
#include "Dialog/tsRdmParameterDialogs.h"

#include <functional>

#include "Dialog/tsRdmMakerPidDialog.h"
#include "Dialog/tsSaveRDMProfileDialog.h"
#include "Object/kbObjectEvents.h"
#include "Protocol/tsRdmMessage.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

namespace
{
/// Listens to the device while its dialog is open: hands the parameter dialog the answers of
/// its parameter, and ends the dialog when the device goes away (a discovery may remove it
/// while the dialog is up).
class DialogDeviceWatch : public wxEvtHandler
{
public:
    DialogDeviceWatch(tsRdmDevice& device, wxDialog& dialog, tsManSpecificPIDDialog* parameter,
                      std::uint16_t pid, std::function<void()> forget)
        : m_Device(device), m_Dialog(dialog), m_Parameter(parameter), m_Pid(pid),
          m_Forget(std::move(forget))
    {
        Bind(tsEVT_RDM_DEVICE_UPDATED, &DialogDeviceWatch::OnUpdated, this);
        Bind(kbEVT_OBJECT_DELETED, &DialogDeviceWatch::OnDeleted, this);
        m_Device.AddReference(this);
    }
    ~DialogDeviceWatch() override
    {
        // After OnDeleted the device reference must not be used again, so deregistering is left to
        // the case where the device still exists.
        if (!m_Gone)
        {
            m_Device.RemoveReference(this);
        }
    }

private:
    void OnUpdated(wxCommandEvent& event)
    {
        const auto* updated = dynamic_cast<const tsRdmUpdatedEvent*>(&event);
        if (m_Parameter == nullptr || updated == nullptr || event.GetClientData() != &m_Device)
        {
            return;
        }
        const std::vector<std::uint8_t>& message = updated->GetMessage();
        // Both PID bytes have to be present before RdmU16 reads them; answers to other parameters
        // are dropped.
        if (message.size() > tsRdm::OffsetPid + 1 && RdmU16(message, tsRdm::OffsetPid) == m_Pid)
        {
            m_Parameter->ShowResponseData(message);
        }
    }
    void OnDeleted(wxCommandEvent&)
    {
        m_Gone = true;
        // Forget comes first: the dialog's device pointer is already null when EndModal lets
        // ShowModal return.
        m_Forget();
        if (m_Dialog.IsModal())
        {
            m_Dialog.EndModal(wxID_CANCEL);
        }
    }

    tsRdmDevice& m_Device;
    wxDialog& m_Dialog;
    tsManSpecificPIDDialog* m_Parameter;
    std::uint16_t m_Pid;
    std::function<void()> m_Forget;
    bool m_Gone = false;
};
} // namespace

void tsRdmParameterDialogs::OpenParameterDialog(wxWindow* parent, tsRdmDevice& device,
                                                tsRdmManuafacturerSpecificPid& record)
{
    auto* dialog = new tsManSpecificPIDDialog(parent, wxID_ANY, &record, &device);
    {
        DialogDeviceWatch watch(device, *dialog, dialog, record.pid,
                                [dialog] { dialog->ForgetDevice(); });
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
    {
        // With no parameter dialog OnUpdated returns at its first test, so PID 0 is never
        // compared; this watch serves only for the deletion.
        DialogDeviceWatch watch(device, *dialog, nullptr, 0, [dialog] { dialog->ForgetDevice(); });
        dialog->ShowModal();
    }
    dialog->Destroy();
}
