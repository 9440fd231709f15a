#pragma once
// Takes PosiStageNet datagrams off their socket and hands copies to the user-interface
// thread, where tsPSNController parses them. Start/Stop/SetPaused: user-interface thread.
#include "Socket/tsReceiveThread.h"

class tsReceiverEvents;

class tsPSNReceiveThread : public tsReceiveThread
{
public:
    tsPSNReceiveThread(tsStandardBaseSocket& socket, tsReceiverEvents& events);
    ~tsPSNReceiveThread() override;

protected:
    void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) override;

private:
    tsReceiverEvents& m_Events;
};
