#include "WebRequest.h"

#include "UpdateAddress.h"

namespace orvek
{

WebRequest::~WebRequest()
{
    setStream (nullptr);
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
        auto webStream = std::make_unique<juce::WebInputStream> (juce::URL::createWithoutParsing (current), false);
        webStream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        if (extraHeaders.isNotEmpty())
            webStream->withExtraHeaders (extraHeaders);

        auto* opened = webStream.get();
        setStream (std::move (webStream));

        if (wasCancelled())
            return false;

        const auto connected = opened->connect (nullptr);
        statusCode = connected && ! wasCancelled() ? opened->getStatusCode() : 0;

        if (statusCode == 200)
        {
            bodyStream = opened;
            return true;
        }

        if (statusCode < 300 || statusCode > 399 || redirects >= maxRedirects)
            return false;

        const auto location = opened->getResponseHeaders()["Location"];
        const auto next = resolveRedirectTarget (current, location);

        if (location.trim().isEmpty() || ! isAllowedUpdateAddress (next) || isNeverResolvedHost (hostOfAddress (next)))
            return false;   // ends as the redirect's own answer

        current = next;
    }
}

void WebRequest::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

bool WebRequest::wasCancelled() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return cancelled;
}

void WebRequest::setStream (std::unique_ptr<juce::WebInputStream> newStream)
{
    std::unique_ptr<juce::WebInputStream> old;
    const std::lock_guard<std::mutex> guard (lock);
    old = std::move (stream);
    stream = std::move (newStream);
}

} // namespace orvek
