#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvek
{

/** Lets the user tick the sections that receive a copy. It knows nothing of the style:
    names in, the ticked names out, and only through "Kopyala" with at least one ticked. */
class CopyDialog final : public juce::Component
{
public:
    using CopyCallback = std::function<void (std::vector<juce::String>)>;

    CopyDialog (const juce::String& message, const std::vector<juce::String>& names,
                const juce::String& sourceName, CopyCallback callback);
    ~CopyDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The "Kopyala" button's action. */
    void copyClicked();
    /** The "İptal" button's action: ends the dialog window without copying. */
    void closeDialog();

private:
    friend class CopyDialogTestPeer;

    juce::Label messageLabel;
    juce::Viewport viewport;
    juce::Component listContent;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<juce::String> targetNames;
    juce::TextButton allButton { {}, {} }, noneButton { {}, {} }, copyButton { {}, {} }, cancelButton { {}, {} };
    CopyCallback onCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopyDialog)
};

/** Opens a copy dialog in a modal window of its own and returns at once; the window, and the
    dialog with it, are deleted when it closes. Returns the window, for tests. */
juce::DialogWindow* showCopyDialog (const juce::String& title, const juce::String& message,
                                    const std::vector<juce::String>& names, const juce::String& sourceName,
                                    CopyDialog::CopyCallback callback);

} // namespace orvek
