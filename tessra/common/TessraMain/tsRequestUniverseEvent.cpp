/*
 * Stores universe and type as given, under the one event type tsEVT_REQUEST_UNIVERSE.
 */
#include "TessraMain/tsRequestUniverseEvent.h"

wxDEFINE_EVENT(tsEVT_REQUEST_UNIVERSE, tsRequestUniverseEvent);

tsRequestUniverseEvent::tsRequestUniverseEvent(int universe, int type)
    : wxEvent(wxID_ANY, tsEVT_REQUEST_UNIVERSE), m_Universe(universe), m_Type(type)
{
}
