/*
 * Models one lighting fixture: its editable properties, its binding to a library type, and the
 * live parameters that drive DMX universes. Binding comes first, since the type supplies the
 * names, the patch parts and the list of parameters; UpdatePatch then ties each parameter to the
 * universe and address of its part. Releases, highlights, macros and tests all work by writing
 * layered values into those parameters, and the status property is worked out from the layers
 * afterwards. Anything that takes time asks for ticks, and OnTick moves it on by the elapsed
 * milliseconds. Universes, the network partner and a matched RDM device are linked to the fixture
 * by raw pointers, so each link has to be undone before the fixture goes.
 */
#include "TessraObjects/Fixtures/tsFixture.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibMacro.h"
#include "FixtureLibrary/kbLibMacroStep.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbPropertyLayout.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "platform/HookSlot.h"
#include "Object/kbObjectXml.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsFixture, tsCanvasObjectClassBase);

namespace
{
const wxColour kTextColour(150, 150, 150);
constexpr std::uint32_t kIdFlags = 0x840;
// Fade time for the intensity that DimForMacro changed, used by StepMacro when the macro runs out
// of steps.
constexpr int kIntensityReleaseMs = 5000;

// Highlighting switched on by the main window's highlight command: selecting a fixture then
// highlights it.
bool gHighlightSwitch = false;

// Kept as a function-local static so that it is built on first use, whichever static initialiser
// or caller asks first. It is empty until SetPicker runs, so test it before calling it.
tsFixture::Picker& InstalledPicker()
{
    static tsFixture::Picker picker;
    return picker;
}
const platform::HookSlot kPickerSlot("tsFixture::Picker", [] { return bool(InstalledPicker()); });

tsFixture::NoteChanged& InstalledNoteChanged()
{
    static tsFixture::NoteChanged hook;
    return hook;
}
const platform::HookSlot kNoteChangedSlot("tsFixture::NoteChanged",
                                          [] { return bool(InstalledNoteChanged()); });

// The entry values are the numbers UpdateStatus stores, which come straight from the parameters'
// top layers. A new layer number needs an entry here, or the status property has no text for it.
const wxPGChoices& StatusChoices()
{
    // Made once and never changed: each status property shares the entries.
    static const wxPGChoices* const choices = []
    {
        auto* made = new wxPGChoices;
        made->Add(_(L"Idle"), 0);
        made->Add(_(L"Controlled"), 1);
        made->Add(_(L"Locked"), 2);
        made->Add(_(L"Running Test"), 4);
        made->Add(_(L"Highlight"), 8);
        made->Add(_(L"Running Macro"), 16);
        return made;
    }();
    return *choices;
}

/// The labels and first values every fixture takes, translated once: an import makes
/// thousands of fixtures, and each would look up and build the same twenty texts.
struct FixtureTexts
{
    const wxString generic = _(L"Generic");
    const wxString id = _(L"ID");
    const wxString name = _(L"Name");
    const wxString newFixture = _(L"New Fixture");
    const wxString location = _(L"Location");
    const wxString note = _(L"Note");
    const wxString info = _(L"Info");
    const wxString description = _(L"Description");
    const wxString fixture = L"Fixture";
    const wxString manufacturer = _(L"Manufacturer");
    const wxString manufacturerValue = L"Manufacturer";
    const wxString type = _(L"Type");
    const wxString typeValue = L"Type";
    const wxString mode = _(L"Mode");
    const wxString rdmUid = _(L"RDM UID");
    const wxString partner = _(L"Partner");
    const wxString mvrUid = _(L"MVR UID");
    const wxString status = _(L"Status");
    const wxString planView = _(L"Plan view");
    const wxString colour = _(L"Color");
    const wxString position = _(L"Position");
    const wxString patchInformation = _(L"Patch Information");
    const wxArrayString allParts = wxArrayString(1, L"All");
};

// Built at the first call, so the translations are those of the language active at that moment; a
// language change later in the run does not reach them.
const FixtureTexts& Texts()
{
    static const FixtureTexts texts;
    return texts;
}

// At namespace scope: asked for some forty times per fixture made, with no guard to test.
const wxString kNoText;

// kNoText is an ordinary global, so a fixture must not be made by a static initialiser that may
// run before this file's own.
const wxString& NoText()
{
    return kNoText;
}

/// A property's label, or none for a fixture whose properties take the recorded texts.
const wxString& Label(bool laid, const wxString& label)
{
    return laid ? NoText() : label;
}

// This text is also the key that pairs an unresolved type with the user's pick in
// LoadFixturesFromXml, so both passes must build it the same way. An empty mode adds no trailing
// space: "Maker" and "Spot" give "Maker Spot".
wxString TypeText(const wxString& manufacturer, const wxString& type, const wxString& mode)
{
    wxString text = manufacturer + " " + type;
    if (!mode.empty())
    {
        text += " " + mode;
    }
    return text;
}

// A null result is an ordinary outcome: SetLibraryFixture ignores it and the fixture stays as it
// was.
kbLibFixture* FindLibraryFixture(const wxString& manufacturer, const wxString& type,
                                 const wxString& mode)
{
    return gFixtureLibrary != nullptr ? gFixtureLibrary->FindFixture(manufacturer, type, mode)
                                      : nullptr;
}

// Gathers the selection into a pool of its own before acting, so the action runs on that list and
// not on a walk of the main pool. Does nothing while the context has no pool.
void ForSelectedFixtures(const std::function<void(tsFixture&)>& action)
{
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (pool == nullptr)
    {
        return;
    }
    kbObjectWithPropertiesPool selected;
    pool->GetSelectedObjects(&selected, "GenericDescription==Fixture");
    for (kbObjectWithProperties* object : selected)
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            action(*fixture);
        }
    }
}
} // namespace

// One layout serves all fixtures. It counts as recorded once the first fixture has been listed,
// and from then on constructors pass empty labels.
kbPropertyLayout& tsFixture::GetPropertyLayout()
{
    static kbPropertyLayout layout;
    return layout;
}

// Names and sizes run in parallel, one entry per part. Without a type there is a single part "All"
// of size 1, so the patch property always has something to show.
tsFixture::Parts tsFixture::PartsOf(const kbLibFixture* libraryFixture)
{
    if (libraryFixture == nullptr)
    {
        return {Texts().allParts, {1}};
    }
    return {libraryFixture->GetParameterNames(), libraryFixture->GetPartSizes()};
}

// Whether the layout is recorded is asked once, before any property exists, and the same answer is
// then used for the labels and for listing the properties. Asking again halfway could give a
// fixture without labels that is treated as the first.
tsFixture::tsFixture() : tsFixture(GetPropertyLayout().IsRecorded(), nullptr, PartsOf(nullptr)) {}

tsFixture::tsFixture(kbLibFixture* libraryFixture)
    : tsFixture(GetPropertyLayout().IsRecorded(), libraryFixture, PartsOf(libraryFixture))
{
}

tsFixture::tsFixture(kbLibFixture* libraryFixture, const Parts& parts)
    : tsFixture(GetPropertyLayout().IsRecorded(), libraryFixture, parts)
{
}

// The first fixture names and adds its properties one by one; every later one takes the texts
// and ids that it recorded (an import makes thousands), so its properties get no labels here.
tsFixture::tsFixture(bool laid, kbLibFixture* libraryFixture, const Parts& parts)
    : m_Generic(this, Label(laid, Texts().generic)),
      m_Id(this, Label(laid, Texts().id), NoText(), kIdFlags, 1),
      m_Name(this, Label(laid, Texts().name), NoText(), 0x40, Texts().newFixture),
      m_Location(this, Label(laid, Texts().location), NoText(), 0x40, NoText()),
      m_Note(this, Label(laid, Texts().note), NoText(), 0x240, NoText()),
      m_Info(this, Label(laid, Texts().info), NoText(), 0x40, NoText()),
      m_Description(this, Label(laid, Texts().description), NoText(), 0x1, Texts().fixture),
      // A bound fixture takes its type's names at once (as TakeLibraryNames would).
      m_Manufacturer(this, Label(laid, Texts().manufacturer), NoText(), 0x41,
                     libraryFixture != nullptr ? libraryFixture->GetManufacturer()
                                               : Texts().manufacturerValue),
      m_Type(this, Label(laid, Texts().type), NoText(), 0x41,
             libraryFixture != nullptr ? libraryFixture->GetName() : Texts().typeValue),
      m_Mode(this, Label(laid, Texts().mode), NoText(), 0x41,
             libraryFixture != nullptr ? libraryFixture->GetMode() : NoText()),
      m_RdmUidText(this, Label(laid, Texts().rdmUid), NoText(),
                   gSettings.SaveRDMMatch.Get() ? 0x43 : 0x53, NoText()),
      m_PartnerText(this, Label(laid, Texts().partner), NoText(), 0x3, NoText()),
      m_MvrUid(this, Label(laid, Texts().mvrUid), NoText(), 0x3, NoText()),
      m_PlanView(this, Label(laid, Texts().planView)),
      m_Colour(this, Label(laid, Texts().colour), NoText(), 0, kTextColour),
      m_PatchInformation(this, Label(laid, Texts().patchInformation)),
      m_Patch(this, parts.names, parts.sizes, 0x240)
{
    const FixtureTexts& t = Texts();
    SetElementName(t.fixture);
    // IDs start at 1, which leaves 0 free to mean "no base ID" in CopyFrom.
    m_Id.SetRange(1, kMaxId);
    // Scenes, groups, tools and the web remote address fixtures by ID.
    m_Id.RefuseHeldValues(tsFixtureContext::Get().GetPool());
    m_Status.InitShared(this, Label(laid, t.status), NoText(), 0x51, StatusChoices(), 0);
    // The position keeps its label as its element name.
    m_Position.Init(this, t.position, false, 0);
    // The first fixture's texts and ids serve all later ones, so this list must be the same for
    // every fixture. A new property has to be added here as well as to the initialisers.
    const std::initializer_list<kbProperty*> properties = {
        &m_Generic,     &m_Id,           &m_Name,
        &m_Location,    &m_Note,         &m_Info,
        &m_Description, &m_Manufacturer, &m_Type,
        &m_Mode,        &m_RdmUidText,   &m_PartnerText,
        &m_MvrUid,      &m_Status,       &m_PlanView,
        &m_Colour,      &m_Position,     &m_PatchInformation,
        &m_Patch};
    kbPropertyLayout& layout = GetPropertyLayout();
    layout.List(*this, properties, laid);
    if (libraryFixture != nullptr)
    {
        // The parts are the type's already; nothing is patched, so the parameters join no
        // universe until UpdatePatch.
        m_LibraryFixture = libraryFixture;
        // The names and parts came in through the initialisers, so this is the rest of what
        // SetLibraryFixture does, short of patching. The colour channels are taken separately
        // because UpdatePatch, which normally takes them, does not run here.
        CreateParameters();
        TakeLibraryChannels();
    }
}

// Leaves every universe while the parameters still exist, then destroys the parameters, and
// unlinks the partner last. The three rounds of RemoveFixture overlap on purpose, since each list
// may know a universe that the others do not.
tsFixture::~tsFixture()
{
    if (m_MatchedRdmDevice != nullptr)
    {
        m_MatchedRdmDevice->UnmatchFixture(false);
    }
    // A copy is walked because leaving a universe can lead back to RemoveUniverseFromList or
    // ForgetUniverse, which erase from the member list and would invalidate the iterators. The
    // joined list below is copied for the same reason.
    const std::vector<tsDmxOverrideTarget*> universes = m_Universes;
    for (tsDmxOverrideTarget* universe : universes)
    {
        universe->RemoveFixture(this, true);
    }
    // A part joins its universe before any parameter is bound there: leave those too.
    for (const auto& part : m_Patch.GetParts())
    {
        if (tsDmxOverrideTarget* universe =
                tsFixtureContext::Get().FindUniverse(part->m_UniverseType, part->m_Universe))
        {
            universe->RemoveFixture(this, true);
        }
    }
    // And every universe that still holds it, found or not: it would keep a freed pointer.
    const std::vector<tsDmxOverrideTarget*> joined = m_JoinedUniverses;
    for (tsDmxOverrideTarget* universe : joined)
    {
        universe->RemoveFixture(this, true);
    }
    DeleteParameters();
    ClearPartner();
}

// Parameters live inside m_ParameterBlock, so the block may be freed only after the last
// destructor has run. The test pointer is cleared first because it points at one of them.
void tsFixture::DeleteParameters()
{
    m_TestParameter = nullptr;
    while (!m_Parameters.empty())
    {
        // Each releases its channel as it goes, from the last one.
        auto last = std::move(m_Parameters.back());
        // Popped before it is destroyed, so code reached from the parameter's destructor sees a
        // list that holds live parameters only.
        m_Parameters.pop_back();
        last.reset();
    }
    m_ParameterBlock.reset();
}

// Runs the destructor without freeing memory: the parameter sits in the middle of
// m_ParameterBlock, and a plain delete would hand the allocator an address it never gave out.
void tsFixtureParameterEnd::operator()(tsFixtureParameter* parameter) const noexcept
{
    parameter->~tsFixtureParameter();
}

// Rebinds the fixture to another type; null leaves the present binding untouched. The macro stops
// first because it belongs to the old type. The parts must be set before UpdatePatch, which looks
// up each parameter's part in them, and the parameters must be made before it binds them. All old
// parameters are destroyed, so pointers to them held elsewhere go stale.
void tsFixture::SetLibraryFixture(kbLibFixture* libraryFixture)
{
    if (libraryFixture == nullptr)
    {
        return;
    }
    StopMacro();
    m_LibraryFixture = libraryFixture;
    TakeLibraryNames();
    m_Patch.SetParts(this, libraryFixture->GetParameterNames(), libraryFixture->GetPartSizes(),
                     0x240);
    InsertPropertyInCategory(&m_Patch, Texts().patchInformation);
    CreateParameters();
    UpdatePatch();
    LiveChanged(); // the library decides what the preview shows
}

void tsFixture::TakeLibraryNames()
{
    if (m_LibraryFixture == nullptr)
    {
        return;
    }
    m_Manufacturer.SetValue(m_LibraryFixture->GetManufacturer());
    m_Type.SetValue(m_LibraryFixture->GetName());
    m_Mode.SetValue(m_LibraryFixture->GetMode());
}

// Makes one parameter per library parameter, in library order and at most kMaxParameters of them.
// Position i here therefore matches entry i of the library's list, which macro steps rely on when
// they turn a library index into a parameter.
void tsFixture::CreateParameters()
{
    if (m_LibraryFixture == nullptr)
    {
        return;
    }
    DeleteParameters();
    const kbParameterList& parameters = m_LibraryFixture->GetParameters();
    const size_t count = std::min(parameters.size(), static_cast<size_t>(kMaxParameters));
    if (count == 0)
    {
        return;
    }
    // The array new aligns for any fundamental type, which covers the parameter's members.
    static_assert(alignof(tsFixtureParameter) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // A single allocation holds all parameters, and its bytes stay uninitialised until each is
    // constructed in place. Parameter 3, for example, starts 3 * sizeof(tsFixtureParameter) bytes
    // into it.
    m_ParameterBlock =
        std::make_unique_for_overwrite<std::byte[]>(count * sizeof(tsFixtureParameter));
    // With the room reserved, emplace_back cannot reallocate and throw after a parameter has been
    // built in its slot, which would leave that one without an owner to destroy it.
    m_Parameters.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        void* slot = m_ParameterBlock.get() + i * sizeof(tsFixtureParameter);
        m_Parameters.emplace_back(::new (slot) tsFixtureParameter(this, parameters[i]));
    }
}

// Readers of m_ColourChannels depend on this order: 0 is intensity, 1 pan, 2 tilt, 3 to 5 cyan,
// magenta and yellow, 6 to 8 red, green and blue, and 9 white. Add new channels at the end and
// enlarge the array with them.
void tsFixture::TakeLibraryChannels()
{
    if (m_LibraryFixture != nullptr)
    {
        const kbLibFixture& f = *m_LibraryFixture;
        const int channels[10] = {
            f.GetIntensityChannel(), f.GetPanChannel(),    f.GetTiltChannel(), f.GetCyanChannel(),
            f.GetMagentaChannel(),   f.GetYellowChannel(), f.GetRedChannel(),  f.GetGreenChannel(),
            f.GetBlueChannel(),      f.GetWhiteChannel()};
        std::copy(std::begin(channels), std::end(channels), m_ColourChannels);
    }
}

// Binds every parameter to the universe and address of its part. Run it after any change to the
// parts, the patch or the parameters, since the bindings are not worked out anywhere else here.
void tsFixture::UpdatePatch()
{
    TakeLibraryChannels();
    // A type's parameters share few parts and universes: each part is looked up once, and the
    // fixture joins each universe once (a join searches the universe's fixtures).
    struct Place
    {
        bool known = false;
        tsDmxOverrideTarget* universe = nullptr;
        int address = -1;
    };
    // Most types have a few parts: those are kept on the stack (an import patches thousands).
    constexpr size_t kInline = 16;
    // A negative count becomes 0 before the conversion; as a size_t it would turn into a huge
    // number and defeat the range check below.
    const size_t partCount = static_cast<size_t>(std::max(0, m_Patch.GetPartCount()));
    Place inlinePlaces[kInline];
    // Sixteen parts still fit the stack array, while seventeen allocate the vector. An empty
    // vector is what selects the stack array on the next line.
    std::vector<Place> manyPlaces(partCount > kInline ? partCount : 0);
    Place* places = manyPlaces.empty() ? inlinePlaces : manyPlaces.data();
    for (const auto& parameter : m_Parameters)
    {
        const kbLibParameter* library = parameter->GetLibParameter();
        const int part = library != nullptr ? library->GetPart() : -1;
        // A parameter with no library entry, or with a part number outside the patch, is bound
        // with the default arguments and not to a patched place.
        if (part < 0 || static_cast<size_t>(part) >= partCount)
        {
            parameter->BindToUniverse();
            continue;
        }
        Place& place = places[static_cast<size_t>(part)];
        // The first parameter to reach a universe joins it: the first of its part, when no
        // part looked up before is in that universe.
        bool join = false;
        if (!place.known)
        {
            place.universe = m_Patch.GetPartUniverseAndAddress(part, place.address);
            place.known = true;
            // Example: parts 0 and 1 both lie in universe U. The first parameter of part 0 finds
            // no other part there and joins; the first of part 1 finds part 0 and does not. Later
            // parameters of either part find the place known and leave join false.
            join = place.universe != nullptr &&
                   std::none_of(places, places + partCount,
                                [&place](const Place& other) {
                                    return &other != &place && other.known &&
                                           other.universe == place.universe;
                                });
        }
        parameter->BindToUniverse(place.universe, place.address, join);
    }
}

void tsFixture::ApplyLibraryColour(const kbLibFixture* libraryFixture)
{
    if (libraryFixture != nullptr)
    {
        m_Colour.SetValue(libraryFixture->GetColour());
    }
}

// Any index outside the list gives null, so callers can pass on indexes from macro steps or the
// user interface and test the result.
tsFixtureParameter* tsFixture::GetParameterAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Parameters.size())
    {
        return nullptr;
    }
    return m_Parameters[static_cast<size_t>(index)].get();
}

// Matches by address, not by name, so the argument must come from the library type this fixture is
// bound to.
tsFixtureParameter* tsFixture::FindParameterByLibParameter(const kbLibParameter* parameter) const
{
    for (const auto& p : m_Parameters)
    {
        if (p->GetLibParameter() == parameter)
        {
            return p.get();
        }
    }
    return nullptr;
}

// Returns the first match, and the comparison is case-sensitive. Parameters without a library
// entry are passed over, having no name to compare.
tsFixtureParameter* tsFixture::FindParameterByName(const wxString& name) const
{
    for (const auto& p : m_Parameters)
    {
        if (p->GetLibParameter() != nullptr && p->GetLibParameter()->GetName() == name)
        {
            return p.get();
        }
    }
    return nullptr;
}

// Copies the identity, colour, status and type, but not the note, info, patch, RDM or MVR UID, or
// partner. A nonzero baseId numbers the copies from there: base 101 with offset 2 gives 103. With
// base 0 the offset is added to the source's own ID, so source 5 and offset 3 give 8.
void tsFixture::CopyFrom(tsFixture* source, void*, int offset, unsigned baseId)
{
    if (source == nullptr)
    {
        return;
    }
    m_Manufacturer.SetValue(source->m_Manufacturer.GetValue());
    m_Type.SetValue(source->m_Type.GetValue());
    m_Mode.SetValue(source->m_Mode.GetValue());
    m_Description.SetValue(source->m_Description.GetValue());
    m_Location.SetValue(source->m_Location.GetValue());
    m_Name.SetValue(source->m_Name.GetValue());
    if (baseId != 0)
    {
        m_Id.m_Flags = 0;
        m_Id.SetValue(baseId + static_cast<unsigned>(offset));
        m_Id.m_Flags = source->m_Id.m_Flags;
    }
    else
    {
        m_Id.SetValue(source->m_Id.GetValue() + static_cast<unsigned>(offset));
    }
    m_Colour.SetValue(source->m_Colour.GetValue());
    m_Status.SetValue(source->m_Status.GetValue());
    // Comes last and builds new parameters for this fixture; they are not shared with the source.
    // If the source has no type this call does nothing, and the names copied above remain.
    SetLibraryFixture(source->m_LibraryFixture);
}

// Returns the type's text even when the library has no such type; the caller tells the two cases
// apart by m_LibraryFixture. Without a Generic child the text stays empty and nothing is bound.
wxString tsFixture::BindFromXmlElement(wxXmlNode* element)
{
    wxString text;
    for (wxXmlNode* child = element != nullptr ? element->GetChildren() : nullptr; child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("Generic"))
        {
            continue;
        }
        const wxString manufacturer = child->GetAttribute("Manufacturer");
        const wxString type = child->GetAttribute("Type");
        const wxString mode = child->GetAttribute("Mode");
        SetLibraryFixture(FindLibraryFixture(manufacturer, type, mode));
        text = TypeText(manufacturer, type, mode);
    }
    return text;
}

// Expects manufacturer, type and mode separated by question marks. "Maker?Spot?Wide" gives all
// three, while "Maker?Spot" gives an empty mode. Any further question mark stays in the mode.
wxString tsFixture::BindFromLibraryString(const wxString& text)
{
    const wxString manufacturer = text.BeforeFirst('?');
    const wxString rest = text.AfterFirst('?');
    const wxString type = rest.BeforeFirst('?');
    const wxString mode = rest.AfterFirst('?');
    SetLibraryFixture(FindLibraryFixture(manufacturer, type, mode));
    return TypeText(manufacturer, type, mode);
}

void tsFixture::SetPicker(Picker picker)
{
    InstalledPicker() = std::move(picker);
}

// Loads in up to two passes over the same section. The first loads fixtures whose type the library
// knows and collects the texts of the others. If a picker is installed it is asked once about all
// of these, and the second pass loads the ones that got an answer. Fixtures still without a type
// are not added to the pool.
void tsFixture::LoadFixturesFromXml(wxXmlNode* section, kbPool& pool)
{
    if (section == nullptr)
    {
        return;
    }
    wxArrayString unresolved;
    auto pass =
        [section, &pool, &unresolved](const wxArrayString* names, const wxArrayString* picks)
    {
        for (wxXmlNode* child = section->GetChildren(); child != nullptr; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("Fixture"))
            {
                continue;
            }
            // A false answer ends the pass between two fixtures, so none is left half loaded.
            if (!kbXmlDigestServe::Between())
            {
                break;
            }
            // Held by a unique_ptr so that a fixture with no type is destroyed at the end of its
            // turn. Calling release hands it to LoadFixtureFromXml, which then answers for it.
            auto fixture = std::make_unique<tsFixture>();
            // The ID carries reduced flags while the file is read; LoadFixtureFromXml puts
            // kIdFlags back once the values are in.
            fixture->m_Id.m_Flags = 0x40;
            const wxString text = fixture->BindFromXmlElement(child);
            if (fixture->m_LibraryFixture != nullptr)
            {
                // In the second pass a fixture that binds by itself was already loaded by the
                // first, so loading it here would duplicate it.
                if (names == nullptr)
                {
                    LoadFixtureFromXml(fixture.release(), child, pool);
                }
                continue;
            }
            // Pick i answers name i. A type that is not in the list, a picks array that is too
            // short, or an empty pick all mean no answer, and the fixture is dropped.
            const int at = names != nullptr ? names->Index(text) : wxNOT_FOUND;
            if (at != wxNOT_FOUND && static_cast<size_t>(at) < picks->size() &&
                !(*picks)[static_cast<size_t>(at)].empty())
            {
                fixture->BindFromLibraryString((*picks)[static_cast<size_t>(at)]);
                if (fixture->m_LibraryFixture != nullptr)
                {
                    // The loader takes the picked type's names before the pool may own it.
                    LoadFixtureFromXml(fixture.release(), child, pool);
                }
            }
            // Each type is listed once, so twenty fixtures of the same missing type lead to one
            // question, and the answer serves all twenty.
            if (unresolved.Index(text) == wxNOT_FOUND)
            {
                unresolved.Add(text);
            }
        }
    };
    pass(nullptr, nullptr);
    // A load stopped inside the section asks nothing of the user.
    const kbXmlDigestServe* serving = kbXmlDigestServe::Active();
    if (!unresolved.empty() && InstalledPicker() && (serving == nullptr || !serving->Stopped()))
    {
        // Copied because the second pass can still add to unresolved through the lambda's
        // reference, and the picks must keep lining up with the names.
        const wxArrayString names = unresolved;
        const wxArrayString picks = InstalledPicker()(names);
        pass(&names, &picks);
    }
}

// Takes ownership of the fixture: it ends up in the pool, or is deleted when the pool refuses it.
// The caller must not touch the pointer afterwards. The type has to be bound already, because the
// names are taken from it after the file's values have been read.
void tsFixture::LoadFixtureFromXml(tsFixture* fixture, wxXmlNode* element, kbPool& pool)
{
    fixture->LoadFromXml(element);
    fixture->m_Id.m_Flags = kIdFlags;
    // The file's names may name a type the library lacks (the user picked another one).
    fixture->TakeLibraryNames();
    wxString uid = fixture->m_RdmUidText.GetValue();
    // The property text ends up with a closing "*", while the number is read from the bare digits.
    // "Pending 1234-0000ABCD*" loses the star, then the prefix, then the dash, and "12340000ABCD"
    // is parsed as hexadecimal. Text that does not parse leaves m_RdmUidValue as it was.
    if (!uid.empty())
    {
        // Through SetRdmUidText, so that the fixtures with a UID are sought again.
        fixture->SetRdmUidText(uid, true);
        if (!uid.EndsWith("*"))
        {
            fixture->m_RdmUidText.SetValue(uid + "*");
        }
        else
        {
            uid.RemoveLast();
        }
        uid.StartsWith("Pending ", &uid);
        uid.Replace("-", wxString());
        unsigned long long value = 0;
        if (uid.ToULongLong(&value, 16))
        {
            fixture->m_RdmUidValue = value;
        }
    }
    // Made by the load: no copy of it to search the pool for (quadratic at 100,000).
    if (!pool.Add(fixture, false, true))
    {
        delete fixture;
    }
}

// Runs the patch even when there is no partner to restore. The partner is stored as text alone, so
// the link is rebuilt by looking for a network item with the same address, which needs those items
// to be in the pool by now.
void tsFixture::LoadChildrenFromXml(wxXmlNode*)
{
    UpdatePatch();
    const wxString partner = m_PartnerText.GetValue();
    kbPool* pool = tsFixtureContext::Get().GetPool();
    if (partner.empty() || pool == nullptr)
    {
        return;
    }
    // Undoes the format that SetPartner writes, "IP: address, name": everything after the first
    // space and before the first comma. Change the two together.
    const wxString address = partner.AfterFirst(' ').BeforeFirst(',');
    kbObjectWithPropertiesPool items;
    pool->GetFilteredObjects(&items, "GenericDescription==Network Item");
    for (kbObjectWithProperties* item : items)
    {
        auto* networkItem = dynamic_cast<tsNetworkItem*>(item);
        if (networkItem != nullptr && item->GetValueTextByLabel("IP Address") == address)
        {
            // SetPartner sets this fixture's side of the link only, so the item is told
            // separately.
            SetPartner(networkItem);
            networkItem->SetPartner(this);
        }
    }
}

void tsFixture::OnPropertyChanged(const wxString& name)
{
    // A prefix test, so that changes to the properties named after a single part also lead to a
    // new patch, not just those of the patch as a whole.
    if (name.StartsWith("Patch_Information"))
    {
        UpdatePatch();
    }
    else if (name == m_Note.GetName() && !m_Note.GetValue().empty() && InstalledNoteChanged())
    {
        InstalledNoteChanged()(*this);
    }
}

void tsFixture::SetNoteChanged(NoteChanged hook)
{
    InstalledNoteChanged() = std::move(hook);
}

void tsFixture::SetNote(const wxString& note)
{
    m_Note.SetValue(note);
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 0, wxString());
}

// The old partner is let go first, whatever is passed in, so null or an object that is not a
// network item simply unlinks. The flags change to 0x1 while a partner is set, and ClearPartner
// returns them to the 0x3 given at construction.
void tsFixture::SetPartner(kbObjectWithProperties* item)
{
    ClearPartner();
    auto* networkItem = dynamic_cast<tsNetworkItem*>(item);
    if (networkItem == nullptr)
    {
        return;
    }
    m_Partner = networkItem;
    m_PartnerText.SetValue("IP: " + networkItem->GetValueTextByLabel("IP Address") + ", " +
                           networkItem->GetValueTextByLabel("Name"));
    m_PartnerText.m_Flags = 0x1;
}

void tsFixture::ClearPartner()
{
    if (m_Partner == nullptr)
    {
        return;
    }
    // Forgotten first, so the item's call back finds nothing left to clear.
    tsNetworkItem* item = m_Partner;
    m_Partner = nullptr;
    item->ClearPartner();
    m_PartnerText.SetValue(wxString());
    m_PartnerText.m_Flags = 0x3;
}

// Action 0 releases the layer, 1 applies the highlight value, and 2 and 3 apply the default value
// with the last argument false or true; other numbers change no parameter. Index -1 means all
// parameters, and an index out of range touches none. A time of -1 stands for the user's fade
// setting, given in seconds, so 2 becomes 2000 ms.
void tsFixture::ApplyLayerAction(int action, int index, int layer, int timeMs)
{
    if (timeMs == -1)
    {
        timeMs = gSettings.ControlFadeTime.Get() * 1000;
    }
    // Extended before the values are set, so ticks are already requested when the fades begin.
    ExtendFadeTime(timeMs);
    auto apply = [action, layer, timeMs](tsFixtureParameter& p)
    {
        switch (action)
        {
        case 0:
            p.Release(layer, timeMs);
            break;
        case 1:
            p.ApplyHighlightValue(layer);
            break;
        case 2:
            p.ApplyDefaultValue(layer, timeMs, false);
            break;
        case 3:
            p.ApplyDefaultValue(layer, timeMs, true);
            break;
        default:
            break;
        }
    };
    if (index == -1)
    {
        for (const auto& p : m_Parameters)
        {
            apply(*p);
        }
        // Releasing all parameters also ends a test, whichever layer was named; otherwise the next
        // tick would write test values again.
        if (action == 0)
        {
            m_TestState = TestStopped;
        }
    }
    else if (tsFixtureParameter* p = GetParameterAt(index))
    {
        apply(*p);
    }
    UpdateStatus();
}

void tsFixture::LockAtCurrentValues()
{
    for (const auto& p : m_Parameters)
    {
        p->Lock();
    }
}

void tsFixture::ExtendRefreshTime()
{
    ExtendFadeTime(gSettings.ControlFadeTime.Get() * 1000);
}

// Keeps the longer of the two times, so a short fade cannot cut off a long one: with 5000 ms left,
// a request for 2000 changes nothing. OnTick counts the time down and steps the fades while it
// lasts.
void tsFixture::ExtendFadeTime(int timeMs)
{
    m_FadeTimeMs = std::max(m_FadeTimeMs, timeMs);
    if (m_FadeTimeMs > 0)
    {
        AskForTicks();
    }
}

// The highest layer on any parameter wins. With one parameter on layer 1 and another on 8, the
// fixture shows 8, Highlight. A fixture without parameters shows 0, Idle.
void tsFixture::UpdateStatus()
{
    int status = 0;
    for (const auto& p : m_Parameters)
    {
        status = std::max(status, p->GetTopLayer(tsParameterLayer::All));
    }
    SetStatus(status);
}

void tsFixture::SetStatus(int status)
{
    // Events go out on a real change only, so UpdateStatus can be called freely after each action
    // without a redraw every time.
    if (status != m_Status.GetValue())
    {
        m_Status.SetValue(status);
        SendEvent(kbEVT_OBJECT_REFRESH, nullptr, 0, wxString());
        LiveChanged();
    }
}

// Layer 8 is the highlight layer, the same number as in the status choices. The switch stays on
// afterwards, so SetSelected highlights fixtures selected later and releases those that are
// deselected.
void tsFixture::HighlightSelectedFixtures()
{
    ForSelectedFixtures([](tsFixture& f) { f.ApplyLayerAction(1, -1, 8, 0); });
    gHighlightSwitch = true;
}

void tsFixture::ReleaseSelectedHighlights()
{
    ForSelectedFixtures([](tsFixture& f) { f.ApplyLayerAction(0, -1, 8, 0); });
    gHighlightSwitch = false;
}

bool tsFixture::IsHighlightOn()
{
    return gHighlightSwitch;
}

// Sets the switch alone. Fixtures already selected keep their present values until their selection
// changes.
void tsFixture::SetHighlightOn(bool on)
{
    gHighlightSwitch = on;
}

// The list holds each universe once, however many parameters are bound to it, which is why removal
// can simply erase every match.
void tsFixture::AddUniverseToList(tsDmxOverrideTarget* universe)
{
    if (std::find(m_Universes.begin(), m_Universes.end(), universe) == m_Universes.end())
    {
        m_Universes.push_back(universe);
    }
}

void tsFixture::RemoveUniverseFromList(tsDmxOverrideTarget* universe)
{
    m_Universes.erase(std::remove(m_Universes.begin(), m_Universes.end(), universe),
                      m_Universes.end());
}

// Drops every reference to the universe without calling back into it: the parameters' bindings
// first, then both lists. The destructor would otherwise call RemoveFixture through a pointer left
// in either one.
void tsFixture::ForgetUniverse(tsDmxOverrideTarget* universe)
{
    for (const auto& p : m_Parameters)
    {
        p->ForgetUniverse(universe);
    }
    RemoveUniverseFromList(universe);
    NoteJoinedUniverse(universe, false);
}

// Safe to repeat: joining twice adds one entry, and leaving a universe that is not listed does
// nothing.
void tsFixture::NoteJoinedUniverse(tsDmxOverrideTarget* universe, bool joined)
{
    const auto at = std::find(m_JoinedUniverses.begin(), m_JoinedUniverses.end(), universe);
    if (joined && at == m_JoinedUniverses.end())
    {
        m_JoinedUniverses.push_back(universe);
    }
    else if (!joined && at != m_JoinedUniverses.end())
    {
        m_JoinedUniverses.erase(at);
    }
}

void tsFixture::SetSelected(bool select, bool notify, bool third)
{
    if (gHighlightSwitch)
    {
        ApplyLayerAction(select ? 1 : 0, -1, tsParameterLayer::Highlight, 0);
    }
    tsObjectWithPropertiesDV::SetSelected(select, notify, third);
}

void tsFixture::OnTick(long elapsedMs)
{
    // A negative time counts as 0 and a long stall as one minute at most, so 90000 ms becomes
    // 60000. The value then fits an int and keeps the countdowns from running far below zero.
    const int elapsed = static_cast<int>(std::clamp<long>(elapsedMs, 0, 60000));
    if (m_RunningMacro != nullptr && m_MacroLayer != 0)
    {
        StepMacro(elapsed);
    }
    // A delay of 100 ms with ticks of 40 goes 60, 20, -20 and starts the macro on the third tick.
    // Since the running macro was stepped above, the new one carries out its first step now and
    // its second on a later tick.
    if (m_DelayedMacroMs > 0)
    {
        m_DelayedMacroMs -= elapsed;
        if (m_DelayedMacroMs < 1)
        {
            m_DelayedMacroMs = 0;
            StartMacro(m_DelayedMacroName, m_DelayedMacroLayer);
        }
    }
    if (m_TestState == TestRunning)
    {
        StepTest(elapsed);
    }
    // The fades are stepped even on the tick that uses up the time: with 30 ms left and 50 elapsed
    // they still get their 50 and can reach their end values.
    if (m_FadeTimeMs > 0)
    {
        m_FadeTimeMs -= elapsed;
        for (const auto& p : m_Parameters)
        {
            p->StepFades(elapsed);
        }
    }
}

// Must match the conditions in OnTick. Work that is missing here could lose its ticks before it is
// finished.
bool tsFixture::HasTickWork() const
{
    return (m_RunningMacro != nullptr && m_MacroLayer != 0) || m_DelayedMacroMs > 0 ||
           m_TestState == TestRunning || m_FadeTimeMs > 0;
}

// Orders fixtures by ID. Objects of another kind or element name compare as equal. The IDs are
// compared rather than subtracted, because an unsigned difference wraps round when the other ID is
// larger.
int tsFixture::Compare(kbObjectWithProperties* other)
{
    auto* fixture = dynamic_cast<tsFixture*>(other);
    if (fixture == nullptr || other->GetElementName() != GetElementName())
    {
        return 0;
    }
    if (GetId() == fixture->GetId())
    {
        return 0;
    }
    return GetId() > fixture->GetId() ? 1 : -1;
}

bool tsFixture::GetRowColour(void*, wxColour& colour)
{
    colour = kTextColour;
    return true;
}

wxString tsFixture::GetTreeLabel()
{
    return wxString::Format("#%u - ", GetId()) + m_Name.GetValue();
}

wxArrayString tsFixture::GetMacroNames() const
{
    return m_LibraryFixture != nullptr ? m_LibraryFixture->GetMacroNames() : wxArrayString();
}

// Macros and tests.

void tsFixture::StopMacro()
{
    m_MacroKeepAlive.reset();
    m_RunningMacro = nullptr;
    m_StepIndex = -1;
}

void tsFixture::RunMacro(const wxString& name, int delayMs, int layer)
{
    if (delayMs <= 0)
    {
        StartMacro(name, layer);
        return;
    }
    // There is room for one waiting macro, so a second delayed request replaces the first along
    // with its layer and time.
    m_DelayedMacroName = name;
    m_DelayedMacroLayer = layer;
    m_DelayedMacroMs = delayMs;
    if (m_DelayedMacroMs > 0)
    {
        AskForTicks();
    }
}

// Whatever was running is stopped first, even if the name turns out to be unknown or the macro has
// no steps. The first step is carried out at once, without waiting for a tick, and the status then
// reflects it.
void tsFixture::StartMacro(const wxString& name, int layer)
{
    StopMacro();
    if (m_LibraryFixture == nullptr)
    {
        return;
    }
    for (const auto& macro : m_LibraryFixture->GetMacros())
    {
        if (macro->GetName() == name)
        {
            if (macro->GetStepCount() > 0)
            {
                // Shares ownership of the macro, so m_RunningMacro stays valid if the library lets
                // go of it while it plays.
                m_MacroKeepAlive = macro;
                m_RunningMacro = macro.get();
                m_StepIndex = 0;
                m_StepDelayMs = 0;
                m_MacroLayer = layer;
                AskForTicks();
                ExecuteMacroStep();
                UpdateStatus();
            }
            return;
        }
    }
}

// Carries out the step at m_StepIndex without moving on; StepMacro does the moving. Times are
// scaled by the test period over 10000: speed 1 gives a period of 20000 and doubles them, while
// speed 76 gives 5000 and halves them.
void tsFixture::ExecuteMacroStep()
{
    const kbLibMacroStep* step =
        m_RunningMacro != nullptr ? m_RunningMacro->GetStep(m_StepIndex) : nullptr;
    if (step == nullptr || m_LibraryFixture == nullptr)
    {
        return;
    }
    const bool test = m_MacroLayer == tsParameterLayer::RunningTest;
    // Test macros run at the test speed; macros play their times as written.
    const float factor = static_cast<float>(m_TestPeriod) / 10000.0f;
    // The library's index is used directly as a position in m_Parameters, which holds because
    // CreateParameters keeps the library's order. A parameter cut off by the maximum count gives
    // null and the step is skipped.
    auto named = [this](const wxString& name) -> tsFixtureParameter*
    {
        const kbLibParameter* lp = m_LibraryFixture->FindParameter(name);
        return lp != nullptr ? GetParameterAt(lp->GetIndex()) : nullptr;
    };
    // The layer decides where the value goes: the macro layer takes it at once and ignores the
    // fade, the test layer fades to it. On any other layer the value is dropped.
    auto set = [this, test](tsFixtureParameter& p, int value, int fadeMs)
    {
        if (m_MacroLayer == tsParameterLayer::RunningMacro)
        {
            p.SetMacroValue(value);
        }
        else if (test)
        {
            p.SetTestValue(value, fadeMs);
        }
    };
    switch (step->GetKind())
    {
    case kbLibMacroStep::KindSet:
        m_DelayArmed = false;
        if (step->GetParameterName() == "all")
        {
            for (const auto& p : m_Parameters)
            {
                set(*p, step->GetValue(), 0);
            }
        }
        else if (tsFixtureParameter* p = named(step->GetParameterName()))
        {
            // Two special values stand for the parameter's own default or highlight, so one macro
            // step can suit parameters with different levels.
            int value = step->GetValue();
            if (value == kbLibMacroStep::ValueDefault)
            {
                value = p->GetLibParameter()->GetDefault();
            }
            else if (value == kbLibMacroStep::ValueHighlight)
            {
                value = p->GetLibParameter()->GetHighlight();
            }
            set(*p, value, static_cast<int>(static_cast<float>(step->GetFade()) * factor));
        }
        break;
    case kbLibMacroStep::KindDelay:
        if (!test)
        {
            m_StepDelayMs = step->GetValue();
        }
        else if (!m_DelayArmed)
        {
            // In a test one delay counts until a set step clears the flag, so a second delay right
            // after the first adds no wait. At a factor of 0.5 a step of 1000 waits 500 ms.
            m_DelayArmed = true;
            m_StepDelayMs = static_cast<int>(static_cast<float>(step->GetValue()) * factor);
        }
        break;
    case kbLibMacroStep::KindRelease:
        // A value of -1 takes the parameter off the layer, as StopTest also does with the test
        // values.
        if (tsFixtureParameter* p = named(step->GetParameterName()))
        {
            set(*p, -1, 0);
        }
        break;
    case kbLibMacroStep::KindReleaseAll:
        for (const auto& p : m_Parameters)
        {
            set(*p, -1, 0);
        }
        break;
    case kbLibMacroStep::KindLoop:
        // StepMacro turns -1 into step 0 on its next call. The loop thus restarts on a later tick
        // and not inside this one, so even a macro made up of nothing but a loop cannot hang.
        m_StepIndex = -1;
        break;
    default:
        break;
    }
}

// Carries out at most one step per call, however much time has passed. A wait of 0 is due at once;
// a wait of 100 with ticks of 40 is due on the third. The wait is not reset afterwards, but a
// negative remainder is due again on the next call, so steps without a delay follow tick by tick.
void tsFixture::StepMacro(int elapsedMs)
{
    bool due = m_StepDelayMs == 0;
    if (!due)
    {
        m_StepDelayMs -= elapsedMs;
        due = m_StepDelayMs < 1;
    }
    if (due && m_RunningMacro != nullptr)
    {
        const int next = m_StepIndex == -1 ? 0 : m_StepIndex + 1;
        if (m_RunningMacro->GetStep(next) != nullptr)
        {
            m_StepIndex = next;
            ExecuteMacroStep();
        }
        else
        {
            tsFixtureParameter* intensity = FindParameterByName("Intensity");
            // When the steps run out, an intensity that DimForMacro changed is released over
            // kIntensityReleaseMs. The mark is cleared so that the next macro does not release it
            // again, and the fade time is extended so that ticks carry the release through after
            // the macro has stopped.
            if (m_IntensityRelease != 0 && intensity != nullptr)
            {
                intensity->Release(tsParameterLayer::Controlled, kIntensityReleaseMs);
                m_IntensityRelease = 0;
                ExtendFadeTime(kIntensityReleaseMs);
            }
            StopMacro();
            UpdateStatus();
        }
    }
    if (m_TestState == TestRunning)
    {
        for (const auto& p : m_Parameters)
        {
            p->StepFades(elapsedMs);
        }
    }
}

// The layer matters only for a release; otherwise the control value fades to 0. A fixture without
// a parameter named "Intensity" is left alone.
void tsFixture::FadeIntensity(bool release, int timeMs, int layer)
{
    tsFixtureParameter* intensity = FindParameterByName("Intensity");
    if (intensity == nullptr)
    {
        return;
    }
    if (release)
    {
        intensity->Release(layer, timeMs);
    }
    else
    {
        intensity->SetControlValue(0, timeMs);
    }
    ExtendFadeTime(timeMs);
    UpdateStatus();
}

void tsFixture::DimForMacro(bool release, int timeMs)
{
    // Holds 2 for a release and 1 for a fade to zero. StepMacro tests only that it is not 0.
    m_IntensityRelease = 1 + (release ? 1 : 0);
    FadeIntensity(release, timeMs, tsParameterLayer::Controlled);
}

// Index -1 sweeps the parameters one after another; any other index plays one of the library's
// test macros. The period falls as the speed rises: 0 gives 20200 ms, 50 gives 10200 and 100 gives
// 200.
void tsFixture::StartTest(int index, int speed, bool invert)
{
    m_TestIndex = index;
    m_TestState = TestRunning;
    AskForTicks();
    m_TestElapsed = 0;
    // Speeds above 100 would make the period 0 or negative (a division by it follows).
    m_TestPeriod = 20200 - 200 * std::clamp(speed, 0, 100);
    if (index == -1)
    {
        for (const auto& p : m_Parameters)
        {
            const int def =
                p->GetLibParameter() != nullptr ? p->GetLibParameter()->GetDefault() : 0;
            // The control values set here are where StepTest starts each sweep. Inverting uses the
            // mirrored default, so 40 becomes 215. Otherwise the default is set, except on
            // parameters that are already controlled, which keep the user's value.
            if (invert)
            {
                p->SetControlValue(255 - def, 0);
            }
            else if (p->GetTopLayer(tsParameterLayer::All) != tsParameterLayer::Controlled)
            {
                p->SetControlValue(def, 0);
            }
        }
        m_TestParameter = GetNextTestParameter(nullptr);
        // A step of 0 ms puts out the first test value now instead of on the next tick.
        StepTest(0);
    }
    else
    {
        StopMacro();
        kbLibMacro* macro =
            gFixtureLibrary != nullptr ? gFixtureLibrary->GetTestMacro(index) : nullptr;
        if (macro == nullptr || macro->GetStepCount() == 0)
        {
            return;
        }
        m_RunningMacro = macro;
        m_StepIndex = 0;
        m_StepDelayMs = 0;
        m_MacroLayer = tsParameterLayer::RunningTest;
        ExecuteMacroStep();
    }
    UpdateStatus();
}

void tsFixture::StopTest()
{
    // Only a macro test has a macro of its own to stop; during a sweep a running macro belongs to
    // the user and goes on. The index is therefore read before it is reset below.
    if (m_TestIndex != -1)
    {
        StopMacro();
    }
    m_TestState = TestStopped;
    m_TestIndex = -1;
    for (const auto& p : m_Parameters)
    {
        // Ends the test fade before the value is withdrawn, so no fade is left running towards a
        // test level.
        p->EndTestFade();
        p->SetTestValue(-1, 0);
    }
    ApplyLayerAction(0, -1, tsParameterLayer::ReleaseAll, 0);
    UpdateStatus();
}

void tsFixture::TogglePause()
{
    if (m_TestState == TestRunning)
    {
        m_TestState = TestPaused;
    }
    else if (m_TestState == TestPaused)
    {
        m_TestState = TestRunning;
        // A paused test is no reason for ticks, so they may have stopped and must be asked for
        // again. m_TestElapsed is kept, so a sweep goes on from where it paused.
        AskForTicks();
    }
}

// Sweeps the current parameter through its range once per period, then moves to the next. In a
// macro test the values come from the macro's steps, so here just the fades are moved on.
void tsFixture::StepTest(int elapsedMs)
{
    if (m_TestIndex != -1)
    {
        for (const auto& p : m_Parameters)
        {
            p->StepFades(elapsedMs);
        }
        return;
    }
    if (m_TestParameter == nullptr || m_TestPeriod <= 0)
    {
        return;
    }
    m_TestElapsed += elapsedMs;
    if (m_TestElapsed >= m_TestPeriod)
    {
        // The surplus is carried over, so the timing does not drift: with a period of 200,
        // reaching 250 starts the next parameter at 50. The old parameter gives up its test value
        // before the next one takes over.
        m_TestElapsed -= m_TestPeriod;
        m_TestParameter->SetTestValue(-1, 0);
        m_TestParameter = GetNextTestParameter(m_TestParameter);
    }
    const int v = m_TestParameter->GetControlValue();
    // The curve below assumes a start within one DMX byte, so anything outside 0 to 255 puts out
    // no value on this tick.
    if (v < 0 || v > 255)
    {
        DebugPrint("Value incorrect\n");
        return;
    }
    const float phase = static_cast<float>(m_TestElapsed) / static_cast<float>(m_TestPeriod);
    // One period covers 510 steps, up to 255, down to 0 and back to the start. From v = 100, phase
    // 0.25 gives 227, phase 0.5 gives 355 and folds to 155, phase 0.9 gives 559 and folds to -49,
    // so 49, and phase 1 is back at 100.
    const int t = static_cast<int>(static_cast<float>(v) + phase * 510.0f);
    int c = t <= 255 ? t : 510 - t;
    // The absolute value turns the part below zero into the climb back up. The cap matters when a
    // late tick leaves more than a whole period in m_TestElapsed and the fold overshoots 255.
    c = std::min(std::abs(c), 255);
    const kbLibParameter* lp = m_TestParameter->GetLibParameter();
    // The library can hold a parameter below full range; the sweep then stays flat at that limit
    // instead of passing it.
    c = std::min(c, lp != nullptr ? lp->GetLimit() : 255);
    m_TestParameter->SetTestValue(c, 0);
}

// A parameter marked test-solo is always the answer, so such a type sweeps that one alone.
// Otherwise the search goes round the list from the one after current. The result is null only
// when there are no parameters, which lets StepTest use it without a check.
tsFixtureParameter* tsFixture::GetNextTestParameter(tsFixtureParameter* current) const
{
    if (m_Parameters.empty())
    {
        return nullptr;
    }
    auto skip = [](const tsFixtureParameter& p)
    { return p.GetLibParameter() != nullptr && p.GetLibParameter()->IsSkip(); };
    for (const auto& p : m_Parameters)
    {
        if (p->GetLibParameter() != nullptr && p->GetLibParameter()->IsTestSolo())
        {
            return p.get();
        }
    }
    const size_t n = m_Parameters.size();
    // Starting from the last place makes the search begin at index 0 when current is null or no
    // longer in the list.
    size_t at = n - 1;
    for (size_t i = 0; i < n; ++i)
    {
        if (m_Parameters[i].get() == current)
        {
            at = i;
        }
    }
    // With four parameters and current at 2, the order is 3, 0, 1, 2: current comes last and is
    // chosen again if all the others are skipped. If every one is marked to be skipped, the first
    // is returned.
    for (size_t k = 1; k <= n; ++k)
    {
        tsFixtureParameter* candidate = m_Parameters[(at + k) % n].get();
        if (!skip(*candidate))
        {
            return candidate;
        }
    }
    return m_Parameters.front().get();
}

// Empty unless a test is running or paused. A sweep shows its parameter and present test value,
// for example "[Paused] Testing Pan Fine @ 120"; a macro test shows the macro's name.
wxString tsFixture::GetTestStatusText() const
{
    if (m_TestState != TestRunning && m_TestState != TestPaused)
    {
        return wxString();
    }
    const wxString paused = m_TestState == TestPaused ? "[Paused] " : "";
    if (m_TestIndex == -1)
    {
        if (m_TestParameter == nullptr || m_TestParameter->GetLibParameter() == nullptr)
        {
            return wxString();
        }
        const kbLibParameter* lp = m_TestParameter->GetLibParameter();
        return paused + "Testing " + lp->GetName() + (lp->IsFine() ? " Fine" : "") +
               wxString::Format(" @ %d", m_TestParameter->GetTestValue());
    }
    const kbLibMacro* macro =
        gFixtureLibrary != nullptr ? gFixtureLibrary->GetTestMacro(m_TestIndex) : nullptr;
    return macro != nullptr ? paused + macro->GetName() : wxString();
}
