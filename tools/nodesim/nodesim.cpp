// tessra-nodesim: a headless simulated device of the maker for lab tests.
//   tessra-nodesim --model tolva|ambry|kipvarro|wrenlet|playvaultzel|pim|tamo|dov|aster [--id N]
//                  [--name TEXT] [--password TEXT] [--address A.B.C.D] [--state FILE]
//                  [--version TEXT] [--control FILE] [--restore FILE]
//                  [--rdm-ports LIST] [--rdm-responders N] [--input-ports LIST]
//                  [--output-universes PORT:CODE,...]
//   tessra-nodesim --model updater [--name TEXT] [--address A.B.C.D] [--state FILE]
//                  [--image FILE] [--serial N] [--platform N] [--mac aa:bb:cc:dd:ee:ff]
//                  [--firmware TEXT] [--updated-firmware TEXT] [--no-firmware 1]
//                  [--mask A.B.C.D] [--gateway A.B.C.D] [--mac-fails 1]
//                  [--silent-from-block N] [--doubled-block N] [--lost-block N]
//                  [--erase-delay MS]
// The updater model answers only UDP 6464 (the firmware update protocol); block numbers are
// those of the wire (the first block is 2); --image FILE receives the image as written.
// The switches (pim, tamo, dov) answer the poll with their switch report; --version is the
// firmware text of a Pim or Tamo (2.11 by default); --control names a file of "links=a,b,..."
// and "loops=w,x,y,z" lines, read again whenever it changes, that set what the reports carry;
// --restore starts a switch with the settings of an earlier run's state file.
// The gigabit switch (aster, 10 ports) takes "links=a,b,..." and "units=1,1,0,..." (one flag
// per unit slot from A: an 8-port slave unit there or none) from its control file.
// Listens on UDP 6517 (the maker's protocol) and UDP 6454 (Art-Net poll), answers as the
// model does and keeps what it is programmed with. After every datagram that changed a
// setting it rewrites FILE with the settings ("key=value" lines; never the password).
// --rdm-ports names the output ports (from 0, comma-separated) that have N RDM responders
// each behind them (--rdm-responders, 2 by default); the state file counts their requests.
// --input-ports names ports that report themselves as inputs.
// Output ports answer the port output request (0x80) with a ramp of values (NodeSimOutput);
// the state file counts those requests.
// --output-universes PORT:CODE,... makes ports output one universe each, by the code of the
// port block (0x0301 is sACN universe 1).
// --port-universe N gives every output port sACN universe N in single mode.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NodeSimDevice.h"
#include "NodeSimSwitch.h"
#include "NodeSimUpdater.h"
#include "NodeSimZel.h"
#include "NodeSimZelV2.h"

namespace
{
// Set by OnSignal and tested at the top of each receive loop. The type is volatile
// std::sig_atomic_t because a signal can arrive between any two instructions of the loop, and this
// is a type the language lets a handler write.
volatile std::sig_atomic_t g_stop = 0;

// Only stores the flag, since little else is allowed inside a signal handler. A poll that is
// waiting returns -1 when the signal arrives, the loop takes its continue branch, sees the flag
// and leaves through the normal close of its sockets.
void OnSignal(int)
{
    g_stop = 1;
}

// Gives a UDP socket bound to the port on all interfaces, or -1 with nothing left open. The caller
// owns the descriptor and closes it when its loop ends.
int OpenUdp(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
    {
        return -1;
    }
    // SO_REUSEADDR lets the bind succeed while another socket that also set it holds the port.
    // Without SO_BROADCAST the kernel refuses a sendto to a broadcast address. The results are not
    // checked: if an option is refused, the bind below still decides whether the socket is usable.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // Bound to no single address, so that datagrams sent to a broadcast address arrive as well as
    // those sent to the host itself.
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint32_t FirstAddress()
{
    ifaddrs* list = nullptr;
    std::uint32_t found = 0;
    if (::getifaddrs(&list) != 0)
    {
        return 0;
    }
    for (ifaddrs* i = list; i != nullptr && found == 0; i = i->ifa_next)
    {
        // An interface without an address is listed with a null ifa_addr, so the pointer is tested
        // before the family is read.
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET)
        {
            const std::uint32_t a =
                ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            if ((a >> 24) != 127)
            {
                found = a;
            }
        }
    }
    ::freeifaddrs(list);
    return found;
}

// Writes the settings to a neighbouring ".tmp" file and renames it over the target. The rename
// replaces the file in one step, so a test that polls the state file doesn't read a half-written
// one. Works for any device type with a StateText method.
template <class Device> void WriteState(const std::string& path, const Device& device)
{
    if (path.empty())
    {
        return;
    }
    const std::string temp = path + ".tmp";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename;
        // otherwise the renamed file could still lack its last buffered bytes.
        std::ofstream out(temp, std::ios::trunc);
        out << device.StateText();
    }
    std::rename(temp.c_str(), path.c_str());
}
/// Applies the control file's lines when the file changed since the last look.
void ReadControl(const std::string& path, NodeSimSwitch& device, std::string& last)
{
    if (path.empty())
    {
        return;
    }
    std::ifstream in(path);
    // A file that can't be opened reads as empty text. That equals the initial value of last, so a
    // control file that doesn't exist yet changes nothing. If it disappears later, last becomes
    // empty and the device keeps what it had; once the file is back its lines are applied again.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, not a file time, so saving the same content again has no effect,
    // while a change anywhere in the file applies all its lines again.
    if (text == last)
    {
        return;
    }
    last = text;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline. With "links=1,1\nloops=3" the first line ends at 9
        // and the next starts at 10; there find gives npos, end becomes 17, and start moves to 18,
        // past the size, which ends the loop.
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            continue;
        }
        std::vector<unsigned long> values;
        const char* p = line.c_str() + eq + 1;
        while (*p != 0)
        {
            char* next = nullptr;
            // Base 0 reads the prefix: 0x10 is 16, 010 is octal 8, 10 is ten.
            values.push_back(std::strtoul(p, &next, 0));
            p = next;
            while (*p == ',' || *p == ' ')
            {
                ++p;
            }
            // strtoul leaves next at p when there is no number to read, so p may not advance. The
            // count is then what ends the loop: it stops once nine values are held.
            if (next == nullptr || values.size() > 8)
            {
                break;
            }
        }
        if (line.compare(0, eq, "links") == 0)
        {
            // Starts zeroed, so a line replaces the whole set: "links=1,1" sets the first two
            // ports and puts the others to 0. Values beyond the last port are ignored, and each is
            // cut to its low byte.
            std::array<std::uint8_t, NodeSimSwitch::Ports> links{};
            for (std::size_t i = 0; i < links.size() && i < values.size(); ++i)
            {
                links[i] = static_cast<std::uint8_t>(values[i]);
            }
            device.SetLinks(links);
        }
        else if (line.compare(0, eq, "loops") == 0)
        {
            // Same rule as for the links: four values are passed on, those the line leaves out are
            // 0, and each keeps its low 16 bits.
            std::array<std::uint16_t, 4> loops{};
            for (std::size_t i = 0; i < loops.size() && i < values.size(); ++i)
            {
                loops[i] = static_cast<std::uint16_t>(values[i]);
            }
            device.SetLoops(loops);
        }
    }
}

/// The gigabit switch's control lines: its link states and which unit slots hold a unit.
void ReadControl(const std::string& path, NodeSimZel& device, std::string& last)
{
    if (path.empty())
    {
        return;
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // last belongs to the caller and must outlive the calls; it is the only memory of what was
    // already applied.
    if (text == last)
    {
        return;
    }
    last = text;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
        {
            continue;
        }
        std::vector<unsigned long> values;
        // Takes at most 18 values; the rest of the line is ignored. Nothing after the equals sign
        // gives an empty list.
        for (const char* p = line.c_str() + eq + 1; *p != 0 && values.size() < 18;)
        {
            char* next = nullptr;
            values.push_back(std::strtoul(p, &next, 0));
            // strtoul did not move, so there is no number here. The 0 it returned is already in
            // the list: "1,x,1" gives 1 and 0, and the last 1 is not read.
            if (next == p)
            {
                break;
            }
            p = next;
            while (*p == ',' || *p == ' ')
            {
                ++p;
            }
        }
        if (line.compare(0, eq, "links") == 0)
        {
            // The list has as many entries as the line gave, not a fixed number of ports, and each
            // value is cut to its low byte.
            device.SetLinks(std::vector<std::uint8_t>(values.begin(), values.end()));
        }
        else if (line.compare(0, eq, "units") == 0)
        {
            std::vector<bool> present;
            for (unsigned long v : values)
            {
                // Any value other than 0 marks the slot as holding a unit, so "units=1,0,2" gives
                // true, false, true.
                present.push_back(v != 0);
            }
            device.SetUnits(present);
        }
    }
}

bool ParseDotted(const std::string& text, std::uint32_t& out)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
    {
        return false;
    }
    out = ntohl(a.s_addr);
    return true;
}

/// The options of the updater model; false for an option it does not know.
bool UpdaterOption(const std::string& option, const std::string& value,
                   NodeSimUpdater::Options& o, std::string& imagePath)
{
    // Base 0, so --platform and the other numbers may be given in hex with 0x. Text that is not a
    // number counts as 0.
    const auto number = [&value] { return std::strtol(value.c_str(), nullptr, 0); };
    if (option == "--image")
        imagePath = value;
    else if (option == "--serial")
        o.serial = static_cast<std::uint16_t>(number());
    else if (option == "--platform")
        o.platform = static_cast<std::uint16_t>(number());
    else if (option == "--mac")
    {
        // The address is taken over only when all six hex groups were read; with fewer, the MAC in
        // the options stays as it was.
        unsigned m[6] = {};
        if (std::sscanf(value.c_str(), "%x:%x:%x:%x:%x:%x", &m[0], &m[1], &m[2], &m[3], &m[4],
                        &m[5]) == 6)
            for (int i = 0; i < 6; ++i)
                o.mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m[i]);
    }
    else if (option == "--firmware")
        o.firmware = value;
    else if (option == "--updated-firmware")
        o.updatedFirmware = value;
    else if (option == "--no-firmware")
        o.noFirmware = number() != 0;
    else if (option == "--mask")
        ParseDotted(value, o.mask);
    else if (option == "--gateway")
        ParseDotted(value, o.gateway);
    else if (option == "--mac-fails")
        o.macFails = number() != 0;
    else if (option == "--silent-from-block")
        o.silentFromBlock = static_cast<int>(number());
    else if (option == "--doubled-block")
        o.doubledBlock = static_cast<int>(number());
    else if (option == "--lost-block")
        o.lostBlock = static_cast<int>(number());
    else if (option == "--erase-delay")
        o.eraseDelayMs = static_cast<int>(number());
    else
        return false;
    // True means that the option's name is known, not that its value was good: a malformed mask,
    // gateway or MAC address still ends here.
    return true;
}

// Serves the updater model until a signal stops it. Each round first sends the delayed replies
// that are due, then waits for a datagram, hands it to the device, and rewrites the files if the
// state text changed. Gives the exit code: 1 when the port can't be bound, otherwise 0.
int RunUpdater(NodeSimUpdater& device, std::uint32_t own, const std::string& statePath,
               const std::string& imagePath)
{
    const int fd = OpenUdp(6464);
    if (fd < 0)
    {
        std::perror("bind");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // Written before the ready line, so a script that waits for that line finds a state file
    // already there.
    WriteState(statePath, device);
    std::fprintf(stderr, "nodesim updater ready\n");
    // A reply held back until its time, with its own copy of the destination, because the loop's
    // address variable is gone by then.
    struct Due
    {
        std::chrono::steady_clock::time_point at;
        std::vector<std::uint8_t> data;
        sockaddr_in to;
    };
    // Kept in the order the replies were made, which need not be the order they fall due, so each
    // round looks through the whole list.
    std::vector<Due> later;
    std::vector<std::uint8_t> buffer(2048);
    while (g_stop == 0)
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = later.begin(); it != later.end();)
        {
            if (it->at <= now)
            {
                ::sendto(fd, it->data.data(), it->data.size(), 0,
                         reinterpret_cast<const sockaddr*>(&it->to), sizeof it->to);
                // erase gives the iterator after the removed entry, so only the other branch steps
                // forward; stepping here too would skip an entry.
                it = later.erase(it);
            }
            else
                ++it;
        }
        pollfd p{fd, POLLIN, 0};
        // With nothing held back, the wait of 200 ms only bounds how long the loop sleeps between
        // looks at the stop flag. With a delayed reply pending it shrinks to 10 ms, so that reply
        // leaves about 10 ms late at most.
        if (::poll(&p, 1, later.empty() ? 200 : 10) <= 0 || (p.revents & POLLIN) == 0)
        {
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Datagrams from the simulated device's own address are dropped, so it doesn't react to
        // its own traffic. A tool that sends from that same address gets no answer either;
        // --address can give the device a different one.
        if (n <= 0 || ntohl(from.sin_addr.s_addr) == own)
        {
            continue;
        }
        // Replies go to the updater's port 6464, whatever port it sent from.
        from.sin_port = htons(6464);
        // The state text taken before and after Handle is the change test: whatever StateText
        // leaves out can't trigger a rewrite.
        const std::string before = device.StateText();
        for (auto& reply :
             device.Handle(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n))))
        {
            if (reply.delayMs > 0)
            {
                // The data is moved out of the reply, which is not used afterwards, while the
                // address is copied. The delay counts from now, not from the arrival of the
                // datagram.
                later.push_back({std::chrono::steady_clock::now() +
                                     std::chrono::milliseconds(reply.delayMs),
                                 std::move(reply.data), from});
                continue;
            }
            ::sendto(fd, reply.data.data(), reply.data.size(), 0,
                     reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        if (device.StateText() != before)
        {
            if (!imagePath.empty())
            {
                // Same temporary file and rename as in WriteState. The image goes first and the
                // state file after it, so a reader that sees the new state finds the matching
                // image already in place.
                const std::string temp = imagePath + ".tmp";
                {
                    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                    out.write(reinterpret_cast<const char*>(device.Image().data()),
                              static_cast<std::streamsize>(device.Image().size()));
                }
                std::rename(temp.c_str(), imagePath.c_str());
            }
            WriteState(statePath, device);
        }
    }
    ::close(fd);
    return 0;
}

// The loop shared by the switch models. It needs Handle, StateText and a ReadControl overload for
// the device type. The overload for NodeSimZelV2 is declared in the global namespace, where the
// overloads in this namespace hide it from ordinary lookup; it is found through the type of the
// device argument, so that call must stay unqualified.
template <class Switch>
int RunSwitch(Switch& device, std::uint32_t own, const std::string& statePath,
              const std::string& controlPath)
{
    const int maker = OpenUdp(6517);
    if (maker < 0)
    {
        std::perror("bind");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    WriteState(statePath, device);
    std::string control;
    // Read once before the ready line, so that the first report already carries what the control
    // file sets.
    ReadControl(controlPath, device, control);
    std::fprintf(stderr, "nodesim switch ready\n");
    std::vector<std::uint8_t> buffer(2048);
    while (g_stop == 0)
    {
        // Looked at on each round, so a changed file takes effect within about 200 ms on a quiet
        // network, and before the next wait on a busy one.
        ReadControl(controlPath, device, control);
        pollfd fd{maker, POLLIN, 0};
        if (::poll(&fd, 1, 200) <= 0 || (fd.revents & POLLIN) == 0)
        {
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(maker, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0 || ntohl(from.sin_addr.s_addr) == own)
        {
            continue;
        }
        // Taken after ReadControl has run, so only a change made by the datagram itself causes the
        // rewrite below.
        const std::string before = device.StateText();
        for (const auto& reply :
             device.Handle(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n))))
        {
            ::sendto(maker, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     sizeof from);
        }
        if (device.StateText() != before)
        {
            WriteState(statePath, device);
        }
    }
    ::close(maker);
    return 0;
}
// The model names also stand in the unknown-model message in main, so a new model has to be added
// in both places.
constexpr const char* Usage =
    "usage: tessra-nodesim --model tolva|ambry|kipvarro|wrenlet|playvaultzel|pim|tamo|dov|aster|\n"
    "                      zelv2-10|zelv2-18|updater [--id N] [--name TEXT] [--password TEXT]\n"
    "                      [--address A.B.C.D] [--state FILE] [--version TEXT] [--control FILE]\n"
    "                      [--restore FILE] [--rdm-ports LIST] [--rdm-responders N]\n"
    "                      [--input-ports LIST] [--output-universes PORT:CODE,...]\n"
    "                      [--port-universe N]\n"
    "       updater: [--image FILE] [--serial N] [--platform N] [--mac aa:bb:cc:dd:ee:ff]\n"
    "                [--firmware TEXT] [--updated-firmware TEXT] [--no-firmware 1]\n"
    "                [--mask A.B.C.D] [--gateway A.B.C.D] [--mac-fails 1]\n"
    "                [--silent-from-block N] [--doubled-block N] [--lost-block N]\n"
    "                [--erase-delay MS]\n"
    "Every option takes a value.\n";

// Exit code 2 marks a wrong command line; 1 is kept for a port that could not be opened.
int UsageError(const char* what, const char* option)
{
    std::fprintf(stderr, "tessra-nodesim: %s %s\n%s", what, option, Usage);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // The key decides which device class and which loop run. The keys with a class of their own
    // are tested first, then the switch kinds, and what is left is looked up in the table of node
    // models.
    std::string modelKey = "tolva";
    unsigned id = 1;
    std::string name = "Sim Node";
    std::string password;
    std::string statePath;
    // Also serves as the sign that no version was given, which the aster branch below relies on.
    std::string version = "2.11";
    std::string controlPath;
    std::string restorePath;
    std::uint32_t own = 0;
    // Filled by UpdaterOption whatever the model is, since --model may come after the other
    // options; read only when the model turns out to be updater.
    NodeSimUpdater::Options updater;
    std::string imagePath;
    std::string rdmPorts;
    std::string inputPorts;
    std::string outputUniverses; // PORT:CODE,...
    int portUniverse = 0;
    int rdmResponders = 2;
    // Options come in pairs, hence the step of two. The value is taken as it stands, even if it
    // starts with dashes: "--name --id" names the device "--id".
    for (int i = 1; i < argc; i += 2)
    {
        const std::string option = argv[i];
        // A lone option (--help among them) would otherwise be dropped and a default device
        // start in its place.
        if (option.rfind("--", 0) != 0)
        {
            return UsageError("not an option:", argv[i]);
        }
        if (i + 1 >= argc)
        {
            return UsageError("no value for", argv[i]);
        }
        const std::string value = argv[i + 1];
        if (option == "--model")
        {
            modelKey = value;
        }
        else if (option == "--id")
        {
            id = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        }
        else if (option == "--name")
        {
            name = value;
        }
        else if (option == "--password")
        {
            password = value;
        }
        else if (option == "--state")
        {
            statePath = value;
        }
        else if (option == "--version")
        {
            version = value;
        }
        else if (option == "--control")
        {
            controlPath = value;
        }
        else if (option == "--restore")
        {
            restorePath = value;
        }
        else if (option == "--rdm-ports")
        {
            rdmPorts = value;
        }
        else if (option == "--input-ports")
        {
            inputPorts = value;
        }
        else if (option == "--output-universes")
        {
            outputUniverses = value;
        }
        else if (option == "--port-universe")
        {
            portUniverse = std::atoi(value.c_str());
        }
        else if (option == "--rdm-responders")
        {
            rdmResponders = std::atoi(value.c_str());
        }
        else if (option == "--address")
        {
            in_addr a{};
            // A malformed address leaves own at 0, which then falls back to the host's first
            // address like a missing option.
            if (::inet_pton(AF_INET, value.c_str(), &a) == 1)
            {
                own = ntohl(a.s_addr);
            }
        }
        else if (UpdaterOption(option, value, updater, imagePath))
        {
        }
        else
        {
            return UsageError("unknown option", argv[i]);
        }
    }
    if (own == 0)
    {
        own = FirstAddress();
    }
    if (modelKey == "updater")
    {
        updater.name = name;
        updater.address = own;
        NodeSimUpdater device(updater);
        return RunUpdater(device, own, statePath, imagePath);
    }
    if (modelKey == "aster")
    {
        // This model has a default firmware text of its own, so 2.11, the general default, is
        // replaced by 1.12.
        NodeSimZel device(id, name, version == "2.11" ? "1.12" : version);
        device.SetPassword(password);
        return RunSwitch(device, own, statePath, controlPath);
    }
    if (modelKey == "zelv2-10" || modelKey == "zelv2-18")
    {
        NodeSimZelV2 device(modelKey == "zelv2-10" ? 10 : 18, id, name, version);
        return RunSwitch(device, own, statePath, controlPath);
    }
    // KindOf both tests the key and fills kind, which exists only within this if statement. A key
    // that is no switch falls through to the node models.
    if (NodeSimSwitch::Kind kind{}; NodeSimSwitch::KindOf(modelKey, kind))
    {
        NodeSimSwitch device(kind, id, name, version);
        device.SetPassword(password);
        // Restored before RunSwitch writes its first state file, so --restore may name the same
        // file as --state: it is read before it is replaced.
        if (!restorePath.empty())
        {
            std::ifstream in(restorePath);
            device.Restore(std::string((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>()));
        }
        return RunSwitch(device, own, statePath, controlPath);
    }
    const NodeSimModel* model = NodeSimModel::Find(modelKey);
    if (model == nullptr)
    {
        std::fprintf(stderr, "unknown model %s (tolva, ambry, kipvarro, wrenlet, playvaultzel, pim, tamo, dov, aster, zelv2-10, zelv2-18)\n", modelKey.c_str());
        return 2;
    }
    NodeSimDevice device(*model, id, name);
    device.SetPassword(password);
    // Calls take with each number of a comma-separated list. For "0,2" the commas are found at 1
    // and then at the end, 3, giving ports 0 and 2; at becomes 4 and the loop stops. An empty list
    // makes no call.
    const auto eachPort = [](const std::string& list, const auto& take)
    {
        for (std::size_t at = 0; at < list.size();)
        {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            take(std::atoi(list.substr(at, comma - at).c_str()));
            at = comma + 1;
        }
    };
    eachPort(rdmPorts, [&](int port) { device.AddRdmResponders(port, rdmResponders); });
    eachPort(inputPorts, [&](int port) { device.SetPortType(port, 1); });
    for (std::size_t at = 0; at < outputUniverses.size();)
    {
        const std::size_t comma = std::min(outputUniverses.find(',', at), outputUniverses.size());
        const std::string item = outputUniverses.substr(at, comma - at);
        const std::size_t colon = item.find(':');
        // An item without a colon is skipped. For "2:0x0301" the colon is at 1, the port is 2, and
        // base 0 reads the code as hex, 769.
        if (colon != std::string::npos)
        {
            device.SetPortOutput(std::atoi(item.substr(0, colon).c_str()),
                                 static_cast<std::uint16_t>(
                                     std::strtoul(item.substr(colon + 1).c_str(), nullptr, 0)));
        }
        at = comma + 1;
    }
    // Comes after the per-port codes, so both options can be combined in that order. 0, also the
    // result of text that is not a number, leaves the ports as they are.
    if (portUniverse > 0)
    {
        device.SetOutputUniverse(portUniverse);
    }
    const int maker = OpenUdp(6517);
    const int art = OpenUdp(6454);
    // Both ports are required: without the second one the device would run but stay unseen by an
    // Art-Net poll.
    if (maker < 0 || art < 0)
    {
        std::perror("bind");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    WriteState(statePath, device);
    std::fprintf(stderr, "nodesim %s ID %u ready\n", model->key.c_str(), id);
    std::vector<std::uint8_t> buffer(2048);
    while (g_stop == 0)
    {
        pollfd fds[2] = {{maker, POLLIN, 0}, {art, POLLIN, 0}};
        if (::poll(fds, 2, 200) <= 0)
        {
            continue;
        }
        // Both sockets can be ready after one poll, so each is checked in turn, and one datagram
        // is read from each before the next wait.
        for (const pollfd& p : fds)
        {
            if ((p.revents & POLLIN) == 0)
            {
                continue;
            }
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(p.fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0 || ntohl(from.sin_addr.s_addr) == own)
            {
                continue;
            }
            // A view into the shared buffer, valid only until the next recvfrom overwrites it.
            const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(n));
            if (p.fd == art)
            {
                if (NodeSimDevice::IsArtPoll(datagram))
                {
                    const auto reply = device.ArtPollReply(own);
                    // The Art-Net reply goes to port 6454 whatever port the poll came from,
                    // whereas the replies on the maker's port go back to the port the sender used.
                    from.sin_port = htons(6454);
                    ::sendto(art, reply.data(), reply.size(), 0,
                             reinterpret_cast<sockaddr*>(&from), sizeof from);
                }
                // Other Art-Net traffic is ignored. Nothing on this socket passes through Handle,
                // so the state comparison below is skipped.
                continue;
            }
            const std::string before = device.StateText();
            for (const auto& reply : device.Handle(datagram))
            {
                ::sendto(maker, reply.data(), reply.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), sizeof from);
            }
            if (device.StateText() != before)
            {
                WriteState(statePath, device);
            }
        }
    }
    ::close(maker);
    ::close(art);
    return 0;
}
