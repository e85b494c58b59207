#pragma once

#include "support/ProgramUnderX.h"
#include "ui/Theme.h"

namespace orvek::test
{

/** Waits until an alert window of the program has painted itself. A window is mapped before it
    paints, and until then the screen shows what lies beneath it; the look draws an alert with
    an outline on the panel colour, so the middle of its top and bottom edges tells. */
inline ::testing::AssertionResult waitUntilAlertDrawn (ProgramUnderX& program, XWindowId alert,
                                                       std::chrono::milliseconds timeout = 10s)
{
    const auto drawn = [&]
    {
        const auto image = program.capture (alert);
        const auto middle = image.getWidth() / 2;

        return image.getHeight() > 2
            && image.getPixelAt (middle, 0) == theme::outline
            && image.getPixelAt (middle, 1) == theme::panel
            && image.getPixelAt (middle, image.getHeight() - 1) == theme::outline;
    };

    if (waitUntil (timeout, drawn))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the alert never showed its outline on the panel colour";
}

} // namespace orvek::test
