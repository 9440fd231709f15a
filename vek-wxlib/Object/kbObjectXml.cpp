#include "Object/kbObjectXml.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbSortedPool.h"

namespace
{
kbXmlDigestSink* gInnermostSink = nullptr;
kbXmlDigestServe* gServe = nullptr;
} // namespace

kbXmlDigestServe::kbXmlDigestServe(std::function<bool()> serve, std::chrono::milliseconds interval)
    : m_Serve(std::move(serve)), m_Interval(interval), m_Last(std::chrono::steady_clock::now())
{
    gServe = this;
}

kbXmlDigestServe::~kbXmlDigestServe()
{
    gServe = nullptr;
}

kbXmlDigestServe* kbXmlDigestServe::Active()
{
    return gServe;
}

bool kbXmlDigestServe::IsDue() const
{
    return !m_Stopped && std::chrono::steady_clock::now() - m_Last >= m_Interval;
}

bool kbXmlDigestServe::Serve()
{
    if (!m_Stopped && m_Serve && !m_Serve())
    {
        m_Stopped = true;
    }
    m_Last = std::chrono::steady_clock::now();
    return !m_Stopped;
}

bool kbXmlDigestServe::Between()
{
    return gServe == nullptr || gServe->Due();
}

void SaveObjectsToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects)
{
    if (kbXmlDigestSink* sink = kbXmlDigestSink::Of(parent); sink != nullptr && !objects.empty())
    {
        sink->Take(objects);
        return;
    }
    // Each object's element goes in front of the children there, so walk from the last.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        (*it)->SaveToXml(parent);
    }
}

namespace
{
// How many objects' sort keys are read between two looks at the clock of a serve.
constexpr std::size_t kKeysPerServe = 1024;

// The order a kbSortedPool of the grouping gives, by a stable sort, when every grouping
// property is found on every object and gives either numbers (none unordered) on all of them or
// one same text on all: the pool's comparison is then a strict weak order, under which its
// insertions place each object after all that do not sort after it, as a stable sort does.
// The pool takes a pass over the list for each object that arrives after a later one (a
// fixture given a higher ID): minutes for a large show. Empty when the grouping is another.
// serving (or null) is served while the keys are read; a stop gives an empty list.
std::optional<kbObjectWithPropertiesPool> StableSorted(const kbObjectWithPropertiesPool& objects,
                                                       const wxString& grouping,
                                                       kbXmlDigestServe* serving)
{
    wxArrayString names;
    wxStringTokenizer parts(grouping, ",", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
    {
        wxString part = parts.GetNextToken();
        names.Add(part.Trim(true).Trim(false));
    }
    // Deeper groupings keep markers with their own starts.
    if (names.empty() || names.size() > 2)
    {
        return std::nullopt;
    }
    const std::size_t levels = names.size();
    std::vector<double> keys(objects.size() * levels, 0.0);
    for (std::size_t level = 0; level < levels; ++level)
    {
        if (names[level].find('.') != wxString::npos)
        {
            return std::nullopt;
        }
        const kbProperty* first = objects.front()->FindProperty(names[level]);
        if (first == nullptr)
        {
            return std::nullopt;
        }
        const bool numeric = first->IsNumeric();
        const wxString text = numeric ? wxString() : first->GetValueText(kbVALUE_TEXT_CLEAR);
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            if (serving != nullptr && i % kKeysPerServe == kKeysPerServe - 1 && !serving->Due())
            {
                return kbObjectWithPropertiesPool();
            }
            const kbProperty* p = objects[i]->FindProperty(names[level]);
            if (p == nullptr || p->IsNumeric() != numeric)
            {
                return std::nullopt;
            }
            if (!numeric)
            {
                if (p->GetValueText(kbVALUE_TEXT_CLEAR) != text)
                {
                    return std::nullopt;
                }
                continue;
            }
            const double key = p->GetDouble();
            if (std::isnan(key))
            {
                return std::nullopt;
            }
            keys[i * levels + level] = key;
        }
    }
    std::vector<std::size_t> order(objects.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&keys, levels](std::size_t a, std::size_t b)
                     {
                         return std::lexicographical_compare(
                             keys.begin() + static_cast<std::ptrdiff_t>(a * levels),
                             keys.begin() + static_cast<std::ptrdiff_t>((a + 1) * levels),
                             keys.begin() + static_cast<std::ptrdiff_t>(b * levels),
                             keys.begin() + static_cast<std::ptrdiff_t>((b + 1) * levels));
                     });
    kbObjectWithPropertiesPool sorted;
    sorted.reserve(objects.size());
    for (const std::size_t i : order)
    {
        sorted.push_back(objects[i]);
    }
    return sorted;
}
} // namespace

void SaveObjectsSortedToXml(wxXmlNode* parent, const kbObjectWithPropertiesPool& objects,
                            const wxString& grouping, bool appendHint)
{
    if (objects.empty())
    {
        return;
    }
    // With or without the hint the pool inserts where its own scan from the start would.
    kbXmlDigestServe* serving =
        kbXmlDigestSink::Of(parent) != nullptr ? kbXmlDigestServe::Active() : nullptr;
    if (const std::optional<kbObjectWithPropertiesPool> sorted =
            StableSorted(objects, grouping, serving))
    {
        SaveObjectsToXml(parent, *sorted);
        return;
    }
    kbSortedPool pool(grouping, kbPool::kUnlimited);
    for (kbObjectWithProperties* o : objects)
    {
        pool.Add(o, false, false, appendHint);
    }
    SaveObjectsToXml(parent, pool.GetObjects());
}

kbXmlDigest::kbXmlDigest(const wxXmlNode& node)
{
    Mix(static_cast<std::size_t>(node.GetType()) + 1);
    Text(node.GetName());
    Text(node.GetContent());
    for (const wxXmlAttribute* a = node.GetAttributes(); a != nullptr; a = a->GetNext())
    {
        Text(a->GetName());
        Text(a->GetValue());
    }
    Mix(0); // the end of the attributes
}

std::size_t kbXmlDigest::Of(const wxXmlNode& node)
{
    kbXmlDigest digest(node);
    for (const wxXmlNode* child = node.GetChildren(); child != nullptr; child = child->GetNext())
    {
        digest.AddChild(Of(*child));
    }
    return digest.Value();
}

std::size_t kbXmlDigest::Value() const
{
    kbXmlDigest ended = *this;
    ended.Mix(0); // the end of the children
    return ended.m_Digest;
}

void kbXmlDigest::Mix(std::size_t value)
{
    m_Digest ^= value + 0x9e3779b97f4a7c15ULL + (m_Digest << 6) + (m_Digest >> 2);
}

void kbXmlDigest::Text(const wxString& text)
{
    // A word of the text's bytes at a time, the last zero-padded (the length, taken first,
    // tells the padding from the text). Each step is a bijection of the state for a given
    // word, so two texts of one length that differ in a single word never give the same
    // number. Only compared within one run of the program: no digest is ever stored.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.wc_str());
    const std::size_t size = text.length() * sizeof(wchar_t);
    std::uint64_t state = size;
    const auto step = [&state](std::uint64_t word)
    {
        state = (state ^ word) * 0x9e3779b97f4a7c15ULL;
        state ^= state >> 29;
    };
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t))
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        step(word);
    }
    if (i < size)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, size - i);
        step(word);
    }
    Mix(text.length());
    Mix(static_cast<std::size_t>(state));
}

kbXmlDigestSink::kbXmlDigestSink(wxXmlNode& section) : m_Section(section), m_Outer(gInnermostSink)
{
    gInnermostSink = this;
}

kbXmlDigestSink::~kbXmlDigestSink()
{
    gInnermostSink = m_Outer;
}

kbXmlDigestSink* kbXmlDigestSink::Of(const wxXmlNode* parent)
{
    for (kbXmlDigestSink* s = gInnermostSink; s != nullptr; s = s->m_Outer)
    {
        if (&s->m_Section == parent)
        {
            return s;
        }
    }
    return nullptr;
}

namespace
{
// Below this many objects a list is written on the calling thread: starting workers costs
// more than they save.
constexpr std::size_t kPerWorker = 2048;
constexpr std::size_t kMaxWorkers = 8;
constexpr std::size_t kPerRun = 512;

// The numbers of the elements objects [begin, end) write, in order, appended to digests.
void DigestObjects(const kbObjectWithPropertiesPool& objects, std::size_t begin, std::size_t end,
                   std::vector<std::size_t>& digests)
{
    wxXmlNode scratch(wxXML_ELEMENT_NODE, wxString());
    for (std::size_t i = begin; i < end; ++i)
    {
        objects[i]->SaveToXml(&scratch);
        // What one object wrote, in the order the section would hold it.
        while (wxXmlNode* written = scratch.GetChildren())
        {
            digests.push_back(kbXmlDigest::Of(*written));
            scratch.RemoveChild(written);
            delete written;
        }
    }
}

// The cores this process may run on, at least 1.
std::size_t UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
    {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

// How many threads write objects: one when any object may touch what others share.
std::size_t WorkersFor(const kbObjectWithPropertiesPool& objects)
{
    const std::size_t wanted = std::min({objects.size() / kPerWorker, kMaxWorkers, UsableCores()});
    if (wanted < 2)
    {
        return 1;
    }
    const bool alone =
        std::all_of(objects.begin(), objects.end(),
                    [](const kbObjectWithProperties* o) { return o->SavesToXmlAlone(); });
    return alone ? wanted : 1;
}
} // namespace

void kbXmlDigestSink::Take(const kbObjectWithPropertiesPool& objects)
{
    // The stand-in goes where the first element would: in front of the children there.
    auto* standIn = new wxXmlNode(wxXML_COMMENT_NODE, wxString());
    m_Section.InsertChild(standIn, m_Section.GetChildren());
    std::vector<std::size_t>& digests = m_StandIns[standIn];
    kbXmlDigestServe* const serving = kbXmlDigestServe::Active();
    if (serving != nullptr && serving->Stopped())
    {
        return;
    }
    digests.reserve(objects.size());
    const std::size_t workers = WorkersFor(objects);
    if (workers == 1 && serving == nullptr)
    {
        DigestObjects(objects, 0, objects.size(), digests);
        return;
    }
    // Runs of consecutive objects taken by whichever thread is free (a thread of a busy
    // machine may wait its turn) and joined in order: the same numbers as one thread's.
    // This thread takes runs too; one that cannot be started leaves its share to the others.
    // A serve waits until no run is being written and none starts before it has returned.
    const std::size_t count = (objects.size() + kPerRun - 1) / kPerRun;
    std::vector<std::vector<std::size_t>> runs(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t writing = 0;
    bool resting = false;
    // One run under lock, written with it released; false when none is left.
    const auto writeOne = [&](std::unique_lock<std::mutex>& lock)
    {
        if (next >= count)
        {
            return false;
        }
        const std::size_t r = next++;
        ++writing;
        lock.unlock();
        const std::size_t begin = r * kPerRun;
        runs[r].reserve(kPerRun);
        DigestObjects(objects, begin, std::min(begin + kPerRun, objects.size()), runs[r]);
        lock.lock();
        if (--writing == 0)
        {
            changed.notify_all();
        }
        return true;
    };
    const auto work = [&]
    {
        std::unique_lock<std::mutex> lock(mutex);
        do
        {
            changed.wait(lock, [&] { return !resting || next >= count; });
        } while (writeOne(lock));
    };
    std::vector<std::thread> threads;
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // This thread's first run comes before the workers start, so that a serve due now
        // comes after it, whatever the workers take.
        while (writeOne(lock))
        {
            if (serving != nullptr && serving->IsDue())
            {
                resting = true;
                changed.wait(lock, [&] { return writing == 0; });
                lock.unlock();
                const bool goOn = serving->Serve();
                lock.lock();
                resting = false;
                if (!goOn)
                {
                    next = count;
                }
                changed.notify_all();
            }
            if (!started && next < count)
            {
                started = true;
                lock.unlock();
                threads.reserve(workers - 1);
                try
                {
                    while (threads.size() + 1 < workers)
                    {
                        threads.emplace_back(work);
                    }
                }
                catch (const std::system_error&)
                {
                }
                lock.lock();
            }
        }
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    if (serving != nullptr && serving->Stopped())
    {
        return;
    }
    for (const std::vector<std::size_t>& run : runs)
    {
        digests.insert(digests.end(), run.begin(), run.end());
    }
}

std::size_t kbXmlDigestSink::Digest() const
{
    kbXmlDigest digest(m_Section);
    for (const wxXmlNode* child = m_Section.GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        const auto standIn = m_StandIns.find(child);
        if (standIn == m_StandIns.end())
        {
            digest.AddChild(kbXmlDigest::Of(*child));
            continue;
        }
        for (const std::size_t d : standIn->second)
        {
            digest.AddChild(d);
        }
    }
    return digest.Value();
}
