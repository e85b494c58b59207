/* A name lookup that hangs, for the update tests: getaddrinfo for any name under
   "lookup-hangs.test" (a reserved domain, so nothing real is ever held up) sleeps like a dead
   name server, then fails; every other name goes on to the system's own getaddrinfo.

   Linked into a test binary, or given to the real program through LD_PRELOAD. Its settings:
     ORVEK_LOOKUP_HANG_SECONDS  how long a lookup hangs (12 when unset), or
                                orvekHangingLookupSetSeconds in the same process
     ORVEK_LOOKUP_HANG_LOG      a file that gets "start NAME" and "end NAME" lines

   Built without the sanitizers: in the sanitizer build the executable's own getaddrinfo (the
   sanitizer's) comes first and reaches this one as the next definition. */

#define _GNU_SOURCE

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

typedef int (*GetAddrInfo) (const char*, const char*, const struct addrinfo*, struct addrinfo**);

static const char hangingDomain[] = "lookup-hangs.test";

static atomic_int started;
static atomic_int ended;
static _Atomic double secondsSet = -1.0;
static _Atomic (GetAddrInfo) nextGetAddrInfo;   /* the definition after this one */

void orvekHangingLookupSetSeconds (double seconds)   { secondsSet = seconds; }
int orvekHangingLookupsStarted (void)                 { return started; }
int orvekHangingLookupsEnded (void)                   { return ended; }

static int isHangingName (const char* node)
{
    if (node == NULL)
        return 0;

    size_t length = strlen (node);

    while (length > 0 && node[length - 1] == '.')
        --length;

    const size_t domainLength = sizeof (hangingDomain) - 1;

    if (length < domainLength || strncasecmp (node + length - domainLength, hangingDomain, domainLength) != 0)
        return 0;

    return length == domainLength || node[length - domainLength - 1] == '.';
}

static double hangSeconds (void)
{
    const double set = secondsSet;

    if (set >= 0.0)
        return set;

    const char* text = getenv ("ORVEK_LOOKUP_HANG_SECONDS");
    return text != NULL && *text != '\0' ? atof (text) : 12.0;
}

static void logLine (const char* what, const char* node)
{
    const char* path = getenv ("ORVEK_LOOKUP_HANG_LOG");

    if (path == NULL || *path == '\0')
        return;

    char line[512];
    const int length = snprintf (line, sizeof (line), "%s %s\n", what, node);
    const int fd = open (path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    if (fd < 0)
        return;

    if (length > 0)
    {
        const ssize_t ignored = write (fd, line, (size_t) length < sizeof (line) ? (size_t) length : sizeof (line) - 1);
        (void) ignored;
    }

    close (fd);
}

int getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    if (isHangingName (node))
    {
        ++started;
        logLine ("start", node);

        const double seconds = hangSeconds();
        struct timespec remaining = { (time_t) seconds, (long) ((seconds - (double) (time_t) seconds) * 1e9) };

        while (nanosleep (&remaining, &remaining) != 0 && errno == EINTR) {}

        logLine ("end", node);
        ++ended;
        return EAI_AGAIN;
    }

    GetAddrInfo system = nextGetAddrInfo;

    if (system == NULL)
        nextGetAddrInfo = system = (GetAddrInfo) dlsym (RTLD_NEXT, "getaddrinfo");

    return system != NULL ? system (node, service, hints, result) : EAI_SYSTEM;
}
