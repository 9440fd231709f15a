/*
 * Holds what the port kinds share: taking typed text, feeding output reports to a view universe,
 * and neutral answers for methods a kind may override. TakeTypedText() hands text to the kind's
 * ReadTypedText(), then either publishes the output state or warns the user. A report reaches the
 * view universe only after it has been parsed.
 */
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <wx/intl.h>
#include <wx/variant.h>

#include "Dialog/kbMessageSink.h"
#include "Protocol/tsVeknetPortBlock.h"
#include "TessraObjects/Universes/tsUniverse.h"

tsBasePortProperty::tsBasePortProperty() = default;

tsBasePortProperty::~tsBasePortProperty() = default;

bool tsBasePortProperty::TakeTypedText(const wxString& text)
{
    const wxString typed = text.Strip(wxString::both);
    // The cell's own text typed back changes nothing, whatever it leaves out.
    if (typed == GetValueText().Strip(wxString::both))
    {
        return true;
    }
    if (ReadTypedText(typed))
    {
        PublishOutputActive();
        return true;
    }
    RefuseTypedText(typed);
    return false;
}

void tsBasePortProperty::RefuseTypedText(const wxString& text) const
{
    // An empty text gets its own wording, as the other message would show a pair of empty quotes.
    const wxString what = text.empty()
                              ? wxString::Format(_("%s: the text cannot be read as a port "
                                                   "setting; the port is unchanged."),
                                                 GetLabel())
                              : wxString::Format(_("%s: \"%s\" cannot be read as a port "
                                                   "setting; the port is unchanged."),
                                                 GetLabel(), text);
    kbShowMessage(what, _("Warning"), wxOK | wxICON_WARNING);
}

tsUniverse& tsBasePortProperty::GetViewUniverse()
{
    if (!m_ViewUniverse)
    {
        m_ViewUniverse = std::make_unique<tsUniverse>(tsUniverse::ViewUniverse{});
    }
    return *m_ViewUniverse;
}

bool tsBasePortProperty::ReceiveOutputData(std::span<const std::uint8_t> report,
                                           std::uint32_t sender)
{
    tsVeknetOutputData data;
    if (!IsOutput() || tsVeknetPortBlock::ParseOutputData(report, data) != tsVeknetPortError::None)
    {
        return false;
    }
    tsUniverse& view = GetViewUniverse();
    view.m_PortReport = data.sources;
    // The mask has one bit for each channel: 64 bytes of 8 bits cover the 512 values.
    view.ReceiveMaskedData(sender, data.values.first<512>(), data.mask.first<64>());
    return true;
}

bool tsBasePortProperty::GetConfigDifferences(std::span<const std::uint8_t>, bool)
{
    // True means agreement, so a kind without its own comparison reports no difference.
    return true;
}

void tsBasePortProperty::ParseConfigReply(std::span<const std::uint8_t>) {}

int tsBasePortProperty::BuildProgramPacket(int, std::span<std::uint8_t>)
{
    return 0;
}

int tsBasePortProperty::GetUniverseRole(int, int) const
{
    return 0;
}

tsUniverse* tsBasePortProperty::GetUniverse(int) const
{
    return nullptr;
}

bool tsBasePortProperty::SetValueFromVariant(const wxVariant&)
{
    return false;
}

int tsBasePortProperty::CompareValue(const kbProperty* other) const
{
    // Orders by the text shown, case-sensitively, so "10" comes before "2". The other property
    // must not be null.
    const int c = GetValueText(0).Cmp(other->GetValueText(0));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

wxVariant tsBasePortProperty::GetVariant() const
{
    return wxVariant(GetValueText(0));
}
