#pragma once
// The records the companion link hands to the note manager, and the lists that own them:
// a QR entry (a fixture ID read beside an RDM UID), a received note for a UID, and a note
// sent to the companion application that waits for its acknowledgement. Each list owns its
// elements; an entry is on one list at a time.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Protocol/tsQzLinkCodec.h"

struct tsQRRdmMatch
{
    unsigned fixtureId = 0;
    wxString uid; ///< UID text
};

struct tsQRRdmNoteMatch
{
    wxString note;
    wxString uid;
};

struct tsPendingNote
{
    tsQzLink::NoteLine line;
    int sendsLeft = 3;
};

template <typename T> class tsOwnedList
{
public:
    using Items = std::vector<std::unique_ptr<T>>;

    void Append(std::unique_ptr<T> item) { m_Items.push_back(std::move(item)); }
    /// The first element with that UID text, off the list; none when there is none.
    std::unique_ptr<T> TakeByUid(const wxString& uid)
    {
        const auto it =
            std::find_if(m_Items.begin(), m_Items.end(),
                         [&](const std::unique_ptr<T>& item) { return item->uid == uid; });
        if (it == m_Items.end())
        {
            return nullptr;
        }
        std::unique_ptr<T> taken = std::move(*it);
        m_Items.erase(it);
        return taken;
    }
    T* FindByUid(const wxString& uid) const
    {
        for (const std::unique_ptr<T>& item : m_Items)
        {
            if (item->uid == uid)
            {
                return item.get();
            }
        }
        return nullptr;
    }
    Items& GetItems() { return m_Items; }
    const Items& GetItems() const { return m_Items; }
    std::size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }

private:
    Items m_Items;
};

using tsQRRdmMatchList = tsOwnedList<tsQRRdmMatch>;
using tsQRRdmNoteMatchList = tsOwnedList<tsQRRdmNoteMatch>;
using tsPendingNoteList = std::vector<std::unique_ptr<tsPendingNote>>;
