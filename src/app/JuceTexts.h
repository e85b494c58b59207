#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orvek
{

/** Every text of JUCE's own that the program can show (its file dialog, the dialog's folder
    and replace questions, the buttons of alerts and the progress window, a text box's menu, an
    empty combo box) with the program's Turkish for it. JUCE's placeholder FLNM, a file name,
    stays in the translation. */
const std::vector<std::pair<const char*, const char*>>& juceTextsInTurkish();

/** Gives JUCE those texts through its translation table; called once at start. */
void installJuceTexts();

} // namespace orvek
