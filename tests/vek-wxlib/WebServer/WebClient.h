/*
 * Sends request bytes to a port and collects the answer as raw text, split into header and body.
 * Exchange does the blocking socket work, Fetch moves it to a second thread and pumps events until
 * it is done, and Get builds a plain request for Fetch. A test that calls Exchange directly has to
 * do so off the test thread, because the server under test answers from that thread's event loop.
 * HeaderValue, RunPumping and OpenFdCount are helpers for reading a header, running a shell
 * command and looking for leaked descriptors.
 */
#pragma once
// A plain blocking TCP client for the web server tests: it runs on its own thread while the
// test thread pumps the toolkit's events, and gives up after a bounded time.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/ConnectFlood.h"
#include "support/WxTest.h"

namespace webtest
{
struct Reply
{
    // Tells a failed connect from a connection that brought no bytes; raw is empty in both cases.
    bool connected = false;
    std::string raw;
    std::string header;
    std::string body;
    // Set when recv returns 0 or an error, so a reset counts like an orderly close. It stays false
    // when the wait ran out first.
    bool closedByServer = false;
};

/// source: the client's own address (host order), 0: any; 127.0.0.2 and on are other peers.
inline Reply Exchange(unsigned short port, const std::vector<std::string>& parts,
                      int timeoutMs = 5000, int pauseMs = 30, std::uint32_t source = 0)
{
    Reply reply;
    const int fd = testing_support::ConnectFrom(port, source);
    if (fd < 0)
    {
        return reply;
    }
    reply.connected = true;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0 && pauseMs > 0)
        {
            // The gap makes it likely that the server reads the parts separately instead of as one
            // block.
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        std::size_t sent = 0;
        while (sent < parts[i].size())
        {
            // MSG_NOSIGNAL turns a send to a closed connection into an error; without it SIGPIPE
            // would end the test program.
            const ssize_t n =
                ::send(fd, parts[i].data() + sent, parts[i].size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
            {
                // Leaves the inner loop alone: what the server sent before closing is still read
                // below.
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    // One deadline for the whole reading, started after the sending. Polling for what is left of
    // it keeps a slow trickle from stretching the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[65536];
    while (true)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
        {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
        {
            break;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
        {
            reply.closedByServer = true;
            break;
        }
        reply.raw.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto split = reply.raw.find("\r\n\r\n");
    if (split != std::string::npos)
    {
        // Adding 2 keeps the CR LF of the last header line, which HeaderValue needs as the end of
        // a value. Without a blank line header and body stay empty.
        reply.header = reply.raw.substr(0, split + 2);
        reply.body = reply.raw.substr(split + 4);
    }
    return reply;
}

inline Reply Fetch(unsigned short port, const std::vector<std::string>& parts, int timeoutMs = 5000)
{
    auto future = std::async(std::launch::async, [=] { return Exchange(port, parts, timeoutMs); });
    // The extra five seconds leave room for connecting and sending. If they pass too, get() below
    // blocks without pumping.
    testing_support::PumpUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        timeoutMs + 5000);
    return future.get();
}

/// headers: further header lines, each ending in CR LF.
inline Reply Get(unsigned short port, const std::string& target, const std::string& headers = "")
{
    return Fetch(port, {"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n"});
}

inline std::string HeaderValue(const std::string& header, const std::string& name)
{
    // The leading CR LF ties the name to the start of a line, so "Type" does not match inside
    // Content-Type. The match is case-sensitive.
    const std::string key = "\r\n" + name + ": ";
    const auto at = header.find(key);
    if (at == std::string::npos)
    {
        return {};
    }
    const auto start = at + key.size();
    return header.substr(start, header.find("\r\n", start) - start);
}

inline std::string RunPumping(const std::string& command, int timeoutMs = 20000)
{
    auto future = std::async(std::launch::async,
                             [command]
                             {
                                 std::string out;
                                 FILE* pipe = ::popen(command.c_str(), "r");
                                 if (pipe == nullptr)
                                 {
                                     return out;
                                 }
                                 char buf[4096];
                                 std::size_t n;
                                 while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
                                 {
                                     out.append(buf, n);
                                 }
                                 ::pclose(pipe);
                                 return out;
                             });
    testing_support::PumpUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        timeoutMs);
    return future.get();
}

inline int OpenFdCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd"))
    {
        while (::readdir(dir) != nullptr)
        {
            // Counts "." and ".." and the descriptor of this listing as well, so the number is
            // useful just for comparing two calls.
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}
} // namespace webtest
