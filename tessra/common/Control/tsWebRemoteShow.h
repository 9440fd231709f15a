#pragma once
// The web remote's view of the running show: lists, lookups and actions answered from the
// object pool (fixtures, groups, universes, network items) and the fixture library, with log
// lines going to the application log. Tools run from here at once (no question) and only
// with Include in Web View on. User-interface thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "Control/tsWebRemoteModel.h"
#include "Control/tsFixtureWebRemote.h"

class kbObjectWithProperties;
class kbPool;
class tsFixture;
class tsToolObject;

class tsWebRemoteShow final : public wxEvtHandler, public tsWebRemoteModel
{
public:
    using Logger = tsFixtureWebRemote::Logger;

    /// pool: the open show's, not owned (null: an empty show). logger: where log
    /// lines go (the program hands the application log, never with the alert sound); empty
    /// drops them.
    explicit tsWebRemoteShow(kbPool* pool = nullptr, Logger logger = {});
    ~tsWebRemoteShow() override;

    std::vector<tsWebRemoteListedObject> FilterObjects(tsWebRemoteKind kind,
                                                       const std::string& filter) override;
    tsWebRemoteFixture* FindFixture(unsigned id) override;
    std::vector<tsWebRemoteFixture*> FixturesWithIds(const std::vector<unsigned>& ids) override;
    std::optional<std::vector<unsigned>> FindGroupFixtureIds(unsigned id) override;
    tsWebRemoteTool* FindTool(unsigned id) override;
    std::vector<std::string> GetTestNames() override;

    /// Fixture handles handed out and not yet released. They are released from the event
    /// loop, after the request that made them has been answered.
    std::size_t GetHandleCount() const { return m_Handles.size(); }

private:
    kbPool* Pool() const;
    kbObjectWithProperties* FirstMatch(const wxString& filter) const;
    static std::vector<tsWebRemoteListedObject> ListUniverses(kbPool& pool);
    tsWebRemoteFixture* Handle(tsFixture& fixture);
    tsWebRemoteTool* Handle(tsToolObject& tool);
    void QueueRelease();

    kbPool* m_Pool;
    Logger m_Logger;
    std::vector<std::unique_ptr<tsFixtureWebRemote>> m_Handles;
    std::vector<std::unique_ptr<tsWebRemoteTool>> m_ToolHandles;
    bool m_ReleaseQueued = false;
};
