#pragma once
// Makes one socket option fail, as a system that refuses it would: while a fault is alive,
// setsockopt of that level and option returns -1 with EPERM everywhere in the test binary.
// The binary must link tests/support/SocketOptionFault.cpp itself (it replaces the C
// library's setsockopt for the whole program, passing every other call through).
namespace testing_support
{
class SocketOptionFault
{
public:
    SocketOptionFault(int level, int option);
    ~SocketOptionFault();
    SocketOptionFault(const SocketOptionFault&) = delete;
    SocketOptionFault& operator=(const SocketOptionFault&) = delete;
};
} // namespace testing_support
