#pragma once
// Reads the console socket and posts accepted datagrams, as copies, to the user-interface
// thread. Start/Stop/SetPaused: user-interface thread.
#include "Socket/tsReceiveThread.h"

class tsConsoleEvents;
class tsStandardBaseSocket;

class tsMA3ReceiveThread : public tsReceiveThread
{
public:
    tsMA3ReceiveThread(tsStandardBaseSocket& socket, tsConsoleEvents& events);
    ~tsMA3ReceiveThread() override;

protected:
    void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) override;

private:
    tsConsoleEvents& m_Events;
};
