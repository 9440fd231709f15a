/*
 * Makes the certificates and starts the server in the constructor, which blocks until the child
 * process has printed its port, so Url is usable as soon as Ok is true. Serve hands files over by
 * writing them into the served folder. The destructor ends the child before m_Dir is destroyed.
 */
#pragma once
// A local HTTPS server for download tests: a throw-away CA and a certificate for 127.0.0.1
// made with openssl at test time, a second CA that nothing trusts, and python's server
// serving the files of a folder on loopback (tests/vek-wxlib/Update/https_server.py).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestPaths.h"

namespace testing_support
{
class HttpsTestServer
{
public:
    HttpsTestServer()
    {
        const std::string d = m_Dir.Path();
        const std::string req = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj ";
        // The chain stops at the first step that fails. Signing comes last because it reads the CA
        // key, the request and ext.cnf. The address goes into subjectAltName, where TLS clients
        // look for an IP address.
        m_Ok = Run(req + "/CN=TestCA -keyout " + d + "/ca.key -out " + d + "/ca.pem") &&
               Run(req + "/CN=OtherCA -keyout " + d + "/other.key -out " + d + "/other.pem") &&
               Run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d +
                   "/server.key -out " + d + "/server.csr") &&
               WriteFileText(d + "/ext.cnf", "subjectAltName=IP:127.0.0.1\n") &&
               Run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                   "/ca.key -CAcreateserial -days 2 -extfile " + d + "/ext.cnf -out " + d +
                   "/server.pem");
        ::mkdir((d + "/www").c_str(), 0700);
        // Carries the port number: the child's stdout becomes out[1], and the parent reads out[0].
        int out[2];
        if (!m_Ok || ::pipe(out) != 0)
        {
            m_Ok = false;
            return;
        }
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::dup2(out[1], 1);
            ::close(out[0]);
            // execlp returns only when python3 could not be started. _exit then ends the child
            // without running the test process's exit handlers or flushing its copied stdio
            // buffers.
            const std::string script = SourceDir() + "/tests/vek-wxlib/Update/https_server.py";
            ::execlp("python3", "python3", script.c_str(), (d + "/server.pem").c_str(),
                     (d + "/server.key").c_str(), (d + "/www").c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // fscanf blocks until the number arrives. The parent has closed its write end, so a child
        // that dies early gives end of file and m_Ok false instead of a hang.
        FILE* f = ::fdopen(out[0], "r");
        m_Ok = f != nullptr && std::fscanf(f, "%d", &m_Port) == 1;
        if (f != nullptr)
        {
            std::fclose(f);
        }
    }
    ~HttpsTestServer()
    {
        // m_Pid stays -1 when a certificate step or the fork failed, and kill(-1) would signal
        // every process it is allowed to. waitpid reaps the child, so no zombie stays behind.
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    bool Ok() const { return m_Ok; }
    std::string Url(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(m_Port) + "/" + path;
    }
    std::string Ca() const { return m_Dir.File("ca.pem"); }
    std::string OtherCa() const { return m_Dir.File("other.pem"); }
    /// The folder whose files are served.
    std::string Folder() const { return m_Dir.File("www"); }
    void Serve(const std::string& name, const std::string& data) const
    {
        WriteFileText(Folder() + "/" + name, data);
    }

private:
    static bool Run(const std::string& command)
    {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    TempDir m_Dir;
    pid_t m_Pid = -1;
    int m_Port = 0;
    bool m_Ok = false;
};
} // namespace testing_support
