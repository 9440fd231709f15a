/*
 * Gathers the answers for a batch of new universes and shapes them into one template universe. The
 * pages write straight into the wizard's members and the template's name, and the ID page is built
 * from the type chosen before it. Finish is held back while RangeProblem has something to say;
 * after that the caller takes the template with FillUniverse and reads the number of universes
 * from m_Count. Art-Net numbers are kept from 0 but shown either in hexadecimal or counted from 1,
 * so FirstNumber is the one place that turns the page's answer into the real number.
 */
#include "Dialog/tsUniverseWizard.h"

#include <algorithm>

#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "Theme/tsDrawingResources.h"
#include "Wizard/kbWizardPageRadio.h"
#include "Wizard/kbWizardPageSpinCtrl.h"
#include "Wizard/kbWizardPageTextAndSpinCtrl.h"
#include "Wizard/kbWizardPageTextCtrl.h"

namespace
{
// These values index both kNames in RangeProblem and the labels on the type page, so all three
// must keep the same order.
constexpr int kSacn = 0;
constexpr int kArtNet = 1;
constexpr int kVeldcast = 2;

// The range every universe of the type survives a save and a load with.
std::int64_t LowestNumber(int type)
{
    return type == kArtNet ? 0 : 1;
}

std::int64_t HighestNumber(int type)
{
    switch (type)
    {
    case kSacn:
        return 63999;
    case kArtNet:
        // Counted from 0: the ID page shows this top number as 32767, or as 7FFE in hexadecimal.
        return 32766;
    case kVeldcast:
        return 128;
    default:
        return 0;
    }
}

// The leading hexadecimal digits; none gives 0. Digits past the range stop counting, so a
// long text cannot overflow.
std::int64_t LeadingHex(const wxString& text)
{
    std::int64_t value = 0;
    for (const wxUniChar c : text)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
        {
            digit = static_cast<int>(c.GetValue() - '0');
        }
        else if (c >= 'a' && c <= 'f')
        {
            digit = static_cast<int>(c.GetValue() - 'a') + 10;
        }
        else if (c >= 'A' && c <= 'F')
        {
            digit = static_cast<int>(c.GetValue() - 'A') + 10;
        }
        if (digit < 0)
        {
            break;
        }
        // "1Fz" goes 1, then 1 * 16 + 15 = 31, and stops at z. Once the cap is reached further
        // digits leave it there, far above any type's range, so RangeProblem still refuses the
        // text.
        value = std::min<std::int64_t>(value * 16 + digit, 0x7fffffff);
    }
    return value;
}
} // namespace

tsUniverseWizard::tsUniverseWizard(wxWindow* parent, kbPool* pool)
    : kbWizard(parent, _("Add Universe"), wxBitmap(GetWizardBitmapXpm())),
      m_Pool(pool),
      m_Template(std::make_unique<tsUniverse>()),
      m_FirstIdText(std::make_unique<kbStringProperty>())
{
    m_Template->SetName(_("Universe"));
    m_Type = gSettings.DefaultUniverseType.Get();
    // The type read from the settings indexes kNames later, so a value outside the three types
    // falls back to sACN.
    if (m_Type < kSacn || m_Type > kVeldcast)
    {
        m_Type = kSacn;
    }
    m_ArtNetHex = gSettings.ArtNetHex.Get();
    // Finish refuses an ID the type does not have, saying which ones it has.
    Bind(wxEVT_WIZARD_PAGE_CHANGING,
         [this](wxWizardEvent& event)
         {
             event.Skip();
             // Only a forward step from a page without a successor is Finish. Going back and
             // moving between earlier pages must pass unchecked, as the ID may not have been
             // chosen yet.
             if (!event.GetDirection() || event.GetPage() == nullptr ||
                 event.GetPage()->GetNext() != nullptr)
             {
                 return;
             }
             const wxString problem = RangeProblem();
             if (!problem.empty())
             {
                 kbShowMessage(problem, _("Universe ID"), wxOK | wxICON_WARNING);
                 event.Veto();
             }
         });
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
tsUniverseWizard::~tsUniverseWizard() = default;

std::int64_t tsUniverseWizard::FirstNumber() const
{
    if (m_Type == kArtNet)
    {
        // The hexadecimal text already counts from 0, the spin control from 1: text "1F" gives 31,
        // and so does a spin value of 32.
        return m_ArtNetHex ? LeadingHex(m_FirstIdText->GetValue()) : std::int64_t{m_FirstId} - 1;
    }
    return m_FirstId;
}

wxString tsUniverseWizard::RangeProblem() const
{
    static const char* const kNames[] = {"sACN", "Art-Net", "Veldcast"};
    if (m_Type < kSacn || m_Type > kVeldcast)
    {
        return wxString();
    }
    const std::int64_t low = LowestNumber(m_Type);
    const std::int64_t high = HighestNumber(m_Type);
    // As the ID page shows the numbers: Art-Net in hexadecimal or counted from 1.
    auto shown = [this](std::int64_t number)
    {
        if (m_Type == kArtNet)
        {
            return m_ArtNetHex ? wxString::Format("%llX", static_cast<long long>(number))
                               : wxString::Format("%lld", static_cast<long long>(number + 1));
        }
        return wxString::Format("%lld", static_cast<long long>(number));
    };
    const std::int64_t first = FirstNumber();
    const wxString range = wxString::Format(_("%s universe IDs run from %s to %s."),
                                            kNames[m_Type], shown(low), shown(high));
    if (first < low || first > high)
    {
        return wxString::Format(_("The universe ID %s is out of range. "), shown(first)) + range;
    }
    const std::int64_t count = std::max<std::int32_t>(m_Count, 1);
    // The last number is first + count - 1. For sACN, 10 universes from 63990 end at 63999 and
    // fit; 11 would end at 64000 and are refused.
    if (first + count - 1 > high)
    {
        return wxString::Format(_("%lld universes from ID %s run past the last ID. "),
                                static_cast<long long>(count), shown(first)) +
               range;
    }
    return wxString();
}

// Call it before the ID page is built, since the offer is read only then. A first number of zero
// or less becomes 0, which means the next free ID.
void tsUniverseWizard::SetOffer(int count, int first)
{
    m_Count = std::clamp(count, 1, MaxCount);
    m_OfferedFirst = std::max(0, first);
}

int tsUniverseWizard::MaxPageId(int type)
{
    return static_cast<int>(type == kArtNet ? HighestNumber(type) + 1 : HighestNumber(type));
}

kbWizardPage* tsUniverseWizard::CreateWizardPage(int pageId, kbWizardPage* previous)
{
    switch (pageId)
    {
    case CountPage:
    {
        // The page edits the template's own name property. FillUniverse sets no name, so this is
        // the only way the typed name reaches the universe.
        auto* name = dynamic_cast<kbStringProperty*>(m_Template->FindPropertyByLabel("Name"));
        return new kbWizardPageTextAndSpinCtrl(
            this, TypePage, previous, _("Universe name"), m_Template->GetName(), name, &m_Count,
            _("Number of universes"), 1, MaxCount,
            _("Choose how many universes you want\nto add"));
    }
    case TypePage:
    {
        wxArrayString types;
        types.Add("sACN");
        types.Add("Art-Net");
        types.Add("Veldcast");
        return new kbWizardPageRadio(this, IdPage, previous, &m_Type, _("Universe Type"), types,
                                     _("Universe Type"));
    }
    case IdPage:
        // Each build of this page starts again from the current type and replaces the number held
        // before.
        m_FirstId = GetNextFreeId(m_Pool, m_Type);
        // An Art-Net offer of 5 becomes 4 here; it is then shown as hexadecimal 4, or raised back
        // to 5 for the spin control.
        if (m_OfferedFirst > 0)
        {
            // The page's own count: Art-Net from 0 here, from 1 below.
            m_FirstId = m_Type == kArtNet ? m_OfferedFirst - 1 : m_OfferedFirst;
        }
        if (m_Type == kArtNet && m_ArtNetHex)
        {
            // From here on the text is the answer: FirstNumber parses it and no longer looks at
            // m_FirstId.
            m_FirstIdText->SetValue(wxString::Format("%X", m_FirstId));
            return new kbWizardPageTextCtrl(this, 6004, previous, _("Universe ID"),
                                            m_FirstIdText->GetValue(), m_FirstIdText.get(),
                                            _("Universe ID"));
        }
        if (m_Type == kArtNet)
        {
            // The page counts Art-Net universes from 1.
            ++m_FirstId;
        }
        // An offer may lie above the type's range, so it is brought within the limits the spin
        // control is given.
        m_FirstId = std::clamp(m_FirstId, 1, MaxPageId(m_Type));
        return new kbWizardPageSpinCtrl(this, 6004, previous, &m_FirstId, _("Universe ID"), 1,
                                        MaxPageId(m_Type),
                                        _("Choose the ID of the first universe"));
    // Page 6004 ends up here. The null makes the ID page the last one, which the Finish check in
    // the constructor relies on.
    default:
        return nullptr;
    }
}

int tsUniverseWizard::GetNextFreeId(kbPool* pool, int type)
{
    const char* filter = nullptr;
    switch (type)
    {
    case kSacn:
        filter = "GenericDescription==Universe, GenericUniverse Type==sACN";
        break;
    case kArtNet:
        filter = "GenericDescription==Universe, GenericUniverse Type==Art-Net";
        break;
    case kVeldcast:
        filter = "GenericDescription==Universe, GenericUniverse Type==Veldcast";
        break;
    default:
        return 0;
    }
    // Starting below 0 lets an Art-Net universe numbered 0 count as taken, so the next one is 1.
    // Gaps are not filled: 1, 2 and 7 in use give 8.
    std::int64_t largest = -1;
    if (pool != nullptr)
    {
        kbObjectWithPropertiesPool universes;
        pool->GetFilteredObjects(&universes, filter);
        for (kbObjectWithProperties* object : universes)
        {
            if (auto* universe = dynamic_cast<tsUniverse*>(object))
            {
                largest = std::max<std::int64_t>(largest, universe->GetId());
            }
        }
    }
    if (largest < 0)
    {
        return type == kArtNet ? 0 : 1;
    }
    // A show full up to the top offers the top again; the page keeps it in range.
    return static_cast<int>(std::min(largest + 1, HighestNumber(type)));
}

std::unique_ptr<tsUniverse> tsUniverseWizard::FillUniverse()
{
    // The move below leaves m_Template null. The count page reads the template, so it must not be
    // built after a successful call.
    if (!m_Template)
    {
        return nullptr;
    }
    // Finish refused what is out of range; the bound is kept for a caller that skipped it,
    // so the universe added is one the show keeps when it is loaded again.
    const std::int64_t id = std::clamp(FirstNumber(), LowestNumber(m_Type), HighestNumber(m_Type));
    m_Template->SetUniverseType(m_Type);
    m_Template->SetUniverseNumber(static_cast<std::uint32_t>(id));
    m_Template->ApplyType();
    return std::move(m_Template);
}
