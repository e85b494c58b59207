#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#if defined (__SANITIZE_ADDRESS__)
 #define ORVEK_TEST_ADDRESS_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define ORVEK_TEST_ADDRESS_SANITIZER 1
 #endif
#endif

namespace orvek::test
{

/** This process's resident memory, in bytes, as the kernel counts it (VmRSS). */
inline long long residentBytes()
{
    long long kilobytes = -1;

    if (auto* status = std::fopen ("/proc/self/status", "r"))
    {
        char line[256];

        while (std::fgets (line, sizeof (line), status) != nullptr)
            if (std::sscanf (line, "VmRSS: %lld kB", &kilobytes) == 1)
                break;

        std::fclose (status);
    }

    return kilobytes * 1024;
}

/** Whether this process holds at most this many bytes more than it did at residentBytes()
    == before. Not measured under AddressSanitizer, whose quarantine keeps freed memory on
    purpose. */
inline ::testing::AssertionResult holdsAtMostMoreThan (long long before, long long limit)
{
   #if ORVEK_TEST_ADDRESS_SANITIZER
    (void) before;
    (void) limit;
    return ::testing::AssertionSuccess();
   #else
    const auto held = residentBytes() - before;

    if (held <= limit)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "holds " << held / (1024 * 1024) << " MB more than before, "
                                         << "more than " << limit / (1024 * 1024) << " MB";
   #endif
}

} // namespace orvek::test
