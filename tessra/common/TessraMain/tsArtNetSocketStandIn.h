#pragma once
// Takes the Art-Net socket's place in the main window until that socket exists: it counts
// the polls that the timer asks for. User-interface thread only.
class tsArtNetSocketStandIn
{
public:
    bool Open() { return true; }
    void SendArtPoll() { ++m_polls; }
    int Polls() const { return m_polls; }

private:
    int m_polls = 0;
};
