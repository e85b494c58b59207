#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orvek::test
{

/** Runs what a user who is not root may do: as "nobody" in a child process when this process
    is root (which folder and file permissions do not stop), else in this process as its own
    user. Files that work must find as the user's own are given to it with giveTo. */
class UnprivilegedUser
{
public:
    UnprivilegedUser()
    {
        if (::geteuid() != 0)
        {
            uid = ::geteuid();
            gid = ::getegid();
            return;
        }

        if (const auto* entry = ::getpwnam ("nobody"); entry != nullptr && entry->pw_uid != 0)
        {
            uid = entry->pw_uid;
            gid = entry->pw_gid;
            inChild = true;
        }
        else
        {
            problem = "this system has no user \"nobody\" to run as";
        }
    }

    bool available() const noexcept { return problem.empty(); }
    const std::string& whyNot() const noexcept { return problem; }

    /** Whether files of another owner can be made: only root can give a file away. */
    bool canMakeFilesOfOthers() const noexcept { return inChild; }

    void giveTo (const juce::File& file) const
    {
        if (inChild)
            (void) ::lchown (file.getFullPathName().toRawUTF8(), uid, gid);
    }

    /** What work returns, or a text starting with "child: " when it could not run as the user. */
    std::string run (const std::function<std::string()>& work) const
    {
        if (! inChild)
            return work();

        int channel[2];

        if (::pipe (channel) != 0)
            return "child: no pipe";

        const auto child = ::fork();

        if (child == 0)
        {
            ::close (channel[0]);
            std::string result = "child: could not become the user";

            if (::setgroups (0, nullptr) == 0 && ::setgid (gid) == 0 && ::setuid (uid) == 0 && ::geteuid() != 0)
                result = work();

            for (size_t sent = 0; sent < result.size();)
            {
                const auto n = ::write (channel[1], result.data() + sent, result.size() - sent);

                if (n <= 0)
                    break;

                sent += (size_t) n;
            }

            ::_exit (0);   // no destructors or exit handlers of the test process in the child
        }

        ::close (channel[1]);
        std::string result;
        char buffer[4096];

        for (ssize_t n; (n = ::read (channel[0], buffer, sizeof (buffer))) != 0;)
        {
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                break;
            }

            result.append (buffer, (size_t) n);
        }

        ::close (channel[0]);
        int status = 0;

        if (child < 0 || ::waitpid (child, &status, 0) != child || ! WIFEXITED (status))
            return "child: ended without an exit code";

        return result;
    }

    uid_t uid = 0;
    gid_t gid = 0;

private:
    bool inChild = false;
    std::string problem;
};

} // namespace orvek::test
