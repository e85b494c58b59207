#pragma once

// The tests' update server: tests/update/loopback_server.py on 127.0.0.1 at a free port,
// answering from routes the test sets and recording every request it gets.

#include "support/Fixtures.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

extern char** environ;

namespace orvek::test
{

struct ServedRoute
{
    int status = 200;
    juce::String body;
    juce::File file;                          // served instead of the body when set
    std::optional<juce::int64> length;        // announced length; the body's own when not set
    bool announceNoLength = false;
    std::optional<juce::int64> send;          // bytes really sent
    juce::StringPairArray headers;
    double stallSeconds = -1.0;               // >= 0: answer nothing for this long, then close
    int dripBytes = 0, dripMilliseconds = 0;  // send the body in pieces
    double holdSeconds = -1.0;                // >= 0: keep the connection open this long after the body

    static ServedRoute text (const juce::String& body, int status = 200)
    {
        ServedRoute route;
        route.body = body;
        route.status = status;
        return route;
    }

    static ServedRoute redirect (const juce::String& location, int status = 302)
    {
        auto route = text ({}, status);
        route.headers.set ("Location", location);
        return route;
    }

    static ServedRoute stalled (double seconds)
    {
        ServedRoute route;
        route.stallSeconds = seconds;
        return route;
    }
};

struct RecordedRequest
{
    juce::String path, query;
    juce::StringPairArray headers;
    double unixSeconds = 0.0;
};

class LoopbackServer
{
public:
    /** tls: serve https with a self-signed certificate made by openssl for this server. */
    explicit LoopbackServer (bool tls = false)
    {
        juce::StringArray arguments { "python3", juce::String (ORVEK_SOURCE_DIR) + "/tests/update/loopback_server.py",
                                      folder.get().getFullPathName() };

        if (tls && ! makeCertificate (arguments))
            return;

        start (arguments);
    }

    ~LoopbackServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool isRunning() const noexcept { return port > 0; }
    int getPort() const noexcept    { return port; }

    juce::String url (const juce::String& path) const
    {
        return (secure ? "https" : "http") + juce::String ("://127.0.0.1:") + juce::String (port) + path;
    }

    void setRoute (const juce::String& path, const ServedRoute& route)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("status", route.status);

        if (route.file != juce::File())
            entry->setProperty ("file", route.file.getFullPathName());
        else
            entry->setProperty ("body", route.body);

        if (route.announceNoLength)
            entry->setProperty ("length", juce::var());
        else if (route.length.has_value())
            entry->setProperty ("length", *route.length);

        if (route.send.has_value())
            entry->setProperty ("send", *route.send);

        if (route.stallSeconds >= 0.0)
            entry->setProperty ("stall", route.stallSeconds);

        if (route.holdSeconds >= 0.0)
            entry->setProperty ("hold", route.holdSeconds);

        if (route.dripBytes > 0)
            entry->setProperty ("drip", juce::Array<juce::var> { route.dripBytes, route.dripMilliseconds });

        auto* headers = new juce::DynamicObject();

        for (int i = 0; i < route.headers.size(); ++i)
            headers->setProperty (route.headers.getAllKeys()[i], route.headers.getAllValues()[i]);

        entry->setProperty ("headers", juce::var (headers));
        routes->setProperty (path, juce::var (entry));

        // The server reads the table for every request: replace it in one step.
        const auto temporary = folder.file ("routes.json.new");
        temporary.replaceWithText (juce::JSON::toString (juce::var (routes.get())));
        temporary.moveFileTo (folder.file ("routes.json"));
    }

    std::vector<RecordedRequest> requests() const
    {
        std::vector<RecordedRequest> recorded;
        juce::StringArray lines;
        folder.file ("requests.jsonl").readLines (lines);

        for (const auto& line : lines)
        {
            const auto entry = juce::JSON::parse (line);

            if (! entry.isObject())
                continue;

            RecordedRequest request;
            request.path = entry["path"].toString();
            request.query = entry["query"].toString();
            request.unixSeconds = (double) entry["time"];

            if (auto* headers = entry["headers"].getDynamicObject())
                for (const auto& property : headers->getProperties())
                    request.headers.set (property.name.toString(), property.value.toString());

            recorded.push_back (request);
        }

        return recorded;
    }

    const TemporaryFolder& workFolder() const noexcept { return folder; }

private:
    bool makeCertificate (juce::StringArray& arguments)
    {
        const auto key = folder.file ("key.pem").getFullPathName();
        const auto certificate = folder.file ("cert.pem").getFullPathName();
        juce::ChildProcess openssl;

        if (! openssl.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                                 "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                                 "-keyout", key, "-out", certificate }, 0)
            || ! openssl.waitForProcessToFinish (60000) || openssl.getExitCode() != 0)
            return false;

        arguments.addArray ({ "--cert", certificate, "--key", key });
        secure = true;
        return true;
    }

    void start (const juce::StringArray& arguments)
    {
        int output[2] = { -1, -1 };

        if (::pipe (output) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, output[1], 1);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose (&actions, output[0]);

        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.toRawUTF8()));

        argv.push_back (nullptr);
        const auto spawned = ::posix_spawnp (&pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (output[1]);

        if (spawned != 0)
        {
            pid = -1;
            ::close (output[0]);
            return;
        }

        // The first line of its output is the port it listens on.
        std::string line;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

        while (line.find ('\n') == std::string::npos && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            pollfd readable { output[0], POLLIN, 0 };

            if (::poll (&readable, 1, 100) <= 0)
                continue;

            char buffer[64];
            const auto count = ::read (output[0], buffer, sizeof (buffer));

            if (count <= 0)
                break;

            line.append (buffer, (size_t) count);
        }

        ::close (output[0]);
        port = juce::String (line).getIntValue();
    }

    TemporaryFolder folder;
    juce::DynamicObject::Ptr routes { new juce::DynamicObject() };
    pid_t pid = -1;
    int port = 0;
    bool secure = false;
};

} // namespace orvek::test

/** Skips the test when the server could not be started (no python3 on the machine). */
#define ORVEK_REQUIRE_SERVER(server)                                                  \
    if (! (server).isRunning())                                                       \
        GTEST_SKIP() << "the loopback test server did not start (python3 missing?)"
