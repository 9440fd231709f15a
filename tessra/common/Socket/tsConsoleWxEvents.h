#pragma once
// Turns what the console receive threads hand over into queued tsMA2DeviceEvent and
// tsMA3DeviceEvent at a target handler (the main window). Called from receive threads; the
// target must outlive every thread that holds this object.
#include "Socket/tsConsoleEvents.h"

class wxEvtHandler;

class tsConsoleWxEvents : public tsConsoleEvents
{
public:
    explicit tsConsoleWxEvents(wxEvtHandler& target) : m_Target(target) {}

    void MA2Packet(std::vector<std::uint8_t> packet, std::uint32_t sender) override;
    void MA3Packet(std::vector<std::uint8_t> packet, std::uint32_t consoleAddress) override;

private:
    wxEvtHandler& m_Target;
};
