#pragma once
// Assembles HTTP requests from the bytes of one connection, as they arrive in pieces of any
// size: the request line, then header lines up to the empty line. Bounded in bytes and lines
// so that a peer cannot grow it. No wx and no system calls: callable from any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WebServer/kbHttpText.h"

/// One complete request. Texts are UTF-8; the request and header lines are read as the
/// 8-bit code page, since browsers percent-encode everything else.
struct kbHttpRequest
{
    std::string method;
    std::string path;    ///< the target before "?"
    std::string version; ///< empty when the request line has no second space
    std::vector<kbHttpText::QueryPair> query; ///< split, not decoded
    std::vector<std::string> headerLines;     ///< "Name: value", as received

    /// The values of every header line with that name (compared case-insensitively), trimmed.
    std::vector<std::string> HeaderValues(std::string_view name) const;
};

class kbHttpRequestReader
{
public:
    struct Limits
    {
        std::size_t maxBytes = 16384; ///< request line and header lines together
        std::size_t maxHeaderLines = 100;
    };
    enum class State
    {
        Reading,  ///< wants more bytes
        Complete, ///< GetRequest holds a request; Next() to read another
        TooLarge, ///< over a limit; nothing more is read
    };

    kbHttpRequestReader() = default;
    explicit kbHttpRequestReader(Limits limits) : m_Limits(limits) {}

    /// Takes bytes until a request is complete or a limit is passed; returns how many were
    /// taken, so the caller can hand the rest on after Next().
    std::size_t Feed(const char* data, std::size_t size);
    State GetState() const { return m_State; }
    const kbHttpRequest& GetRequest() const { return m_Request; }
    /// Forgets the complete request and reads the next one.
    void Next();

private:
    void EndLine();

    Limits m_Limits{};
    State m_State = State::Reading;
    std::string m_Line;
    std::string m_RequestLine;
    std::vector<std::string> m_HeaderLines;
    std::size_t m_Bytes = 0;
    kbHttpRequest m_Request;
};
