#pragma once
// A receive thread asks the main window for a universe that DMX arrived for. The event is a
// complete copy; it is queued to the main window and handled on the user-interface thread.
#include <wx/event.h>

class tsRequestUniverseEvent : public wxEvent
{
public:
    /// Universe types as the universes store them.
    static constexpr int TypeSacn = 0;
    static constexpr int TypeArtNet = 1;
    static constexpr int TypeVeldcast = 2;

    tsRequestUniverseEvent(int universe = 0, int type = TypeSacn);
    wxEvent* Clone() const override { return new tsRequestUniverseEvent(*this); }

    int GetUniverse() const { return m_Universe; }
    int GetUniverseType() const { return m_Type; }

private:
    int m_Universe;
    int m_Type;
};

wxDECLARE_EVENT(tsEVT_REQUEST_UNIVERSE, tsRequestUniverseEvent);
