#pragma once
// What the take-over thread needs of one output port of a maker's device. The port objects
// implement it; the thread calls it with the network-item list locked.
class tsTakeOverData;

class tsTakeOverPort
{
public:
    virtual ~tsTakeOverPort() = default;
    /// Enabled and in an output mode.
    virtual bool IsOutputActive() const = 0;
    virtual tsTakeOverData& TakeOverData() = 0;
    /// A view of the port's output is open: its output data is asked for on every visit.
    virtual bool IsOutputViewed() const = 0;
    /// Sends the port's next RDM request when its turn has come; true when one was sent
    /// (the take-over data then waits for the next visit unless a refresh is forced).
    virtual bool NextRdmTurn() { return false; }
};
