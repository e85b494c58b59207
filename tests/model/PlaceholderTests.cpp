/*
 * Shows that the model links and that reset makes channel 9 (index 8) a drum.
 */
#include "model/Style.h"
#include <gtest/gtest.h>
TEST (Build, links) { orvek::Style s; s.reset(); EXPECT_EQ (s.globalChannels[8].role, 0); }
