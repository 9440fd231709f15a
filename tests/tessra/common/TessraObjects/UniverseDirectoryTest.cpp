/*
 * Follows received packets to the universe they belong to, and checks how universes are made,
 * found, renumbered and deleted around that path. Packets injected into a fake socket are read by
 * a real receive thread, which asks the list directory for the universe and reports a number
 * without one to the events object. The fixture's pool holds the objects, while its list decides
 * what can be found, so the tests take a universe out of the list before they delete it. Receive
 * threads and test share that list under listLock.
 */
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"
#include "TessraObjects/Universes/tsUniverseListDirectory.h"
#include "UniverseTestKit.h"
#include "support/FakeDatagramSocket.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_universe_directory_test
{

namespace
{
using namespace universetest;
using testing_support::FakeDatagramSocket;
constexpr std::uint32_t A = Ip(198, 18, 0, 2);
constexpr std::uint32_t B = Ip(198, 18, 0, 3);

// Records requests without acting on them, so a number that has no universe stays unknown for the
// whole test.
class CountingEvents final : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t number, tsUniverseType type) override
    {
        // The receive thread calls this while the test thread polls Requests, so both take the
        // mutex.
        std::lock_guard lock(m_Mutex);
        requests.emplace_back(number, type);
    }
    void ArtPollReply(const tsArtPollReplyCopy&, std::uint32_t) override {}
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
    std::size_t Requests()
    {
        std::lock_guard lock(m_Mutex);
        return requests.size();
    }
    // Read directly only after the receive thread has stopped; until then go through Requests,
    // since a growing vector can move its elements.
    std::vector<std::pair<std::uint32_t, tsUniverseType>> requests;

private:
    std::mutex m_Mutex;
};

template <typename Socket> struct Faked
{
    Faked()
    {
        auto f = std::make_unique<FakeDatagramSocket>();
        // Taken before the move: the socket then owns the fake, and this pointer lets a test
        // inject packets for as long as the socket lives.
        fake = f.get();
        socket = std::make_unique<Socket>(std::move(f), 1);
        socket->Init(1, 1, true, true);
    }
    FakeDatagramSocket* fake;
    std::unique_ptr<Socket> socket;
};

class UniverseDirectory : public UniverseTest
{
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        gSettings.LogEnable = false;
        tsUniverse::SetShowUniverses(&list);
    }
    void TearDown() override
    {
        // The static functions of tsUniverse were given a pointer to this fixture's list. It is
        // withdrawn first, because the list still names universes when the pool is cleared and
        // then goes away itself.
        tsUniverse::SetShowUniverses(nullptr);
        pool.Clear(false, true);
        UniverseTest::TearDown();
    }

    // The new universe belongs to the pool, so a test that deletes one itself must take it out of
    // the pool first.
    tsUniverse* Add(int type, std::uint32_t number)
    {
        auto* u = new tsUniverse();
        u->SetUniverseType(type);
        u->SetUniverseNumber(number);
        u->ApplyType();
        pool.Add(u, false);
        // Type and number are set before this point, because a running receive thread can find the
        // universe as soon as the lock is released.
        std::lock_guard lock(listLock);
        list.push_back(u);
        return u;
    }

    /// Polls (the receive thread runs on its own) until pred holds.
    static bool Eventually(const std::function<bool()>& pred)
    {
        // Up to 1000 waits of 2 ms, so a condition that never holds fails after 2 seconds or a
        // little more and does not hang. The final call gives the result, so pred must bear being
        // called again.
        for (int i = 0; i < 1000 && !pred(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    /// Add, counted as a change of the list, as the show's list counts its changes.
    tsUniverse* AddCounted(int type, std::uint32_t number)
    {
        tsUniverse* u = Add(type, number);
        // A plain integer raised outside the lock: the counting helpers are for tests that run no
        // receive thread.
        ++listChanges;
        return u;
    }
    void RemoveCounted(tsUniverse* u)
    {
        std::lock_guard lock(listLock);
        // The universe must be in the list, as erasing the end position is undefined. The object
        // itself stays alive and in the pool.
        list.erase(std::find(list.begin(), list.end(), u));
        ++listChanges;
    }

    kbPool pool;
    kbObjectWithPropertiesPool list;
    std::mutex listLock;
    // Has no change count to go by; the receive threads use this one. The list and the lock are
    // declared above it and therefore outlive it.
    tsUniverseListDirectory directory{list, [this] { listLock.lock(); },
                                      [this] { listLock.unlock(); }};
    std::uint64_t listChanges = 0;
    // Compares the change count to learn that its index is out of date, so a test that edits the
    // list by hand must raise the count too.
    tsUniverseListDirectory indexed{list, [this] { listLock.lock(); },
                                    [this] { listLock.unlock(); }, [this] { return listChanges; }};
};

TEST_F(UniverseDirectory, FindMatchesTypeAndNumberAndSkipsViewUniverses)
{
    tsUniverse* art = Add(tsUniverseTypes::ArtNet, 5);
    tsUniverse* sacn = Add(tsUniverseTypes::Sacn, 5);
    tsUniverse view{tsUniverse::ViewUniverse{}};
    view.SetUniverseNumber(9);
    // A local object that is not in the pool: it has to leave the list again before the test ends.
    list.push_back(&view);
    EXPECT_EQ(art, directory.Find(5, tsUniverseType::ArtNet));
    EXPECT_EQ(sacn, directory.Find(5, tsUniverseType::Sacn));
    EXPECT_EQ(nullptr, directory.Find(5, tsUniverseType::Veldcast));
    EXPECT_EQ(nullptr, directory.Find(9, tsUniverseType::ArtNet));
    list.pop_back();
    EXPECT_EQ(art, tsUniverse::Find(5, tsUniverseTypes::ArtNet));
    EXPECT_EQ(nullptr, tsUniverse::Find(-1, tsUniverseTypes::ArtNet));
    EXPECT_EQ(nullptr, tsUniverse::Find(5, -1));
}

TEST_F(UniverseDirectory, IndexedFindFollowsTheListAndEveryRenumbering)
{
    tsUniverse* art = AddCounted(tsUniverseTypes::ArtNet, 5);
    tsUniverse* first = AddCounted(tsUniverseTypes::Sacn, 7);
    tsUniverse* second = AddCounted(tsUniverseTypes::Sacn, 7);
    tsUniverse view{tsUniverse::ViewUniverse{}};
    view.SetUniverseNumber(9);
    list.push_back(&view);
    ++listChanges;
    EXPECT_EQ(art, indexed.Find(5, tsUniverseType::ArtNet));
    EXPECT_EQ(first, indexed.Find(7, tsUniverseType::Sacn)); // the first in list order
    EXPECT_EQ(nullptr, indexed.Find(7, tsUniverseType::ArtNet));
    EXPECT_EQ(nullptr, indexed.Find(9, tsUniverseType::ArtNet));
    // A number changed in the grid moves the universe without any change of the list.
    art->SetUniverseNumber(6);
    // The list count was not raised, so an index that relied on it alone would still answer with
    // art here.
    EXPECT_EQ(nullptr, indexed.Find(5, tsUniverseType::ArtNet));
    EXPECT_EQ(art, indexed.Find(6, tsUniverseType::ArtNet));
    art->SetUniverseType(tsUniverseTypes::Veldcast);
    EXPECT_EQ(nullptr, indexed.Find(6, tsUniverseType::ArtNet));
    EXPECT_EQ(art, indexed.Find(6, tsUniverseType::Veldcast));
    // A universe out of the list is never handed out again, even while its object lives.
    RemoveCounted(first);
    // The first universe still exists and still carries number 7; only its absence from the list
    // rules it out.
    EXPECT_EQ(second, indexed.Find(7, tsUniverseType::Sacn));
    RemoveCounted(second);
    EXPECT_EQ(nullptr, indexed.Find(7, tsUniverseType::Sacn));
    list.pop_back();
    ++listChanges;
    // Both left the list above but are still in the pool. They go from there before the deletes,
    // or TearDown would meet dead pointers.
    pool.Remove(first, false);
    pool.Remove(second, false);
    delete first;
    delete second;
}

TEST_F(UniverseDirectory, AFloodOfUnknownNumbersBuildsTheIndexOnce)
{
    std::vector<tsUniverse*> made;
    for (std::uint32_t n = 1; n <= 2000; ++n)
    {
        made.push_back(AddCounted(tsUniverseTypes::Sacn, n));
    }
    // This lookup brings the index up to date, so the build count taken next is a settled starting
    // value.
    ASSERT_EQ(made[0], indexed.Find(1, tsUniverseType::Sacn));
    const std::uint64_t builds = indexed.GetIndexBuilds();
    // 20000 misses and then 2000 hits follow, and none of them may cause a build. If a miss did, a
    // sender of unknown numbers would cost a walk over the list for each packet.
    for (std::uint32_t n = 2001; n <= 22000; ++n)
    {
        ASSERT_EQ(nullptr, indexed.Find(n, tsUniverseType::Sacn));
    }
    for (std::uint32_t n = 1; n <= 2000; ++n)
    {
        ASSERT_EQ(made[n - 1], indexed.Find(n, tsUniverseType::Sacn));
    }
    EXPECT_EQ(builds, indexed.GetIndexBuilds());
    // A universe made for one of those numbers is found by the next packet.
    tsUniverse* late = AddCounted(tsUniverseTypes::Sacn, 2001);
    EXPECT_EQ(late, indexed.Find(2001, tsUniverseType::Sacn));
    EXPECT_EQ(builds + 1, indexed.GetIndexBuilds());
}

// The show's Find on the user-interface thread, given the list's change count, answers from
// an index that a burst of made universes extends instead of rebuilding; it follows the list
// and every renumbering like the walk does.
TEST_F(UniverseDirectory, ShowFindFollowsMadeUniversesTheListAndRenumbering)
{
    // Replaces the registration made in SetUp, which gave no change count.
    tsUniverse::SetShowUniverses(&list, [this] { return listChanges; });
    tsUniverseServices services = tsUniverse::Services();
    services.pool = &pool;
    services.appendToUniverseList = [&](tsUniverse* u)
    {
        std::lock_guard lock(listLock);
        list.push_back(u);
        // The append has to be counted, since that is how the index learns of a universe made by
        // FindOrCreate.
        ++listChanges;
        return true;
    };
    tsUniverse::SetServices(services);

    std::vector<tsUniverse*> made;
    for (int n = 1; n <= 500; ++n)
    {
        // Odd numbers are Art-Net and even ones sACN, and made[n - 1] holds number n. The steps
        // after the loops build on this: made[1] is sACN 2 and made[3] is sACN 4.
        const int type = n % 2 == 0 ? tsUniverseTypes::Sacn : tsUniverseTypes::ArtNet;
        made.push_back(tsUniverse::FindOrCreate(n, type));
        ASSERT_NE(nullptr, made.back());
    }
    ASSERT_EQ(500u, list.size());
    for (int n = 1; n <= 500; ++n)
    {
        const int type = n % 2 == 0 ? tsUniverseTypes::Sacn : tsUniverseTypes::ArtNet;
        ASSERT_EQ(made[n - 1], tsUniverse::Find(n, type)) << n;
        ASSERT_EQ(made[n - 1], tsUniverse::FindOrCreate(n, type)) << n;
        ASSERT_EQ(nullptr, tsUniverse::Find(n, tsUniverseTypes::Veldcast)) << n;
    }
    EXPECT_EQ(500u, list.size());

    // A second universe of a held number: the first in list order is found.
    tsUniverse* twin = AddCounted(tsUniverseTypes::Sacn, 2);
    EXPECT_EQ(made[1], tsUniverse::Find(2, tsUniverseTypes::Sacn));
    // Renumbered in the grid: found under the new number only, the twin under the old.
    made[1]->SetUniverseNumber(9000);
    EXPECT_EQ(made[1], tsUniverse::Find(9000, tsUniverseTypes::Sacn));
    EXPECT_EQ(twin, tsUniverse::Find(2, tsUniverseTypes::Sacn));
    made[3]->SetUniverseType(tsUniverseTypes::Veldcast);
    EXPECT_EQ(made[3], tsUniverse::Find(4, tsUniverseTypes::Veldcast));
    EXPECT_EQ(nullptr, tsUniverse::Find(4, tsUniverseTypes::Sacn));
    // Out of the list: never handed out again, and the next request makes a new one.
    RemoveCounted(twin);
    EXPECT_EQ(nullptr, tsUniverse::Find(2, tsUniverseTypes::Sacn));
    tsUniverse* again = tsUniverse::FindOrCreate(2, tsUniverseTypes::Sacn);
    ASSERT_NE(nullptr, again);
    // The twin is not deleted yet, so the new object cannot have received its address and the
    // comparison is meaningful.
    EXPECT_NE(twin, again);
    EXPECT_EQ(again, tsUniverse::Find(2, tsUniverseTypes::Sacn));
    pool.Remove(twin, false);
    delete twin;
}

TEST_F(UniverseDirectory, ArtNetThreadWritesIntoTheRightUniverse)
{
    // 0x123 is 291 and does not fit into one byte: cut to its low byte it would be 35, for which
    // this test has no universe.
    tsUniverse* u291 = Add(tsUniverseTypes::ArtNet, 0x123);
    tsUniverse* u1 = Add(tsUniverseTypes::ArtNet, 1);
    Faked<tsArtNetSocket> s;
    CountingEvents events;
    tsArtNetReceiveThread thread(*s.socket, directory, events);
    ASSERT_TRUE(thread.Start());
    // A sends 24 values and B a full 512 to the same universe. The third packet goes to the other
    // universe, the fourth to 77, which does not exist.
    s.fake->Inject({A, 6454}, tsArtNetCodec::BuildArtDmx(0x123, 1, Filled(24, 0x11)));
    s.fake->Inject({B, 6454}, tsArtNetCodec::BuildArtDmx(0x123, 2, Filled(512, 0x22)));
    s.fake->Inject({A, 6454}, tsArtNetCodec::BuildArtDmx(1, 3, Filled(512, 0x33)));
    s.fake->Inject({A, 6454}, tsArtNetCodec::BuildArtDmx(77, 4, Filled(512, 0x44)));
    // Waits for the effects of the last two packets only. The checks on u291 count on the packets
    // being handled in the order they were injected.
    ASSERT_TRUE(Eventually([&] { return u1->GetDataValue(1) == 0x33 && events.Requests() == 1; }));
    thread.Stop();
    EXPECT_EQ(0x22, u291->GetDataValue(512));
    EXPECT_EQ(2u, u291->GetSenderCount());
    EXPECT_EQ(B, u291->GetActiveSender()->address);
    // Index 1 is A, since B is now the active sender. Sender data counts from 0 but GetDataValue
    // from 1, so the 24 values of A end at data[23] and the next one is 0.
    EXPECT_EQ(0x11, u291->GetSenders()[1].data[23]);
    EXPECT_EQ(0, u291->GetSenders()[1].data[24]);
    EXPECT_EQ(1u, u1->GetSenderCount());
    EXPECT_EQ(0x33, u1->GetSenders()[0].data[511]);
    EXPECT_EQ(77u, events.requests[0].first);
    Second(*u291);
    EXPECT_EQ(tsUniverse::StatusMultiple, u291->GetStatus());
    Second(*u1);
    EXPECT_EQ(tsUniverse::StatusNormal, u1->GetStatus());
}

TEST_F(UniverseDirectory, SacnPrioritiesThroughTheReceiveThread)
{
    gSettings.MaxToleratedSacnPriority = 110;
    tsUniverse* u = Add(tsUniverseTypes::Sacn, 1);
    // With two senders expected, two being present is normal; in the Art-Net test above the same
    // number gives StatusMultiple.
    u->FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(2));
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsAcnSocket socket(std::move(f), {});
    CountingEvents events;
    tsACNReceiveThread thread(socket, directory, events);
    ASSERT_TRUE(thread.Start());
    // The values repeat the priorities, 0x64 being 100 and 0x78 being 120, so the output shows
    // which sender won.
    for (int i = 0; i < 5; ++i)
    {
        fake->Inject({A, 5568},
                     tsSacnCodec::BuildDataPacket(1, 100, std::uint8_t(i), Filled(512, 0x64)));
        fake->Inject({B, 5568},
                     tsSacnCodec::BuildDataPacket(1, 120, std::uint8_t(i), Filled(512, 0x78)));
    }
    // The value alone could come from B before A was heard, so the sender count is awaited as
    // well.
    ASSERT_TRUE(Eventually([&] { return u->GetSenderCount() == 2 && u->GetDataValue(1) == 0x78; }));
    thread.Stop();
    EXPECT_EQ(0x78, u->GetChannelValue(1)); // the higher priority wins
    Second(*u);
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    const std::string warning =
        "Warning! sACN Universe Priority 120 is higher than the defined tolerated value.";
    // 120 is above the tolerated 110 and 100 is not. The warning comes once, although B sent five
    // packets.
    EXPECT_EQ((std::vector<std::string>{warning, "Detected"}), LogTexts());
    EXPECT_EQ("198.18.0.3, Priority: 120 | 198.18.0.2, Priority: 100", u->GetSenderText());
}

TEST_F(UniverseDirectory, DestroyingAUniverseWhileItsThreadReceives)
{
    // The network side forgets the universe in the thread's cache before it goes.
    Faked<tsArtNetSocket> s;
    CountingEvents events;
    tsArtNetReceiveThread thread(*s.socket, directory, events);
    // Passes the destructor's notice on to the receive thread, which then drops its cached entry
    // for the universe. Without this the thread could write into a deleted object.
    class Forget final : public tsUniverseNetworkLink
    {
    public:
        explicit Forget(tsArtNetReceiveThread& t) : thread(t) {}
        void JoinSacnUniverse(std::uint32_t) override {}
        void LeaveSacnUniverse(std::uint32_t) override {}
        void ForgetUniverse(tsUniverseType, std::uint32_t number) override
        {
            // The type can be ignored because this test makes only Art-Net universes.
            thread.ForgetUniverse(number);
        }
        void SendUniverseList() override {}
        tsArtNetReceiveThread& thread;
    } forget(thread);
    // Put back at the end, as the changed services point to forget, which is a local of this test.
    const tsUniverseServices saved = tsUniverse::Services();
    tsUniverseServices services = saved;
    services.network = &forget;
    tsUniverse::SetServices(services);
    ASSERT_TRUE(thread.Start());
    for (int round = 0; round < 20; ++round)
    {
        tsUniverse* u = Add(tsUniverseTypes::ArtNet, 3);
        for (int i = 0; i < 20; ++i)
        {
            s.fake->Inject({A, 6454}, tsArtNetCodec::BuildArtDmx(3, 0, Filled(512, 1)));
        }
        // Gives the thread time to take in some packets, and so to cache the universe, before it
        // is removed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard lock(listLock);
            // The list is emptied before the object goes: the directory can then no longer hand
            // the universe out, and only the thread's cache can still lead to it.
            list.clear();
        }
        for (int i = 0; i < 20; ++i)
        {
            // Sent so that packets can arrive while the universe is out of the list but not yet
            // deleted, and during the deletion itself.
            s.fake->Inject({A, 6454}, tsArtNetCodec::BuildArtDmx(3, 0, Filled(512, 2)));
        }
        pool.Remove(u, false, true, true); // destructor forgets the thread's entry
    }
    s.fake->Inject({A, 6454}, tsArtNetCodec::BuildArtDmx(3, 0, Filled(512, 3)));
    ASSERT_TRUE(Eventually([&] { return events.Requests() >= 1; }));
    thread.Stop();
    tsUniverse::SetServices(saved);
    EXPECT_GE(events.Requests(), 1u); // packets after the universe went ask for it again
}

// Records the objects that the pool's added notices name, while they are still pooled.
class AddedNotices final : public wxEvtHandler
{
public:
    explicit AddedNotices(kbPool& pool) : m_Pool(pool)
    {
        Bind(kbEVT_POOL_CHANGED,
             [this](wxCommandEvent& event)
             {
                 if (event.GetInt() == kbPOOL_OBJECT_ADDED)
                 {
                     named.push_back(event.GetClientData());
                     // Asked when the notice is handled, not when it was sent, because the pool
                     // may have changed in between.
                     pooled.push_back(m_Pool.Contains(
                         static_cast<kbObjectWithProperties*>(event.GetClientData())));
                 }
             });
        // The destructor takes this back, so that the pool does not keep a handler that is gone.
        m_Pool.AddReference(this);
    }
    ~AddedNotices() override { m_Pool.RemoveReference(this); }
    // Addresses for comparison only: an object may no longer exist when its notice is read.
    std::vector<void*> named;
    std::vector<bool> pooled;

private:
    kbPool& m_Pool;
};

TEST_F(UniverseDirectory, FindOrCreateNoticeNeverNamesADeletedUniverse)
{
    tsUniverseServices services = tsUniverse::Services();
    services.pool = &pool;
    services.appendToUniverseList = [&](tsUniverse* u)
    {
        std::lock_guard lock(listLock);
        list.push_back(u);
        return true;
    };
    tsUniverse::SetServices(services);
    AddedNotices notices(pool);

    tsUniverse* gone = tsUniverse::FindOrCreate(7, tsUniverseTypes::ArtNet);
    tsUniverse* kept = tsUniverse::FindOrCreate(8, tsUniverseTypes::ArtNet);
    ASSERT_NE(nullptr, gone);
    ASSERT_NE(nullptr, kept);
    // A show load or Remove Selected deletes one before the queued notices are handled, and
    // the same number is made again.
    {
        std::lock_guard lock(listLock);
        list.erase(std::find(list.begin(), list.end(), gone));
    }
    // Deletes the universe while the notice of its adding may still be queued.
    pool.Remove(gone, false, true, true);
    // The new object may get the address of the deleted one. A leftover notice would then name
    // that address twice, so the comparison below keeps duplicates.
    tsUniverse* again = tsUniverse::FindOrCreate(7, tsUniverseTypes::ArtNet);
    ASSERT_NE(nullptr, again);
    wxTheApp->ProcessPendingEvents();

    // Each living universe is announced once; the deleted one is not announced at all.
    std::vector<void*> expected{kept, again};
    std::vector<void*> named = notices.named;
    // Sorted because addresses have no order that the test could predict; only which ones were
    // named, and how often, matters.
    std::sort(expected.begin(), expected.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(expected, named);
    EXPECT_EQ(std::vector<bool>(notices.pooled.size(), true), notices.pooled);
}

TEST_F(UniverseDirectory, FindOrCreateMakesOneNamedPlacedUniverse)
{
    gSettings.ArtNetHex = false;
    int palette = 3;
    std::vector<tsUniverse*> placed;
    tsUniverseServices services = tsUniverse::Services();
    services.pool = &pool;
    services.placeNewObject = [&](tsUniverse* u) { placed.push_back(u); };
    services.appendToUniverseList = [&](tsUniverse* u)
    {
        std::lock_guard lock(listLock);
        // Refuses a universe that is already listed, so none can be entered twice.
        if (std::find(list.begin(), list.end(), u) != list.end())
        {
            return false;
        }
        list.push_back(u);
        return true;
    };
    // Starts at 3 and moves on with each call, so the 4 checked below means that the new universe
    // took exactly one colour.
    services.nextPaletteIndex = [&] { return palette++; };
    tsUniverse::SetServices(services);

    tsUniverse* u = tsUniverse::FindOrCreate(7, tsUniverseTypes::ArtNet);
    ASSERT_NE(nullptr, u);
    // Held number 7 is shown as 8, as Art-Net names count from 1 in decimal.
    EXPECT_EQ("8 Art-Net", u->GetName());
    EXPECT_EQ(7u, u->GetId());
    EXPECT_EQ(tsUniverseTypes::ArtNet, u->GetUniverseType());
    EXPECT_EQ("(0,255,255)", u->GetValueText("GenericUniverse Color")); // palette colour 3
    EXPECT_EQ(4, palette);
    EXPECT_EQ(std::vector<tsUniverse*>{u}, placed);
    EXPECT_TRUE(pool.Contains(u));
    EXPECT_EQ(1u, list.size());
    EXPECT_EQ(u, directory.Find(7, tsUniverseType::ArtNet));
    EXPECT_EQ(u, tsUniverse::FindOrCreate(7, tsUniverseTypes::ArtNet));
    EXPECT_EQ(1u, pool.GetCount());

    // One past the highest Art-Net number, one below the first Veldcast number, then -1 as number
    // and as type. The pool count of 2 further down shows that no refused request left an object
    // behind.
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreate(32767, tsUniverseTypes::ArtNet));
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreate(0, tsUniverseTypes::Veldcast));
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreate(-1, tsUniverseTypes::Sacn));
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreate(4, -1));
    tsUniverse* s = tsUniverse::FindOrCreate(63999, tsUniverseTypes::Sacn);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ("63999 sACN", s->GetName());
    EXPECT_EQ((NetworkCall{"join", 0, 63999}), network.calls.back());
    EXPECT_EQ(2u, pool.GetCount());

    // What FindOrCreate makes survives a save and a load.
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Universes");
    // The document takes ownership of root, and with it of the nodes saved below.
    doc.SetRoot(root);
    s->SaveToXml(root);
    u->SaveToXml(root);
    kbPool loaded;
    EXPECT_EQ(2, tsUniverse::LoadUniverses(root, loaded));
    // This pool is local to the test, so TearDown does not clear it.
    loaded.Clear(false, true);

    tsUniverseServices none = tsUniverse::Services();
    // 9 is a good sACN number, so it is the lack of a pool that makes the request fail.
    none.pool = nullptr;
    tsUniverse::SetServices(none);
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreate(9, tsUniverseTypes::Sacn));
}

TEST_F(UniverseDirectory, RemoveSenderFromAllUniverses)
{
    tsUniverse* a = Add(tsUniverseTypes::ArtNet, 1);
    tsUniverse* b = Add(tsUniverseTypes::ArtNet, 2);
    // One cache entry for each universe; the two senders of b share the second.
    tsReceiverCacheEntry ea;
    tsReceiverCacheEntry eb;
    Deliver(*a, ea, A, Filled(1, 1));
    Deliver(*b, eb, A, Filled(1, 1));
    Deliver(*b, eb, B, Filled(1, 1));
    // Reaches the universes through the list registered in SetUp. The first loses its only sender,
    // while the second keeps B.
    tsUniverse::RemoveSenderFromAll(A);
    EXPECT_EQ(0u, a->GetSenderCount());
    ASSERT_EQ(1u, b->GetSenderCount());
    EXPECT_EQ(B, b->GetSenders()[0].address);
}
} // namespace

namespace
{
TEST_F(UniverseDirectory, NetworkMadeUniversesStopAtTheLimitWhileTheShowMayGrow)
{
    gSettings.MaxNetworkUniverses = 3;
    tsUniverseServices services = tsUniverse::Services();
    services.pool = &pool;
    services.appendToUniverseList = [&](tsUniverse* u)
    {
        std::lock_guard lock(listLock);
        list.push_back(u);
        return true;
    };
    tsUniverse::SetServices(services);
    // The text contains the configured limit, so its 3 must match the setting above.
    const std::string limit = "Universe limit of 3 reached: universes heard on the network are "
                              "no longer added to the show.";
    const auto limitLines = [&]
    {
        // Held in a local first, because both ends of the range must come from the same vector.
        const auto texts = LogTexts();
        return std::count(texts.begin(), texts.end(), limit);
    };

    tsUniverse* first = tsUniverse::FindOrCreateFromNetwork(1, tsUniverseTypes::Sacn);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, tsUniverse::FindOrCreateFromNetwork(2, tsUniverseTypes::ArtNet));
    ASSERT_NE(nullptr, tsUniverse::FindOrCreateFromNetwork(3, tsUniverseTypes::Veldcast));
    EXPECT_EQ(0, limitLines());
    // The limit counts every type together; each later request is refused, logged once.
    for (int n = 4; n < 200; ++n)
    {
        // n % 3 passes 0, 1 and 2 in turn as the type. All 196 requests are refused, and a single
        // log line has to cover them.
        EXPECT_EQ(nullptr, tsUniverse::FindOrCreateFromNetwork(n, n % 3));
    }
    EXPECT_EQ(3u, list.size());
    EXPECT_EQ(1, limitLines());
    // What the show holds is still found by the receive threads, and the user (or a show)
    // still adds universes.
    EXPECT_EQ(first, directory.Find(1, tsUniverseType::Sacn));
    // Only the network path is limited: this call and the Add after it bring the list to 5, above
    // the limit of 3.
    ASSERT_NE(nullptr, tsUniverse::FindOrCreate(50, tsUniverseTypes::Sacn));
    EXPECT_NE(nullptr, Add(tsUniverseTypes::ArtNet, 60));
    EXPECT_EQ(5u, list.size());
    // The list is still over the limit, so this refusal belongs to the same overflow and logs
    // nothing new.
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreateFromNetwork(51, tsUniverseTypes::Sacn));
    EXPECT_EQ(1, limitLines());

    // Below the limit again (another show): accepted, and a new overflow logs again.
    {
        std::lock_guard lock(listLock);
        // The list goes first, so that no lookup can return a universe which the pool is about to
        // delete.
        list.clear();
    }
    pool.Clear(false, true);
    ASSERT_NE(nullptr, tsUniverse::FindOrCreateFromNetwork(7, tsUniverseTypes::Sacn));
    ASSERT_NE(nullptr, tsUniverse::FindOrCreateFromNetwork(8, tsUniverseTypes::Sacn));
    ASSERT_NE(nullptr, tsUniverse::FindOrCreateFromNetwork(9, tsUniverseTypes::Sacn));
    // Three universes fitted again, so the fourth request starts a new overflow, and the count of
    // log lines rises to 2.
    EXPECT_EQ(nullptr, tsUniverse::FindOrCreateFromNetwork(10, tsUniverseTypes::Sacn));
    EXPECT_EQ(2, limitLines());
    // Handles what is still queued while the fixture and its pool exist.
    wxTheApp->ProcessPendingEvents();
}
} // namespace

} // namespace objects_universe_directory_test
