#include "WebRequest.h"

#include "UpdateAddress.h"

namespace orvek
{

WebRequest::~WebRequest()
{
    close();
}

bool WebRequest::open (const juce::String& address, int connectionTimeoutMs, const juce::String& extraHeaders)
{
    statusCode = 0;
    bodyStream = nullptr;
    auto current = address;

    if (! isAllowedUpdateAddress (current) || isNeverResolvedHost (hostOfAddress (current)))
        return false;

    for (int redirects = 0;; ++redirects)
    {
        auto webStream = std::make_shared<juce::WebInputStream> (juce::URL::createWithoutParsing (current), false);
        webStream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        if (extraHeaders.isNotEmpty())
            webStream->withExtraHeaders (extraHeaders);

        setStream (webStream);

        if (wasCancelled())
            return false;

        const auto answered = webStream->connect (nullptr);
        connected();
        statusCode = answered && ! wasCancelled() ? webStream->getStatusCode() : 0;

        if (statusCode == 200)
        {
            bodyStream = webStream.get();
            return true;
        }

        if (statusCode < 300 || statusCode > 399 || redirects >= maxRedirects)
            return false;

        const auto location = webStream->getResponseHeaders()["Location"];
        const auto next = resolveRedirectTarget (current, location);

        if (location.trim().isEmpty() || ! isAllowedUpdateAddress (next) || isNeverResolvedHost (hostOfAddress (next)))
            return false;   // ends as the redirect's own answer

        current = next;
    }
}

void WebRequest::cancel (WhileConnecting whileConnecting)
{
    Stream toCancel;

    {
        const std::lock_guard<std::mutex> guard (lock);
        cancelled = true;

        if (stream == nullptr || streamCancelled || (connecting && whileConnecting == WhileConnecting::finish))
            return;

        streamCancelled = true;
        toCancel = stream;
    }

    // Cancelling a stream whose host is still being looked up waits for the lookup to end (libcurl
    // joins its resolver), holding JUCE's one lock of all its streams: never on the caller's
    // thread. Without a thread to spare, the opening thread's own time-outs end the request.
    juce::Thread::launch ([toCancel] { toCancel->cancel(); });
}

bool WebRequest::wasCancelled() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return cancelled;
}

void WebRequest::close()
{
    bodyStream = nullptr;
    setStream (nullptr);
}

void WebRequest::setStream (Stream newStream)
{
    // The old stream is released outside the lock, so that a cancel never waits for it.
    Stream old;

    {
        const std::lock_guard<std::mutex> guard (lock);
        old = std::move (stream);
        stream = std::move (newStream);
        connecting = stream != nullptr;
        streamCancelled = false;
    }
}

void WebRequest::connected()
{
    const std::lock_guard<std::mutex> guard (lock);
    connecting = false;
}

} // namespace orvek
