#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace orvek
{

/** One GET request through juce::WebInputStream. It follows redirects itself, so that every
    address on the way passes isAllowedUpdateAddress, and any thread may cancel it without
    waiting: the open stream is cancelled and no further one is opened.

    Opening, reading, closing and destroying belong to one thread, which may block there for as
    long as a host's name lookup takes: libcurl cannot interrupt its resolver, and releasing a
    stream waits for it. */
class WebRequest final
{
public:
    static constexpr int maxRedirects = 5;

    WebRequest() = default;
    ~WebRequest();

    /** Opens the address and follows up to maxRedirects redirects. True when the final
        answer is 200; the body can then be read. A refused redirect target ends the request
        with the redirect's own status. */
    bool open (const juce::String& address, int connectionTimeoutMs, const juce::String& extraHeaders);

    /** The final HTTP status; 0 when no answer came (no connection, a refused first address,
        a TLS failure, a cancel). */
    int getStatusCode() const noexcept { return statusCode; }

    /** The body of a successful open; null otherwise. Used by the opening thread only. */
    juce::InputStream* getBody() const noexcept { return bodyStream; }

    /** What a cancel does to a stream that is still connecting (its host's name lookup, the
        connection, the answer's headers). */
    enum class WhileConnecting
    {
        interrupt,  // cancelled as well, on a thread of its own, which then holds every other
                    // request's stream until a hanging lookup ends
        finish      // left to libcurl's own time-outs, after which the opening thread gives up
    };

    /** Cancels the request from any thread and returns at once; a stream that is being read
        is cancelled in any case. */
    void cancel (WhileConnecting whileConnecting = WhileConnecting::interrupt);

    bool wasCancelled() const;

    /** Releases the stream, on the opening thread. */
    void close();

private:
    using Stream = std::shared_ptr<juce::WebInputStream>;

    void setStream (Stream newStream);
    void connected();

    mutable std::mutex lock;
    Stream stream;                          // guarded by lock (replaced by the opening thread)
    bool connecting = false;                // guarded by lock: the stream has not answered yet
    bool streamCancelled = false;           // guarded by lock: the stream's cancel is under way
    juce::InputStream* bodyStream = nullptr;
    bool cancelled = false;
    int statusCode = 0;

    JUCE_DECLARE_NON_COPYABLE (WebRequest)
};

} // namespace orvek
