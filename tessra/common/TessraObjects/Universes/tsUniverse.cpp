#include "TessraObjects/Universes/tsUniverse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <wx/app.h>
#include <wx/xml/xml.h>

#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "Dialog/kbMessageSink.h"
#include "Object/kbLoadNotes.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbPropertyLayout.h"
#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Universes/tsUniverseNetworkLink.h"
#include "TessraObjects/Universes/tsUniverseOverrideFrame.h"
#include "platform/Clock.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

wxDEFINE_EVENT(tsEVT_UNIVERSE_PATCH_CHANGED, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(tsUniverse, tsCanvasObjectClassBase);

namespace
{
const wxColour DefaultUniverseColour(80, 73, 177);
constexpr std::size_t MaxPendingWarnings = 16;

tsUniverseServices& ServicesStore()
{
    static tsUniverseServices services;
    return services;
}

tsUniverse::KeypadRunner& KeypadRunnerStore()
{
    static tsUniverse::KeypadRunner runner;
    return runner;
}

const kbObjectWithPropertiesPool*& ShowList()
{
    static const kbObjectWithPropertiesPool* list = nullptr;
    return list;
}

// The show list by type and number, for Find on the user-interface thread: a flood of new
// numbers asks for each one before it is made, and a walk of thousands of universes per
// number made the burst quadratic. Rebuilt when the list or a universe's key changed since.
struct ShowIndex
{
    std::function<std::uint64_t()> changes;
    std::unordered_map<std::uint64_t, tsUniverse*> byKey;
    std::uint64_t generation = 0;
    bool built = false;
};

ShowIndex& ShowListIndex()
{
    static ShowIndex index;
    return index;
}

std::uint64_t IndexKey(int type, int number)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 32) |
           static_cast<std::uint32_t>(number);
}

using platform::HookSlot;
const HookSlot kShowListSlot("tsUniverse::ShowUniverses", [] { return ShowList() != nullptr; });
const HookSlot kLogSlot("tsUniverse::Services.log", [] { return bool(ServicesStore().log); });
const HookSlot kFindItemSlot("tsUniverse::Services.findNetworkItem",
                             [] { return bool(ServicesStore().findNetworkItem); });
const HookSlot kHandOffSlot("tsUniverse::Services.handOffOverrides",
                            [] { return bool(ServicesStore().handOffOverrides); });
const HookSlot kNetworkSlot("tsUniverse::Services.network",
                            [] { return ServicesStore().network != nullptr; });
const HookSlot kClockSlot("tsUniverse::Services.clock",
                          [] { return ServicesStore().clock != nullptr; });
const HookSlot kPoolSlot("tsUniverse::Services.pool",
                         [] { return ServicesStore().pool != nullptr; });
const HookSlot kPlaceSlot("tsUniverse::Services.placeNewObject",
                          [] { return bool(ServicesStore().placeNewObject); });
const HookSlot kListSlot("tsUniverse::Services.appendToUniverseList",
                         [] { return bool(ServicesStore().appendToUniverseList); });
const HookSlot kWakeSlot("tsUniverse::Services.wakeUniverse",
                         [] { return bool(ServicesStore().wakeUniverse); });
const HookSlot kShowSlot("tsUniverse::Services.showNewValues",
                         [] { return bool(ServicesStore().showNewValues); });
const HookSlot kPaletteSlot("tsUniverse::Services.nextPaletteIndex",
                            [] { return bool(ServicesStore().nextPaletteIndex); });

const HookSlot kKeypadSlot("tsUniverse::KeypadRunner", [] { return bool(KeypadRunnerStore()); });

std::atomic<bool> g_ringRefusalLogged{false};

wxPGChoices TypeChoices()
{
    wxPGChoices c;
    c.Add("sACN", tsUniverseTypes::Sacn);
    c.Add("Art-Net", tsUniverseTypes::ArtNet);
    c.Add("Veldcast", tsUniverseTypes::Veldcast);
    return c;
}

kbPropertyLayout& UniverseLayout()
{
    static kbPropertyLayout layout;
    return layout;
}

tsUniverseType ToReceiverType(int type)
{
    return static_cast<tsUniverseType>(type);
}

bool IsBroadcastAddress(std::uint32_t address)
{
    return gBroadcastAddresses.Contains(IpToString(address));
}
} // namespace

tsUniverse::tsUniverse()
{
    Construct(gSettings.LogEnable, static_cast<std::uint32_t>(std::max(0, int(gSettings.LogTime))),
              false);
}

tsUniverse::tsUniverse(bool enableLogging, std::uint32_t minimumLogTime)
{
    Construct(enableLogging, minimumLogTime, false);
}

tsUniverse::tsUniverse(ViewUniverse)
{
    Construct(false, static_cast<std::uint32_t>(std::max(0, int(gSettings.LogTime))), true);
}

void tsUniverse::Construct(bool enableLogging, std::uint32_t minimumLogTime, bool viewUniverse)
{
    m_SingleFrame = viewUniverse;
    m_ReceiverFree = viewUniverse;
    if (!viewUniverse)
    {
        m_Fixtures = std::make_unique<kbPool>(kbPool::kUnlimited);
        m_Fixtures->SetMemberList();
    }
    InitProperties(enableLogging, minimumLogTime);
    m_LastRateTime = static_cast<std::uint32_t>(NowStamp());
    // The ring is made with one zeroed frame: only a longer one needs making again.
    if (m_LogEnable.GetValue() && !m_SingleFrame)
    {
        InitFrameRing();
    }
    SyncKey();
}

tsUniverse::~tsUniverse()
{
    if (m_Fixtures != nullptr)
    {
        const kbObjectWithPropertiesPool fixtures = m_Fixtures->GetObjects();
        for (kbObjectWithProperties* object : fixtures)
        {
            if (auto* fixture = dynamic_cast<tsFixture*>(object))
            {
                fixture->ForgetUniverse(this);
            }
        }
        // The member list lets go without touching the selection: that is the show's pool's,
        // and a fixture may outlive the window whose grid showed it last.
        m_Fixtures->Clear(false, false, false);
    }
    const int type = m_KeyType.load();
    const std::uint32_t number = m_KeyNumber.load();
    if (type == tsUniverseTypes::Sacn && !m_ReceiverFree && Services().network != nullptr &&
        IsUniverseNumberInRange(type, number))
    {
        Services().network->LeaveSacnUniverse(number);
    }
    if (!m_ReceiverFree)
    {
        ForgetReceivers(type, number);
    }
    std::lock_guard lock(m_Lock);
    m_CurrentSender = nullptr;
    m_Senders.clear();
}

void tsUniverse::SetServices(tsUniverseServices services)
{
    ServicesStore() = std::move(services);
}

void tsUniverse::SetKeypadRunner(KeypadRunner runner)
{
    KeypadRunnerStore() = std::move(runner);
}

bool tsUniverse::CreateControlPanel(const wxString& command)
{
    if (!KeypadRunnerStore())
    {
        return false;
    }
    KeypadRunnerStore()(*this, command);
    return true;
}

const tsUniverseServices& tsUniverse::Services()
{
    return ServicesStore();
}

void tsUniverse::InitProperties(bool enableLogging, std::uint32_t minimumLogTime)
{
    // Wide texts and the choices made once: a 16,000-universe show converted each narrow
    // text and built the choices for every universe, a third of its load.
    static const wxPGChoices Choices = TypeChoices();
    static const wxString PositionLabel = L"Position";
    m_HexAtCreation = gSettings.ArtNetHex;
    SetElementName(L"Universe");

    // The first universe names and adds its properties one by one; every later one takes the
    // texts and ids it recorded, so its properties get no labels here (a show makes thousands).
    kbPropertyLayout& layout = UniverseLayout();
    const bool laid = layout.IsRecorded();
    const auto label = [laid](const wchar_t* text) { return laid ? wxString() : wxString(text); };
    m_GenericCategory.Init(this, label(L"Generic"));
    m_Id.Init(this, label(L"ID"), wxString(), kbPROP_COLUMN | kbPROP_DISABLED, 1);
    m_Name.Init(this, label(L"Name"), wxString(), kbPROP_COLUMN, L"New Universe");
    m_Type.InitShared(this, label(L"Universe Type"), wxString(), kbPROP_COLUMN | kbPROP_TELL_OWNER,
                      Choices, tsUniverseTypes::ArtNet);
    m_Location.Init(this, label(L"Location"), wxString(), kbPROP_COLUMN, wxString());
    const std::uint32_t liveText = kbPROP_COLUMN | kbPROP_DISABLED | kbPROP_HIDDEN | kbPROP_NO_XML;
    m_Sender.Init(this, label(L"Sender"), wxString(), liveText, L"-");
    m_Info.Init(this, label(L"Info"), wxString(), liveText, L"-");
    m_Description.Init(this, label(L"Description"), wxString(), kbPROP_DISABLED, L"Universe");
    m_UniverseColour.Init(this, label(L"Universe Color"), wxString(), kbPROP_TELL_OWNER,
                          DefaultUniverseColour);
    m_PlanCategory.Init(this, label(L"Plan view"));
    m_PlanColour.Init(this, label(L"Color"), wxString(), 0, DefaultUniverseColour);
    // The base made the position; as a property it reaches the grid and the show file. It
    // keeps its label as its element name.
    m_Position.Init(this, PositionLabel, false, 0);
    m_LoggingCategory.Init(this, label(L"Universe Logging"));
    m_LogEnable.Init(this, label(L"Enable Logging"), wxString(), kbPROP_TELL_OWNER, enableLogging);
    m_LogTime.Init(this, label(L"Minimum Log Time"), wxString(), kbPROP_TELL_OWNER, minimumLogTime);
    m_SendersCategory.Init(this, label(L"Muliple Senders"));
    m_SendersCategory.m_Flags |= kbPROP_HIDDEN;
    m_ExpectedSenders.Init(this, label(L"Expected Senders"), wxString(), kbPROP_HIDDEN, 1);

    const std::initializer_list<kbProperty*> properties = {
        &m_GenericCategory, &m_Id,           &m_Name,       &m_Type,
        &m_Location,        &m_Sender,       &m_Info,       &m_Description,
        &m_UniverseColour,  &m_PlanCategory, &m_PlanColour, &m_Position,
        &m_LoggingCategory, &m_LogEnable,    &m_LogTime,    &m_SendersCategory,
        &m_ExpectedSenders};
    layout.List(*this, properties, laid,
                [this](kbProperty* p)
                {
                    if (p == &m_Id)
                    {
                        m_Id.SetName(L"GenericUniverseID");
                    }
                });
    m_IdDisplayOffset = m_HexAtCreation ? 0 : 1;
}

namespace
{
std::atomic<std::uint64_t> gUniverseKeyChanges{0};
} // namespace

std::uint64_t tsUniverse::KeyChangeCount()
{
    return gUniverseKeyChanges.load(std::memory_order_acquire);
}

void tsUniverse::SyncKey()
{
    const int type = GetUniverseType();
    const std::uint32_t number = GetId();
    const bool typeChanged = m_KeyType.exchange(type) != type;
    const bool numberChanged = m_KeyNumber.exchange(number) != number;
    if (typeChanged || numberChanged)
    {
        gUniverseKeyChanges.fetch_add(1, std::memory_order_release);
    }
}

void tsUniverse::SetUniverseNumber(std::uint32_t number)
{
    const int oldType = m_KeyType.load();
    const std::uint32_t oldNumber = m_KeyNumber.load();
    m_Id.SetRange(0, UINT32_MAX);
    m_Id.SetValue(number);
    SyncKey();
    if (oldNumber != number && !m_ReceiverFree)
    {
        ForgetReceivers(oldType, oldNumber);
    }
}

void tsUniverse::SetUniverseType(int type)
{
    const int oldType = m_KeyType.load();
    const std::uint32_t oldNumber = m_KeyNumber.load();
    m_Type.SetValue(type);
    SyncKey();
    if (oldType != type && !m_ReceiverFree)
    {
        ForgetReceivers(oldType, oldNumber);
    }
}

bool tsUniverse::Matches(std::uint32_t number, tsUniverseType type) const
{
    return m_KeyNumber.load(std::memory_order_relaxed) == number &&
           m_KeyType.load(std::memory_order_relaxed) == static_cast<int>(type);
}

void tsUniverse::ForgetReceivers(int type, std::uint32_t number)
{
    tsUniverseNetworkLink* network = Services().network;
    if (network != nullptr && type >= tsUniverseTypes::Sacn && type <= tsUniverseTypes::Veldcast)
    {
        network->ForgetUniverse(ToReceiverType(type), number);
    }
}

wxString tsUniverse::GetShortcutText() const
{
    switch (GetUniverseType())
    {
    case tsUniverseTypes::Sacn:
        return wxString::Format("s%u", GetId());
    case tsUniverseTypes::ArtNet:
        return wxString::Format("a%02X", GetId());
    case tsUniverseTypes::Veldcast:
        return wxString::Format("n%u", GetId());
    default:
        return wxString();
    }
}

std::uint16_t tsUniverse::GetUniverseCode() const
{
    return EncodeUniverseCode(GetUniverseNumber(), GetUniverseType());
}

void tsUniverse::ShowSacnItems(bool show)
{
    if (show)
    {
        m_SendersCategory.m_Flags &= ~std::uint32_t(kbPROP_HIDDEN);
        m_ExpectedSenders.m_Flags &= ~std::uint32_t(kbPROP_HIDDEN);
    }
    else
    {
        m_SendersCategory.m_Flags |= kbPROP_HIDDEN;
        m_ExpectedSenders.m_Flags |= kbPROP_HIDDEN;
    }
}

bool tsUniverse::ApplyType()
{
    const int type = GetUniverseType();
    m_IdDisplayBase = type == tsUniverseTypes::ArtNet && m_HexAtCreation ? 16 : 10;
    bool valid = false;
    switch (type)
    {
    case tsUniverseTypes::Sacn:
        valid = IsUniverseNumberInRange(type, GetId());
        if (valid && !m_ReceiverFree && Services().network != nullptr)
        {
            Services().network->JoinSacnUniverse(GetId());
        }
        ShowSacnItems(true);
        if (m_ExpectedSenders.GetValue() == 0)
        {
            m_ExpectedSenders.SetValue(1);
        }
        m_Id.SetRange(1, 63999);
        break;
    case tsUniverseTypes::ArtNet:
        ShowSacnItems(false);
        m_Id.SetRange(0, 32766);
        valid = IsUniverseNumberInRange(type, GetId());
        break;
    case tsUniverseTypes::Veldcast:
        m_Id.SetRange(1, 128);
        valid = IsUniverseNumberInRange(type, GetId());
        break;
    default:
        return false;
    }
    SyncKey();
    return valid;
}

bool tsUniverse::InitFrameRing()
{
    std::uint64_t capacity = 1;
    if (m_LogEnable.GetValue() && !m_SingleFrame)
    {
        capacity = std::uint64_t(m_LogTime.GetValue()) * FramesPerSecond;
        if (capacity == 0)
        {
            capacity = 1;
        }
    }
    // The old ring is released before the new one is counted against the budget; meanwhile
    // the receive path writes into a ring of one frame.
    tsUniverseFrameRing old;
    {
        std::lock_guard lock(m_Lock);
        m_Ring.Swap(old);
    }
    old.Allocate(1);
    tsUniverseFrameRing fresh;
    const bool granted = fresh.Allocate(capacity);
    {
        std::lock_guard lock(m_Lock);
        m_Ring.Swap(fresh);
    }
    if (!granted && !g_ringRefusalLogged.exchange(true))
    {
        Log(wxString::Format(
                "Universe logging of %llu frames (%llu MB) was refused: it exceeds "
                "the memory that logging may use. Only the current frame is kept.",
                static_cast<unsigned long long>(capacity),
                static_cast<unsigned long long>((capacity * sizeof(tsUniverseFrame)) >> 20)),
            true);
    }
    return granted;
}

std::uint32_t tsUniverse::GetRingCapacity() const
{
    std::lock_guard lock(m_Lock);
    return m_Ring.Capacity();
}

void tsUniverse::OnPropertyChanged(const wxString& name)
{
    if (name == "GenericUniverse Type")
    {
        const int oldType = m_KeyType.load();
        const std::uint32_t oldNumber = m_KeyNumber.load();
        ApplyType();
        const bool sacn = GetUniverseType() == tsUniverseTypes::Sacn;
        if (!sacn && Services().network != nullptr && !m_ReceiverFree &&
            IsUniverseNumberInRange(tsUniverseTypes::Sacn, GetId()))
        {
            Services().network->LeaveSacnUniverse(GetId());
        }
        ShowSacnItems(sacn);
        if (oldType != GetUniverseType() && !m_ReceiverFree)
        {
            ForgetReceivers(oldType, oldNumber);
        }
    }
    else if (name == "GenericUniverse Color")
    {
        if (Services().network != nullptr)
        {
            Services().network->SendUniverseList();
        }
    }
    else if (name == "Universe_LoggingEnable Logging" || name == "Universe_LoggingMinimum Log Time")
    {
        if (!InitFrameRing())
        {
            kbShowMessage(wxString::Format("Logging %u seconds of this universe needs more memory "
                                           "than logging may use; only the current frame is "
                                           "kept.",
                                           m_LogTime.GetValue()),
                          "Universe Logging", wxOK | wxICON_WARNING);
        }
    }
}

void tsUniverse::LoadFromXml(wxXmlNode* element)
{
    tsObjectWithPropertiesDV::LoadFromXml(element);
    SyncKey();
}

bool tsUniverse::IsDescribedAsUniverse() const
{
    // A wide literal: comparing with a narrow one converts it through the C library's
    // locale at every call.
    return m_Description.GetValueRef() == L"Universe";
}

wxString tsUniverse::GetValueString(const wxString& name)
{
    if (name == "GenericSender")
    {
        return GetSenderText();
    }
    return tsObjectWithPropertiesDV::GetValueString(name);
}

wxArrayString tsUniverse::GetColumnNames()
{
    wxArrayString names;
    names.Add("GenericDescription");
    names.Add("GenericUniverse Type");
    names.Add("GenericUniverseID");
    return names;
}

int tsUniverse::GetTreeImage(int kind)
{
    if (kind != 0)
    {
        return -1;
    }
    switch (GetStatus())
    {
    case StatusNone:
        return 0;
    case StatusLost:
        return 3;
    case StatusNormal:
        return 1;
    case StatusMultiple:
    case StatusSacnCount:
        return 2;
    default:
        return -1;
    }
}

int tsUniverse::Compare(kbObjectWithProperties* other)
{
    auto* u = dynamic_cast<tsUniverse*>(other);
    if (other == nullptr || other->GetValueText("GenericDescription") != m_Description.GetValue() ||
        u == nullptr)
    {
        return 0;
    }
    if (GetUniverseType() != u->GetUniverseType())
    {
        return GetUniverseType() > u->GetUniverseType() ? 1 : -1;
    }
    if (GetId() != u->GetId())
    {
        return GetId() > u->GetId() ? 1 : -1;
    }
    return 0;
}

void tsUniverse::AddFixture(kbObjectWithProperties* fixture, bool notify)
{
    if (m_Fixtures == nullptr || fixture == nullptr)
    {
        return;
    }
    // The pool holds each fixture once (only this adds to it): one that joined last (its part,
    // then its part's first parameter) is already where adding it again would put it, and the
    // search for a copy walks every fixture of the universe.
    const kbObjectWithPropertiesPool& members = m_Fixtures->GetObjects();
    if (members.empty() || members.back() != fixture)
    {
        m_Fixtures->Add(fixture, true);
        if (auto* joined = dynamic_cast<tsFixture*>(fixture))
        {
            joined->NoteJoinedUniverse(this, true);
        }
    }
    if (notify)
    {
        NotifyPatchChanged();
    }
}

void tsUniverse::RemoveFixture(kbObjectWithProperties* fixture, bool notify)
{
    if (m_Fixtures == nullptr || fixture == nullptr)
    {
        return;
    }
    m_Fixtures->Remove(fixture, true, true, false);
    if (auto* left = dynamic_cast<tsFixture*>(fixture))
    {
        left->NoteJoinedUniverse(this, false);
    }
    if (notify)
    {
        NotifyPatchChanged();
    }
}

void tsUniverse::NotifyPatchChanged()
{
    SendEvent(tsEVT_UNIVERSE_PATCH_CHANGED, nullptr, -1, wxString());
}

kbObjectWithPropertiesPool tsUniverse::GetFixtures() const
{
    return m_Fixtures != nullptr ? m_Fixtures->GetObjects() : kbObjectWithPropertiesPool();
}

int tsUniverse::GetNextFreeAddress(const kbObjectWithProperties* fixture) const
{
    return tsMultiPatchProperty::GetNextFreeAddress(this, fixture);
}

const std::vector<std::int32_t>& tsUniverse::GetChannelFixtureIds(int channel) const
{
    static const std::vector<std::int32_t> none;
    if (channel < 1 || channel > Channels || m_ChannelFixtureIds == nullptr)
    {
        return none;
    }
    return (*m_ChannelFixtureIds)[static_cast<std::size_t>(channel - 1)];
}

const std::vector<std::int32_t>* tsUniverse::AddChannelFixtureId(int channel, std::int32_t id)
{
    if (channel < 1 || channel > Channels)
    {
        return nullptr;
    }
    if (m_ChannelFixtureIds == nullptr)
    {
        m_ChannelFixtureIds = std::make_unique<std::array<std::vector<std::int32_t>, Channels>>();
    }
    std::vector<std::int32_t>& ids = (*m_ChannelFixtureIds)[static_cast<std::size_t>(channel - 1)];
    ids.push_back(id);
    return &ids;
}

void tsUniverse::ClearChannelFixtureIds()
{
    if (m_ChannelFixtureIds == nullptr)
    {
        return;
    }
    for (std::vector<std::int32_t>& ids : *m_ChannelFixtureIds)
    {
        ids.clear();
    }
}

const kbObjectWithPropertiesPool* tsUniverse::ShowUniverses()
{
    return ShowList();
}

const kbObjectWithPropertiesPool& tsUniverse::ShowUniverseList()
{
    static const kbObjectWithPropertiesPool empty;
    const kbObjectWithPropertiesPool* universes = ShowList();
    return universes != nullptr ? *universes : empty;
}

void tsUniverse::SetShowUniverses(const kbObjectWithPropertiesPool* universes,
                                  std::function<std::uint64_t()> changes)
{
    ShowList() = universes;
    ShowIndex& index = ShowListIndex();
    index.changes = universes != nullptr ? std::move(changes) : nullptr;
    index.byKey.clear();
    index.built = false;
}

tsUniverse* tsUniverse::FindInList(const kbObjectWithPropertiesPool& universes, int type,
                                   int number)
{
    if (type == -1 || number == -1)
    {
        return nullptr;
    }
    for (kbObjectWithProperties* object : universes)
    {
        auto* u = dynamic_cast<tsUniverse*>(object);
        if (u != nullptr && u->GetUniverseType() == type && u->GetUniverseNumber() == number)
        {
            return u;
        }
    }
    return nullptr;
}

tsUniverse* tsUniverse::Find(int number, int type)
{
    const kbObjectWithPropertiesPool* list = ShowUniverses();
    if (list == nullptr)
    {
        return nullptr;
    }
    ShowIndex& index = ShowListIndex();
    if (!index.changes)
    {
        return FindInList(*list, type, number);
    }
    if (type == -1 || number == -1)
    {
        return nullptr;
    }
    const std::uint64_t generation = index.changes() + KeyChangeCount();
    if (!index.built || generation != index.generation)
    {
        index.byKey.clear();
        for (kbObjectWithProperties* object : *list)
        {
            if (auto* u = dynamic_cast<tsUniverse*>(object))
            {
                // The first in list order wins, as the walk finds it.
                index.byKey.emplace(IndexKey(u->GetUniverseType(), u->GetUniverseNumber()), u);
            }
        }
        index.generation = generation;
        index.built = true;
    }
    const auto it = index.byKey.find(IndexKey(type, number));
    return it != index.byKey.end() ? it->second : nullptr;
}

std::uint64_t tsUniverse::NextSerial()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

tsUniverse* tsUniverse::CreateInPool(kbPool& pool, int number, int type, bool place)
{
    if (!IsValidUniverse(number, type))
    {
        return nullptr;
    }
    const tsUniverseServices& services = Services();
    auto universe = std::make_unique<tsUniverse>();
    universe->SetName(tsUniverseAddress(type, number).GetText());
    universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
    universe->SetUniverseType(type);
    if (services.nextPaletteIndex)
    {
        universe->m_UniverseColour.SetValue(GetPaletteColour(services.nextPaletteIndex()));
    }
    universe->ApplyType();
    if (place && services.placeNewObject)
    {
        services.placeNewObject(universe.get());
    }
    if (!pool.Add(universe.get(), false))
    {
        return nullptr;
    }
    tsUniverse* u = universe.release();
    // Not a queued event with the pointer: a show load or a removal may delete the universe
    // before the notice is handled, and every listener would then read a freed object. Nor
    // the pool's bare pointer: its show may be closed by then.
    // The console application is enough (and all that headless tools have): wxTheApp would
    // cast it to the window application.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
    {
        app->CallAfter(
            [serial = u->GetSerial(), target = &pool, alive = pool.Lifetime()]
            {
                if (!alive.expired())
                {
                    SendAddedNotice(*target, serial);
                }
            });
    }
    return u;
}

void tsUniverse::SendAddedNotice(kbPool& pool, std::uint64_t serial)
{
    // From the end: the universe was appended, and a flood makes thousands of them in a
    // row, each notice walking the whole pool from the front otherwise.
    const kbObjectWithPropertiesPool& objects = pool.GetObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        auto* pooled = dynamic_cast<tsUniverse*>(*it);
        if (pooled != nullptr && pooled->GetSerial() == serial)
        {
            pool.SendEvent(kbEVT_POOL_CHANGED, pooled, kbPOOL_OBJECT_ADDED);
            return;
        }
    }
}

tsUniverse* tsUniverse::FindOrCreate(int number, int type)
{
    if (number == -1 || type == -1)
    {
        return nullptr;
    }
    if (tsUniverse* existing = Find(number, type))
    {
        return existing;
    }
    const std::uint64_t indexedAt = ShowListIndex().generation;
    const tsUniverseServices& services = Services();
    if (services.pool == nullptr)
    {
        return nullptr;
    }
    tsUniverse* u = CreateInPool(*services.pool, number, type, true);
    if (u == nullptr)
    {
        return nullptr;
    }
    // The Find above left the index current; since then only the new universe, which the
    // list does not hold yet, changed its key.
    ShowIndex& index = ShowListIndex();
    const bool indexCurrent = index.built && index.changes && index.generation == indexedAt;
    if (indexCurrent)
    {
        index.generation = index.changes() + KeyChangeCount();
    }
    if (services.appendToUniverseList && !services.appendToUniverseList(u))
    {
        DebugPrint("Why do I get here?\n");
    }
    if (indexCurrent && index.changes() + KeyChangeCount() == index.generation + 1)
    {
        // The append was the only change: the index takes the new universe rather than
        // being built again for the next number of a burst.
        index.byKey.emplace(IndexKey(type, number), u);
        index.generation += 1;
    }
    return u;
}

tsUniverse* tsUniverse::FindOrCreateFromNetwork(int number, int type)
{
    // User-interface thread only, like every change of the show.
    static bool limitLogged = false;
    const auto limit = static_cast<std::size_t>(std::max(1, gSettings.MaxNetworkUniverses.Get()));
    if (ShowUniverseList().size() >= limit)
    {
        // Not even looked up: past the limit a flood asks for thousands of numbers, and a
        // receive thread finds a universe that the show has by itself.
        if (!limitLogged)
        {
            limitLogged = true;
            const wxString text = wxString::Format(
                "Universe limit of %d reached: universes heard on the network are no longer "
                "added to the show.",
                static_cast<int>(limit));
            // No alert sound: a flood is no reason to beep, and the line stays unique.
            if (Services().log)
            {
                Services().log(text, nullptr, false);
            }
            // Also traced: the moment a flood was cut off is worth finding afterwards.
            DebugPrint(text + "\n");
        }
        return nullptr;
    }
    limitLogged = false;
    return FindOrCreate(number, type);
}

void tsUniverse::RemoveSenderFromAll(std::uint32_t address)
{
    if (const kbObjectWithPropertiesPool* list = ShowUniverses())
    {
        for (kbObjectWithProperties* object : *list)
        {
            if (auto* u = dynamic_cast<tsUniverse*>(object))
            {
                u->RemoveSender(address);
            }
        }
    }
}

void tsUniverse::RemoveMemberFromAll(kbObjectWithProperties* member)
{
    if (const kbObjectWithPropertiesPool* list = ShowUniverses())
    {
        for (kbObjectWithProperties* object : *list)
        {
            auto* u = dynamic_cast<tsUniverse*>(object);
            if (u != nullptr && u->m_Fixtures != nullptr && u->m_Fixtures->Contains(member))
            {
                u->RemoveFixture(member, true);
            }
        }
    }
}

namespace
{
// Why a universe of that type and number cannot be loaded.
wxString DroppedReason(int type, std::uint32_t number)
{
    const wxString left = _("left out, ");
    switch (type)
    {
    case tsUniverseTypes::Sacn:
        return left +
               wxString::Format(_("sACN universes are numbered 1 to 63999, not %u."), number);
    case tsUniverseTypes::ArtNet:
        return left +
               wxString::Format(_("Art-Net universes are numbered 0 to 32766 in the file, not %u."),
                                number);
    case tsUniverseTypes::Veldcast:
        return left +
               wxString::Format(_("Veldcast universes are numbered 1 to 128, not %u."), number);
    default:
        return left + wxString::Format(_("its type %d is none of sACN (0), Art-Net (1) and "
                                         "Veldcast (2)."),
                                       type);
    }
}
} // namespace

int tsUniverse::LoadUniverses(const wxXmlNode* section, kbPool& pool, HeldUniverses heldRule,
                              tsSingleTypeList* list)
{
    int added = 0;
    if (section == nullptr)
    {
        return 0;
    }
    // Numbers the show holds already: a second universe of one number is kept (nothing of the
    // file is lost) but named in the notes, as only the first one meets the network.
    std::set<std::pair<int, std::uint32_t>> held;
    for (const tsUniverse* u : kbPoolObjectsOf<tsUniverse>(&pool))
    {
        held.emplace(u->GetUniverseType(), u->GetId());
    }
    for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("Universe"))
        {
            continue;
        }
        if (!kbXmlDigestServe::Between())
        {
            break;
        }
        auto universe = std::make_unique<tsUniverse>(false, 0);
        universe->LoadFromXml(child);
        // The kind is no user value: a file without it must not make a universe that the
        // universe list and the filters then miss.
        universe->m_Description.SetValue(L"Universe");
        if (universe->m_LogEnable.GetValue())
        {
            universe->InitFrameRing();
        }
        const int type = universe->GetUniverseType();
        const std::uint32_t number = universe->GetId();
        const wxString name = L"Universe \"" + universe->GetName() + L"\"";
        kbLoadNotes::Describe(universe.get(), name);
        if (universe->m_Id.LastReadFailed())
        {
            // Its number is noted as unreadable; any number made of it would be another
            // universe.
            kbLoadNotes::Add(nullptr, name + ": " + _("it was not loaded."));
            continue;
        }
        if (!universe->ApplyType())
        {
            DebugPrint(wxString::Format("Universe \"%s\" left out: %u is no universe of type %d\n",
                                        universe->GetName(), number, type));
            kbLoadNotes::Add(nullptr, name + ": " + DroppedReason(type, number));
            continue;
        }
        const bool heldAlready = !held.emplace(type, number).second;
        if (heldAlready && heldRule == HeldUniverses::Skip)
        {
            kbLoadNotes::Add(nullptr, name + ": " +
                                          wxString::Format(_("the show has a universe %s "
                                                             "already; it was not imported."),
                                                           tsUniverseAddress::FormatName(
                                                               type, static_cast<int>(number))));
            continue;
        }
        if (heldAlready)
        {
            kbLoadNotes::Add(nullptr, name + ": " +
                                          wxString::Format(_("the show has a universe %s "
                                                             "already; both are kept."),
                                                           tsUniverseAddress::FormatName(
                                                               type, static_cast<int>(number))));
        }
        // Made by the load: no copy of it to search the pool for.
        if (pool.Add(universe.get(), false, true))
        {
            tsUniverse* u = universe.release();
            ++added;
            // The pool stays silent inside a load, yet the network items that follow bind
            // their ports through the list: without this each port made a second universe.
            const tsUniverseServices& services = Services();
            if (&pool == services.pool && services.appendToUniverseList)
            {
                services.appendToUniverseList(u);
            }
            if (list != nullptr)
            {
                list->AppendUnlessListed(u);
            }
        }
    }
    return added;
}

std::int32_t tsUniverse::NowStamp() const
{
    const platform::Clock* clock = Services().clock;
    const std::uint64_t ms =
        clock != nullptr ? clock->NowMs() : platform::SteadyClock::Instance().NowMs();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void tsUniverse::Log(const wxString& text, bool alert) const
{
    if (Services().log)
    {
        Services().log(text, this, alert);
    }
    else
    {
        DebugPrint(text + "\n");
    }
}

// ---- Receive path -------------------------------------------------------------------------

tsUniverseSender* tsUniverse::FindRecord(std::uint32_t address)
{
    for (auto& record : m_Senders)
    {
        if (record->address == address)
        {
            return record.get();
        }
    }
    return nullptr;
}

void tsUniverse::SelectSender(std::uint32_t sender, tsReceiverCacheEntry& entry)
{
    bool refused = false;
    SelectSenderLocked(sender, &entry, refused);
}

void tsUniverse::SelectSender(std::uint32_t sender)
{
    bool refused = false;
    SelectSenderLocked(sender, nullptr, refused);
}

void tsUniverse::SelectSenderLocked(std::uint32_t sender, tsReceiverCacheEntry* entry,
                                    bool& refused)
{
    {
        std::lock_guard lock(m_Lock);
        if (entry != nullptr)
        {
            m_LastEntry = entry;
        }
        if (tsUniverseSender* record = FindRecord(sender))
        {
            m_CurrentSender = record;
            m_NextRecord.store(record, std::memory_order_relaxed);
            return;
        }
    }
    // The broadcast list is an immutable snapshot, safe to read here.
    if (sender == 0 || IsBroadcastAddress(sender))
    {
        refused = true;
        return;
    }
    auto record = std::make_unique<tsUniverseSender>();
    record->address = sender;
    record->receiverEntry = entry;
    // The network item is looked up on the user-interface thread, in the once-a-second step.
    std::lock_guard lock(m_Lock);
    if (m_Senders.size() >= MaxSenders)
    {
        // Every record costs 512 bytes and a walk per packet: spoofed sources stop here.
        // Its packets then find no current record of their own and are dropped.
        m_SenderLimitHit = true;
        m_WarningsPending.store(true);
        WakeTicks();
        refused = true;
        return;
    }
    m_Senders.insert(m_Senders.begin(), std::move(record));
    // A new record holds no values yet: the next frame is stored as other values.
    m_LastFrameSender = 0;
    m_CurrentSender = m_Senders.front().get();
    m_NextRecord.store(m_CurrentSender, std::memory_order_relaxed);
    // Under the lock that the falling asleep takes: a first sender is never missed.
    WakeTicks();
}

void tsUniverse::EndSender(std::uint32_t sender)
{
    std::unique_ptr<tsUniverseSender> removed;
    std::lock_guard lock(m_Lock);
    const auto it = std::find_if(m_Senders.begin(), m_Senders.end(),
                                 [sender](const auto& r) { return r->address == sender; });
    if (it == m_Senders.end())
    {
        return;
    }
    if ((*it)->receiverEntry != nullptr)
    {
        (*it)->receiverEntry->lastSender = 0;
    }
    if (m_CurrentSender == it->get())
    {
        m_CurrentSender = nullptr;
    }
    removed = std::move(*it);
    m_Senders.erase(it);
}

std::span<const std::byte> tsUniverse::ReceiveHotFields() const noexcept
{
    const auto* first = reinterpret_cast<const std::byte*>(&m_Lock);
    const auto* end = reinterpret_cast<const std::byte*>(&m_NextFrame + 1);
    return {first, static_cast<std::size_t>(end - first)};
}

void tsUniverse::PrefetchReceive() const noexcept
{
    // Used next: the fields of the sender's record that every packet writes (its values only
    // when they move) and the ring's frame, compared and written.
    const auto fetch = [](const void* at, std::size_t bytes)
    {
        if (at == nullptr)
        {
            return;
        }
        // Every line the bytes touch, also when they do not start on one.
        const auto first = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{63};
        const auto end = reinterpret_cast<std::uintptr_t>(at) + bytes;
        for (std::uintptr_t line = first; line < end; line += 64)
        {
            __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
        }
    };
    fetch(m_NextRecord.load(std::memory_order_relaxed), offsetof(tsUniverseSender, data));
    fetch(m_NextFrame.load(std::memory_order_relaxed), sizeof(tsUniverseFrame));
}

void tsUniverse::ReceiveArtDmx(std::uint32_t sender, std::uint8_t sequence,
                               std::span<const std::uint8_t> values)
{
    ProcessData(values, sender, tsUniverseSender::ArtNetCountdown, sequence, -1);
}

void tsUniverse::ReceiveSacn(std::uint32_t sender, std::uint8_t priority,
                             std::span<const std::uint8_t> values, std::uint8_t sequence)
{
    ProcessData(values, sender, tsUniverseSender::SacnCountdown, sequence, priority);
}

void tsUniverse::ReceiveVeldcast(std::uint32_t sender, std::span<const std::uint8_t> values)
{
    ProcessData(values, sender, tsUniverseSender::ArtNetCountdown, 0, -1);
}

void tsUniverse::ReceiveMaskedData(std::uint32_t sender, std::span<const std::uint8_t, 512> values,
                                   std::span<const std::uint8_t, 64> mask)
{
    SelectSender(sender);
    ProcessData(values, sender, tsUniverseSender::SacnCountdown, 0, 0);
    std::lock_guard lock(m_Lock);
    for (std::size_t i = 0; i < 512; ++i)
    {
        const bool set = (mask[i / 8] >> (i % 8)) & 1;
        m_OverrideFlags[i] = set ? 1 : 0;
        m_OverrideValues[i] = set ? values[i] : 0;
    }
    m_OverridesTouched = true;
    ++m_OverrideEdits;
    ValuesMoved();
    WakeTicks();
    NextGeneration();
}

void tsUniverse::ProcessData(std::span<const std::uint8_t> data, std::uint32_t address,
                             std::int32_t countdown, std::uint8_t sequence, std::int32_t priority)
{
    std::lock_guard lock(m_Lock);
    tsUniverseSender* record = m_CurrentSender;
    if (record == nullptr || record->address != address)
    {
        // No record for this source (refused, or removed while the receive thread still
        // remembered it): have the next packet select a sender again.
        if (m_LastEntry != nullptr)
        {
            m_LastEntry->lastSender = 0;
        }
        return;
    }
    record->countdown = countdown;
    if (record->priority != priority)
    {
        if (priority > gSettings.MaxToleratedSacnPriority &&
            m_PendingPriorityWarnings.size() < MaxPendingWarnings)
        {
            m_PendingPriorityWarnings.push_back(priority);
            m_WarningsPending.store(true);
            WakeTicks();
        }
        record->priority = priority;
    }
    ++m_PacketCounter;
    m_LastSequence = sequence;
    const std::size_t count = data.size();
    const bool sameLength = m_LastFrameLength == static_cast<std::int32_t>(count);
    m_LastFrameLength = static_cast<std::int32_t>(count);
    if (count == 0 || count > 512)
    {
        return;
    }
    // A steady stream: the frame stored last was this sender's, as long (its tail zeroed then)
    // and with these values, and the sender's record holds them too. The views are told of
    // other values only, only those are copied to the record, and a ring of one frame only
    // takes the new stamp: a steady stream touches one copy of its values, never writing it.
    const bool steady = sameLength && m_LastFrameSender == address && m_Ring.StoredCount() > 0 &&
                        std::memcmp(m_Ring.Current().values.data(), data.data(), count) == 0;
    if (steady)
    {
        m_Ring.WriteAgain(NowStamp(), data);
    }
    else
    {
        m_Ring.Write(NowStamp(), data);
        m_LastFrameSender = address;
        ValuesMoved();
        std::memcpy(record->data.data(), data.data(), count);
        std::memset(record->data.data() + count, 0, 512 - count);
    }
    m_NextFrame.store(m_Ring.Next(), std::memory_order_relaxed);
    if (m_ActivityTracking)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::uint8_t v = data[i];
            std::uint8_t& activity = m_Activity[i];
            if (v != m_PreviousValues[i])
            {
                activity = static_cast<std::uint8_t>(std::min(255, activity + 20));
                m_PreviousValues[i] = v;
            }
            else if (activity != 0)
            {
                activity = static_cast<std::uint8_t>(std::max(1, activity - 20));
            }
        }
    }
    NextGeneration();
}

void tsUniverse::RemoveSender(std::uint32_t address)
{
    std::vector<std::unique_ptr<tsUniverseSender>> removed;
    {
        std::lock_guard lock(m_Lock);
        for (auto it = m_Senders.begin(); it != m_Senders.end();)
        {
            if ((*it)->address != address)
            {
                ++it;
                continue;
            }
            if ((*it)->receiverEntry != nullptr)
            {
                (*it)->receiverEntry->lastSender = 0;
            }
            if (m_CurrentSender == it->get())
            {
                m_CurrentSender = nullptr;
            }
            removed.push_back(std::move(*it));
            it = m_Senders.erase(it);
        }
    }
}

// ---- Readers ------------------------------------------------------------------------------

const tsUniverseSender* tsUniverse::ActiveRecord() const
{
    if (m_Senders.empty())
    {
        return nullptr;
    }
    if (GetUniverseType() != tsUniverseTypes::Sacn)
    {
        return m_Senders.front().get();
    }
    const tsUniverseSender* best = nullptr;
    for (const auto& record : m_Senders)
    {
        if (best == nullptr || record->priority > best->priority)
        {
            best = record.get();
        }
    }
    return best;
}

std::optional<tsUniverseSender> tsUniverse::GetActiveSender() const
{
    std::lock_guard lock(m_Lock);
    const tsUniverseSender* record = ActiveRecord();
    if (record == nullptr)
    {
        return std::nullopt;
    }
    return *record;
}

std::vector<tsUniverseSender> tsUniverse::GetSenders() const
{
    std::lock_guard lock(m_Lock);
    std::vector<tsUniverseSender> copies;
    copies.reserve(m_Senders.size());
    for (const auto& record : m_Senders)
    {
        copies.push_back(*record);
    }
    return copies;
}

std::size_t tsUniverse::GetSenderCount() const
{
    std::lock_guard lock(m_Lock);
    return m_Senders.size();
}

int tsUniverse::GetChannelValue(int channel) const
{
    if (channel < 1 || channel > Channels)
    {
        return 0;
    }
    std::lock_guard lock(m_Lock);
    if (GetUniverseType() == tsUniverseTypes::Sacn)
    {
        const tsUniverseSender* record = ActiveRecord();
        return record == nullptr ? 0 : record->data[static_cast<std::size_t>(channel - 1)];
    }
    return m_Ring.Current().values[static_cast<std::size_t>(channel - 1)];
}

int tsUniverse::GetDataValue(int channel) const
{
    if (channel < 1 || channel > Channels)
    {
        return 0;
    }
    std::lock_guard lock(m_Lock);
    return m_Ring.Current().values[static_cast<std::size_t>(channel - 1)];
}

int tsUniverse::GetEffectiveValue(int channel) const
{
    if (channel < 1 || channel > Channels)
    {
        return 0;
    }
    const auto i = static_cast<std::size_t>(channel - 1);
    std::lock_guard lock(m_Lock);
    switch (m_OverrideFlags[i])
    {
    case 0:
        return m_Ring.Current().values[i];
    case 1:
        return m_OverrideValues[i];
    default:
        return 0;
    }
}

int tsUniverse::GetCurrentValue(int index) const
{
    if (index < 0 || index >= Channels)
    {
        return -1;
    }
    {
        std::lock_guard lock(m_Lock);
        if (m_OverrideFlags[static_cast<std::size_t>(index)] == 1)
        {
            return m_OverrideValues[static_cast<std::size_t>(index)];
        }
    }
    if (GetStatus() > StatusLost)
    {
        return GetChannelValue(index + 1);
    }
    return -1;
}

int tsUniverse::GetChannelOverride(int index) const
{
    if (index < 0 || index >= Channels)
    {
        return -1;
    }
    std::lock_guard lock(m_Lock);
    const auto i = static_cast<std::size_t>(index);
    return m_OverrideFlags[i] == 1 ? m_OverrideValues[i] : -1;
}

void tsUniverse::SetChannelOverride(int index, int value)
{
    if (index < 0 || index >= Channels || value < -1 || value > 255)
    {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    std::lock_guard lock(m_Lock);
    m_OverrideFlags[i] = value == -1 ? 0 : 1;
    m_OverrideValues[i] = value == -1 ? 0 : static_cast<std::uint8_t>(value);
    m_OverridesTouched = true;
    ++m_OverrideEdits;
    ValuesMoved();
    WakeTicks();
    NextGeneration();
}

bool tsUniverse::HasOverrides() const
{
    std::lock_guard lock(m_Lock);
    return std::any_of(m_OverrideFlags.begin(), m_OverrideFlags.end(),
                       [](std::uint8_t f) { return f == 1; });
}

bool tsUniverse::DataDiffers(std::span<const std::uint8_t, 512> values,
                             const std::uint8_t* flags) const
{
    std::lock_guard lock(m_Lock);
    if (flags == nullptr)
    {
        return std::memcmp(values.data(), m_Ring.Current().values.data(), 512) != 0;
    }
    return std::memcmp(values.data(), m_OverrideValues.data(), 512) != 0 ||
           std::memcmp(flags, m_OverrideFlags.data(), 512) != 0;
}

void tsUniverse::SnapshotData()
{
    std::lock_guard lock(m_Lock);
    m_Activity.fill(0);
    m_PreviousValues = m_Ring.Current().values;
}

void tsUniverse::SetActivityTracking(bool on)
{
    std::lock_guard lock(m_Lock);
    m_ActivityTracking = on;
}

int tsUniverse::GetActivity(int index) const
{
    if (index < 0 || index >= Channels)
    {
        return 0;
    }
    std::lock_guard lock(m_Lock);
    return m_Activity[static_cast<std::size_t>(index)];
}

bool tsUniverse::GetHistoryFrame(std::uint32_t back, std::uint32_t position,
                                 tsUniverseFrame& frame) const
{
    std::lock_guard lock(m_Lock);
    const tsUniverseFrame* stored = m_Ring.History(back, position);
    if (stored == nullptr)
    {
        return false;
    }
    frame = *stored;
    return true;
}

std::uint32_t tsUniverse::GetRingWriteIndex() const
{
    std::lock_guard lock(m_Lock);
    return m_Ring.WriteIndex();
}

tsUniverseSnapshot tsUniverse::TakeSnapshot() const
{
    tsUniverseSnapshot s;
    s.status = GetStatus();
    s.framesPerSecond = m_FramesPerSecond;
    std::lock_guard lock(m_Lock);
    s.data = m_Ring.Current().values;
    s.overrideValues = m_OverrideValues;
    s.overrideFlags = m_OverrideFlags;
    if (const tsUniverseSender* record = ActiveRecord())
    {
        s.hasActiveSender = true;
        s.activeData = record->data;
        s.activeAddress = record->address;
        s.activePriority = record->priority;
    }
    s.senderCount = static_cast<std::int32_t>(m_Senders.size());
    s.lastFrameLength = m_LastFrameLength;
    s.generation = m_Generation.load(std::memory_order_relaxed);
    return s;
}

int tsUniverse::GetLastFrameLength() const
{
    std::lock_guard lock(m_Lock);
    return m_LastFrameLength;
}

wxString tsUniverse::GetSenderText() const
{
    const std::vector<tsUniverseSender> senders = GetSenders();
    if (senders.empty())
    {
        return "-";
    }
    const bool sacn = GetUniverseType() == tsUniverseTypes::Sacn;
    wxString text;
    for (const tsUniverseSender& s : senders)
    {
        if (!text.empty())
        {
            text += " | ";
        }
        wxString name;
        if (s.networkItem != nullptr)
        {
            name = s.networkItem->GetValueText("GenericName");
        }
        text += name.empty() ? wxString(IpToString(s.address)) : name;
        if (sacn)
        {
            text += wxString::Format(", Priority: %d", s.priority);
        }
    }
    return text.Trim(true).Trim(false);
}

// ---- Ageing and status --------------------------------------------------------------------

void tsUniverse::UpdateInfo()
{
    m_Info.SetCounts(m_InfoLength, m_InfoRate);
}

void tsUniverse::HandOffOverrides()
{
    tsUniverseOverrideFrame frame;
    {
        std::lock_guard lock(m_Lock);
        m_HandedOffValues = m_OverrideValues;
        m_HandedOffFlags = m_OverrideFlags;
    }
    frame.number = GetUniverseNumber();
    frame.type = GetUniverseType();
    frame.flags = m_HandedOffFlags;
    frame.values = m_HandedOffValues;
    if (Services().handOffOverrides)
    {
        Services().handOffOverrides(frame);
    }
}

void tsUniverse::ShowNewValues()
{
    const std::uint32_t changes = m_ValueChanges.load(std::memory_order_relaxed);
    if (changes == m_ValueChangesShown)
    {
        return;
    }
    m_ValueChangesShown = changes;
    LiveChanged();
    if (m_Fixtures)
    {
        for (kbObjectWithProperties* fixture : m_Fixtures->GetObjects())
        {
            if (auto* shown = dynamic_cast<kbCanvasObjectWithProperties*>(fixture))
            {
                shown->LiveChanged();
            }
        }
    }
}

void tsUniverse::ValuesMoved()
{
    // In one order with TakeNewValuesAsk: an ask taken after the exchange below sees the
    // count; one taken before it leaves the flag down, and the exchange tells again.
    m_ValueChanges.fetch_add(1, std::memory_order_seq_cst);
    if (!m_NewValuesAsked.load(std::memory_order_seq_cst) &&
        !m_NewValuesAsked.exchange(true, std::memory_order_seq_cst) && Services().showNewValues)
    {
        Services().showNewValues(this);
    }
}

void tsUniverse::TakeNewValuesAsk()
{
    m_NewValuesAsked.store(false, std::memory_order_seq_cst);
    // The caller's HasNewValues reads the count behind this.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void tsUniverse::WakeTicks()
{
    // Both exchanged: a universe is asleep or resting, never both, and either needs the call.
    const bool asleep = m_Asleep.exchange(false);
    const bool resting = m_Resting.exchange(false);
    if ((asleep || resting) && Services().wakeUniverse)
    {
        Services().wakeUniverse(this);
    }
}

long tsUniverse::TakeRest()
{
    if (m_OverridesTouched || m_TickAccumulator >= 1000 || m_Asleep.load())
    {
        return 0;
    }
    // Set before the warnings are read, as a receive thread sets its warning before it reads
    // this: either it wakes the universe or the universe sees the warning.
    m_Resting.store(true);
    if (m_WarningsPending.load())
    {
        m_Resting.store(false);
        return 0;
    }
    return 1000 - m_TickAccumulator;
}

void tsUniverse::OnTick(long elapsedMs)
{
    // Ticked, it is awake, whoever ticks it.
    m_Asleep.store(false, std::memory_order_relaxed);
    m_Resting.store(false, std::memory_order_relaxed);
    // The flag spares thousands of quiet universes a lock on every tick.
    std::vector<std::int32_t> warnings;
    bool senderLimitHit = false;
    // Read before the exchange, so a quiet universe's tick writes nothing shared.
    if (m_WarningsPending.load(std::memory_order_relaxed) &&
        m_WarningsPending.exchange(false, std::memory_order_acquire))
    {
        std::lock_guard lock(m_Lock);
        warnings.swap(m_PendingPriorityWarnings);
        std::swap(senderLimitHit, m_SenderLimitHit);
    }
    if (senderLimitHit && !m_SenderLimitLogged)
    {
        m_SenderLimitLogged = true;
        Log(wxString::Format("Warning! More than %d senders: further senders are ignored.",
                             static_cast<int>(MaxSenders)),
            true);
    }
    for (std::int32_t priority : warnings)
    {
        Log(wxString::Format(
                "Warning! sACN Universe Priority %d is higher than the defined tolerated value.",
                priority),
            true);
    }

    m_TickAccumulator += elapsedMs;
    if (m_TickAccumulator >= 1000)
    {
        OncePerSecond();
    }
    // Only the user-interface thread writes overrides, so this thread may compare unlocked;
    // it compares only after a write, not 1 KB per universe on every tick.
    if (m_OverridesTouched)
    {
        m_OverridesTouched = false;
        if (m_OverrideValues != m_HandedOffValues || m_OverrideFlags != m_HandedOffFlags)
        {
            HandOffOverrides();
        }
    }
}

void tsUniverse::OncePerSecond()
{
    // Empty unless a sender expired; the other two keep their room from step to step.
    std::vector<std::unique_ptr<tsUniverseSender>> expired;
    std::vector<std::uint32_t>& unlinked = m_StepUnlinked;
    std::vector<kbObjectWithProperties*>& named = m_StepNamed;
    unlinked.clear();
    named.clear();
    std::size_t remaining = 0;
    std::int32_t packets = 0;
    std::int32_t length = 0;
    // What the lists and the plan view show of the senders (GetSenderText), as a stamp.
    std::uint64_t senders = 0;
    {
        std::lock_guard lock(m_Lock);
        for (auto it = m_Senders.begin(); it != m_Senders.end();)
        {
            tsUniverseSender* record = it->get();
            --record->countdown;
            if (record->countdown > 0)
            {
                if (record->networkItem == nullptr)
                {
                    unlinked.push_back(record->address);
                }
                else
                {
                    named.push_back(record->networkItem);
                }
                senders = MixStamp(MixStamp(senders, record->address),
                                   static_cast<std::uint32_t>(record->priority));
                ++it;
                continue;
            }
            if (m_CurrentSender == record)
            {
                m_CurrentSender = nullptr;
            }
            if (record->receiverEntry != nullptr)
            {
                record->receiverEntry->lastSender = 0;
            }
            expired.push_back(std::move(*it));
            it = m_Senders.erase(it);
        }
        remaining = m_Senders.size();
        packets = m_PacketCounter;
        m_PacketCounter = 0;
        length = m_LastFrameLength;
    }
    // Only this thread touches networkItem; the items are looked up without the lock, and a
    // receive thread may end a sender meanwhile and free its record: what was found goes to
    // the records still there.
    bool linked = false;
    if (Services().findNetworkItem && !unlinked.empty())
    {
        m_StepFound.clear();
        for (std::uint32_t address : unlinked)
        {
            m_StepFound.push_back(Services().findNetworkItem(address));
        }
        std::lock_guard lock(m_Lock);
        for (std::size_t k = 0; k < unlinked.size(); ++k)
        {
            tsUniverseSender* record =
                m_StepFound[k] != nullptr ? FindRecord(unlinked[k]) : nullptr;
            if (record != nullptr && record->networkItem == nullptr)
            {
                record->networkItem = m_StepFound[k];
                linked = true;
            }
        }
    }
    for (kbObjectWithProperties* item : named)
    {
        // A renamed network item renames its senders.
        const wxString name = item->GetValueText("GenericName");
        senders = MixStamp(senders, std::hash<std::wstring_view>{}(
                                        std::wstring_view(name.wc_str(), name.length())));
    }

    const int old = GetStatus();
    const bool sacn = GetUniverseType() == tsUniverseTypes::Sacn;
    const std::size_t expected = m_ExpectedSenders.GetValue();
    int status = old;
    if (remaining == 0)
    {
        status = old != StatusNone ? StatusLost : StatusNone;
    }
    else if (!sacn)
    {
        status = remaining == 1 ? StatusNormal : StatusMultiple;
    }
    else
    {
        status = remaining == expected ? StatusNormal : StatusSacnCount;
    }
    m_Status.store(status);
    if (status != old)
    {
        // The fixtures show received values only while data arrives.
        ValuesMoved();
        switch (status)
        {
        case StatusLost:
            Log("Lost", true);
            break;
        case StatusNormal:
            if (old == StatusMultiple || old == StatusSacnCount)
            {
                Log("Universe back normal", false);
            }
            else if (old == StatusLost)
            {
                Log("Back", false);
            }
            else if (old == StatusNone)
            {
                Log("Detected", false);
            }
            break;
        case StatusMultiple:
            Log("WARNING! Multiple Senders: " + GetSenderText(), true);
            break;
        case StatusSacnCount:
            Log("WARNING! sACN Number of Senders does not match: " + GetSenderText(), true);
            break;
        default:
            break;
        }
    }

    const auto now = static_cast<std::uint32_t>(NowStamp());
    const float seconds = static_cast<float>(now - m_LastRateTime) / 1000.0f;
    m_FramesPerSecond = seconds == 0.0f ? 0 : static_cast<std::int32_t>(packets / seconds);
    m_LastRateTime = now;

    // While receiving, the text written last is known; else it is read (it may be a copy's).
    const bool infoWasEmpty = remaining > 0 ? !m_InfoShown : m_Info.Text() == L"-";
    bool infoChanged = false;
    if (remaining > 0)
    {
        infoChanged = infoWasEmpty || length != m_InfoLength || m_FramesPerSecond != m_InfoRate;
        if (infoChanged)
        {
            m_InfoLength = length;
            m_InfoRate = m_FramesPerSecond;
            UpdateInfo();
        }
    }
    else if (!infoWasEmpty)
    {
        m_Info.SetValue("-");
        infoChanged = true;
    }
    m_InfoShown = remaining > 0;
    // Listeners redraw what they show of the universe; a steady stream changes none of it,
    // so thousands of receiving universes send nothing in most seconds.
    if (infoChanged || status != old || linked || senders != m_SendersShown)
    {
        ++m_RefreshesSent;
        LiveChanged();
        // The tree shows the name and the status picture: without a new status it is spared.
        SendEvent(kbEVT_OBJECT_REFRESH, nullptr, status != old ? -1 : kbREFRESH_TEXTS_ONLY,
                  wxString());
    }
    m_SendersShown = senders;
    m_TickAccumulator = 0;
    if (remaining == 0 && status == old && infoWasEmpty && !m_OverridesTouched)
    {
        // Nothing left for the next steps but the rate's time: the main timer may skip it.
        std::lock_guard lock(m_Lock);
        if (m_Senders.empty() && !m_WarningsPending.load())
        {
            m_Asleep.store(true);
        }
    }
}

void tsUniverse::CatchUp(long skippedMs)
{
    const long total = m_TickAccumulator + skippedMs;
    if (total < 1000)
    {
        m_TickAccumulator = total;
        return;
    }
    // The skipped once-a-second steps found no packets: only their time is kept.
    m_TickAccumulator = total % 1000;
    m_FramesPerSecond = 0;
    m_LastRateTime =
        static_cast<std::uint32_t>(NowStamp()) - static_cast<std::uint32_t>(m_TickAccumulator);
}
