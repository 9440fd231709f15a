#pragma once
// The request engine of one RDM device: its queue of GET and SET requests, the request in
// flight and its answer timeout, the refresh that reads the device after a discovery, the
// connection test, identify blinking and the handling of every answer. The device (its record)
// owns one and is never owned by it; the engine writes what the answers say into the record.
//
// Threads: everything runs on the user-interface thread except PopNextRequest and
// SetBadCommunication, which the port's RDM turn calls on the take-over thread under the
// port's lock. The engine's lock guards the request queue, the request state, the answer
// timeout, the request being sent and the connection-test fields; it is never held while the
// port's lock is taken.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Protocol/tsRdmMessage.h"
#include "Protocol/tsRdmParameterCodec.h"
#include "TessraObjects/Rdm/tsRdmRequestQueue.h"

class kbCategoryProperty;
class kbProperty;
class tsRdmDevice;
struct tsRdmAnswer;

/// The device's sensors: a name and the last reading each.
class tsRdmSensorReadings
{
public:
    void Clear() { m_Sensors.clear(); }
    void AddSensor(wxString name, int reading) { m_Sensors.push_back({std::move(name), reading}); }
    /// Renames the sensors in order; names past the count are ignored.
    void SetNames(const wxArrayString& names);
    void Reserve(std::size_t count) { m_Sensors.reserve(count); }
    void SetReading(std::size_t index, int reading);
    /// Empty past the last sensor.
    const wxString& GetSensorName(std::size_t index) const;
    int GetReading(std::size_t index) const;
    std::size_t GetCount() const { return m_Sensors.size(); }

private:
    struct Sensor
    {
        wxString name;
        int reading = 0;
    };
    std::vector<Sensor> m_Sensors;
};

class tsRdmDeviceEngine
{
public:
    using Request = tsRdmRequest;
    using Uid = tsRdmUid;

    enum State
    {
        Offline = 0,
        Online = 1,
        Lost = 2,
        Error = 3,
        BadCommunication = 4,
    };

    static constexpr int LostAfterMs = 32000;
    static constexpr int AnswerTimeoutMs = 3000;
    static constexpr int ModeChangeDelayMs = 5000;
    /// A root device with sub-devices asks for DEVICE_INFO this often, for their count.
    static constexpr int SubDeviceCheckMs = 30000;
    /// Times a refresh asks for DEVICE_INFO or SUPPORTED_PARAMETERS that go unanswered.
    static constexpr int RefreshTries = 3;
    /// E1.20 labels are at most 32 bytes.
    static constexpr std::size_t MaxLabelBytes = 32;
    /// Parts of one ACK_OVERFLOW answer joined at most.
    static constexpr int MaxOverflowParts = 16;
    /// The longest answer kept: more than any transport's RDM area.
    static constexpr std::size_t KeptResponseBytes = 512;

    /// The engine of device, which outlives it (the device holds it).
    explicit tsRdmDeviceEngine(tsRdmDevice& device) : m_Device(device) {}
    tsRdmDeviceEngine(const tsRdmDeviceEngine&) = delete;
    tsRdmDeviceEngine& operator=(const tsRdmDeviceEngine&) = delete;

    /// Advances the timers, reads the device on, asks for a turn when requests wait.
    void Tick(long elapsedMs);
    /// False while a tick would only count time down: no request, refresh, test, identify,
    /// blink or change to show. Whatever starts one asks the main timer for ticks.
    bool HasTickWork() const;
    /// Without tick work: until the lost time ends, the one-second step that shows a new
    /// state (lost, found, an error) or asks the sub-devices' count, else TickDueNever.
    long TickDueMs() const;
    /// The time a rest took before the tick that ends it (see TickDueMs); a lost time set
    /// since the last tick counts from now and is left.
    void CatchUp(long restedMs);
    /// Takes the type record's values into the device's properties.
    void ApplyDeviceType();

    // What the port reads.
    /// The sub-device whose answers the device takes (0 for a root device).
    int GetExpectedSubDevice() const;
    void SetExpectedSubDevice(int subDevice);

    // Discovery and lost time, as the discovering port or node sets them.
    void SetLostCountdown(int ms);
    int GetLostCountdown() const { return m_LostCountdown; }
    bool IsLost() const { return m_LostCountdown <= 0; }
    void SetDiscovery(int count, std::uint8_t extra)
    {
        m_DiscoveryCount = count;
        m_DiscoveryExtra = extra;
    }
    int GetDiscoveryCount() const { return m_DiscoveryCount; }
    std::uint8_t GetDiscoveryExtra() const { return m_DiscoveryExtra; }
    bool IsAnswering() const { return m_Answering; }
    bool IsFoundAgain() const { return m_FoundAgain; }
    bool NeedsRefresh() const { return m_Refresh; }
    void SetFoundAgain(bool found) { m_FoundAgain = found; }
    /// A discovery that names a device without a type record asks it to read its type.
    void SetRefresh(bool refresh);
    /// A sub-device its root no longer counts, or that refused every request since its last
    /// answer: its root's answers keep it no longer, and it goes Lost as a root device does.
    bool IsDisowned() const { return m_Unreported || m_Refusing; }
    /// The type record went away (device types cleared).
    void ForgetTypeRecord();
    bool FillsTypeRecord() const { return m_FillsTypeRecord; }
    void SetFillsTypeRecord(bool fills) { m_FillsTypeRecord = fills; }

    // Requests.
    /// Queues a prepared request as it stands.
    void QueueRequest(const Request& request);
    bool HasPendingRequest() const;
    std::size_t GetQueuedCount() const;
    /// A copy of the queue, oldest first.
    std::vector<Request> GetQueuedRequests() const;
    /// Takes the oldest request for sending (take-over thread, under the port's lock); none
    /// when the queue holds none, and the device may offer itself again.
    std::optional<Request> PopNextRequest();
    /// Queue a GET or SET; nothing unless Online, nothing (and a log line) for more data than
    /// a request holds.
    void SendGetCommand(std::uint16_t pid, const std::uint8_t* data = nullptr,
                        std::size_t length = 0);
    void SendSetCommand(std::uint16_t pid, const std::uint8_t* data = nullptr,
                        std::size_t length = 0);
    void QueueDelay(int milliseconds);
    /// Drops every queued request (the device is about to go).
    void ClearRequests();
    void RequestRefresh();
    void SetIdentify(std::uint8_t on, int durationMs);
    void SendReset(std::uint8_t resetType);
    void RequestStatusMessages();
    bool SetParameterFromText(std::uint16_t pid, const wxString& text);
    void StartConnectionTest(int intervalMs);
    void StopConnectionTest();
    void StartBlinking();
    void StopBlinking() { m_BlinkTimer = -1; }
    /// The queue's black list gave up on the device (any thread).
    void SetBadCommunication();
    bool IsPidUnanswered(std::uint32_t pid) const;
    /// The byte and label SETs a property edit sends.
    void SendLabelSet(std::uint16_t pid, const wxString& text);
    void SendByteSet(std::uint16_t pid, int value);

    // Answers.
    /// An answer addressed to this device: the RDM message from its sub-START code on.
    void HandleResponse(std::span<const std::uint8_t> message);
    std::size_t GetResponseCount() const { return m_Responses; }
    std::span<const std::uint8_t> GetLastResponse() const
    {
        return std::span<const std::uint8_t>(m_LastResponse).first(m_LastResponseLength);
    }
    wxString FormatManSpecificValue(std::uint16_t pid, std::span<const std::uint8_t> data);

    bool IsConnectionTestRunning() const { return GetTestCounters().running != 0; }

    // Profile parameters (read by the profile code).
    /// Lists the parameter (once) and asks the device for its value again: the value counts
    /// as unanswered until a GET answer newer than this call stores it.
    void AddProfileParameter(std::uint32_t pid);
    wxString GetProfileParameterText(std::uint32_t pid) const;
    bool IsProfileParameterAnswered(std::uint32_t pid) const;
    const std::vector<std::uint32_t>& GetProfileParameterIds() const
    {
        return m_ProfileParameterIds;
    }

    // State, read by views and tests.
    int GetState() const { return m_State.load(); }
    const tsRdmSensorReadings& GetSensors() const { return m_Sensors; }
    const std::vector<wxString>& GetManufacturerSpecificValues() const
    {
        return m_ManufacturerSpecificValues;
    }
    int GetRefreshStage() const { return m_RefreshStage; }
    int GetRequestState() const;
    int GetAckTimeout() const;
    int GetQueuedMessageCount() const { return m_QueuedMessageCount; }
    int GetQueuedMessageWait() const { return m_QueuedMessageWait; }
    bool HasStatusMessage() const { return m_HasStatusMessage; }
    std::uint8_t GetStatusType() const { return m_StatusType; }
    std::uint16_t GetStatusMessageId() const { return m_StatusMessageId; }
    std::uint16_t GetStatusData1() const { return m_StatusData1; }
    std::uint16_t GetStatusData2() const { return m_StatusData2; }
    /// Stores a status message as STATUS_MESSAGES does.
    void SetStatusMessage(std::uint8_t type, std::uint16_t id, std::uint16_t data1,
                          std::uint16_t data2);
    struct TestCounters
    {
        int interval = 0;
        int sinceRequest = 0;
        int running = 0;
        int wait = 0;
        int sent = 0;
        int answered = 0;
        int time = 0;
        bool requestQueued = false;
    };
    TestCounters GetTestCounters() const;

private:
    friend class tsRdmDevice;

    /// Work for the tick started: the main timer walks the device again.
    void WantTicks();
    /// A lost time set between ticks: a rest before it does not count down.
    void SetLostCountdownNow(int ms);
    /// The state the next one-second step shows.
    int SteppedState() const;
    void QueueCommand(std::uint8_t commandClass, std::uint16_t pid, const std::uint8_t* data,
                      std::size_t length);
    /// The device's state, its Status property and the views' events, all at once (the
    /// user-interface thread).
    void ShowState(int state);
    void Log(const wxString& text, bool alert);
    /// Gives the Sensors cell one value per known sensor, each reading as it stands.
    void ShowSensors();
    void OneSecondStep();
    void RefreshStep();
    void RefreshRequests();
    /// A refused GET of what the refresh waits for moves it on; other refusals leave it.
    void RefreshRefused(std::uint16_t pid);
    /// The refresh's request went unanswered: asked again, up to RefreshTries times.
    void RefreshUnanswered(std::uint16_t pid);
    /// The refresh cannot go on: the device shows that it does not answer.
    void GiveUpRefresh(const wxString& what);
    /// The filling device goes or gives up: a device waiting for the type takes it over.
    void HandOverTypeRecord();
    void ShowPendingMessages();
    void RunConnectionTest(long elapsedMs);
    void OfferForTurn(long elapsedMs);
    void SendUpdated(std::span<const std::uint8_t> message, bool post);
    bool PortLoadsAutomatically() const;
    void CopyToTypeDevices();

    void HandleGetResponse(const tsRdmAnswer& answer, std::span<const std::uint8_t> message);
    void HandleSetResponse(const tsRdmAnswer& answer);
    void HandleAckTimer(std::span<const std::uint8_t> data);
    void HandleNack(const tsRdmAnswer& answer, bool set);
    void HandleGetData(std::uint16_t pid, std::span<const std::uint8_t> data,
                       std::span<const std::uint8_t> message);
    void HandleDeviceInfo(const tsRdmDeviceInfo& info);
    void HandleStatusMessages(const std::vector<tsRdmStatusMessage>& messages,
                              std::span<const std::uint8_t> message);
    void HandleSupportedParameters(const std::vector<std::uint16_t>& pids);
    void HandleParameterDescription(const tsRdmParameterDescription& description);
    void HandlePersonalityDescription(const tsRdmPersonalityDescription& description);
    void MakeSubDevices();
    /// The sub-devices above the root's reported count are unreported (and lost at once).
    void FollowSubDeviceCount();
    /// The root's periodic DEVICE_INFO for its sub-device count (one-second step).
    void CheckSubDeviceCount();
    /// A root read and online with sub-devices: its steps count towards their check.
    bool ChecksSubDevices() const;
    void ShowCategory(kbCategoryProperty& category);
    void ShowProperty(kbProperty& property);

    tsRdmDevice& m_Device;

    // What every tick and every answer read and write, kept together: a rig of thousands of
    // devices ticks through them twenty times a second, and each answer's search and handling
    // would otherwise start with misses into several lines and pages of the device. The
    // fields an answer touches come first; keep them so.
    int m_SecondTimer = 0;
    int m_IdentifyCountdown = 0;
    /// m_Requests' size, read without the lock on the tick's and the answer's quick path.
    std::atomic<std::size_t> m_QueuedCount{0};
    std::size_t m_Responses = 0;
    int m_LostCountdown = LostAfterMs;
    /// Atomic: an answer clears it without the lock.
    std::atomic<int> m_RequestState{0};
    int m_RefreshStage = 1;
    int m_OverflowParts = 0;
    std::uint16_t m_LastResponseLength = 0;
    bool m_Answering = false;
    bool m_FillsTypeRecord = false;
    bool m_CopyFromTypeRecord = false;
    bool m_LostCountdownSet = false;
    std::uint16_t m_OverflowPid = 0;
    int m_QueuedMessageWait = 0;
    std::atomic<int> m_State{Online};
    // ACK_OVERFLOW parts of one answer, joined until its last part.
    std::vector<std::uint8_t> m_OverflowData;

    int m_QueuedMessageCount = 0;
    int m_BlinkTimer = -1;
    int m_RefreshTries = 0;
    /// A refused PIN, told to the user after the answer was handled.
    std::atomic<bool> m_WrongPinPending{false};

    // Guarded by m_Lock.
    mutable std::mutex m_Lock;
    tsRdmRequestQueue m_Requests;
    int m_AckTimeout = 5000;
    Request m_Request{};
    TestCounters m_Test;
    /// The last answer's bytes (m_LastResponseLength of them), written where the answer
    /// needs no other field.
    alignas(64) std::array<std::uint8_t, KeptResponseBytes> m_LastResponse{};

    // Status message.
    bool m_HasStatusMessage = false;
    std::uint8_t m_StatusType = 0;
    std::uint16_t m_StatusMessageId = 0;
    std::uint16_t m_StatusData1 = 0;
    std::uint16_t m_StatusData2 = 0;

    // Sub-device follow-up.
    bool m_Unreported = false;
    bool m_Refusing = false;
    /// A DEVICE_INFO asked only for the sub-device count is awaited.
    bool m_SubDeviceCheckPending = false;
    int m_SubDeviceCheckWaitMs = 0;

    // Profile parameters and their answers.
    std::vector<std::uint32_t> m_ProfileParameterIds;
    std::vector<wxString> m_ProfileParameterTexts;
    std::vector<bool> m_ProfileParameterAnswered;
    std::vector<wxString> m_ManufacturerSpecificValues;
    tsRdmSensorReadings m_Sensors;

    // What the discovering port reads and sets.
    int m_DiscoveryCount = 0;
    std::uint8_t m_DiscoveryExtra = 0;
    bool m_FoundAgain = false;
    bool m_Refresh = false;
};
