/*
 * Lets tests drive the member widgets of a CopyDialog and find the dialog inside its window. The
 * peer keeps a reference and hands out references to the live widgets, so the dialog must outlive
 * the peer and whatever it returned.
 */
#pragma once

#include "ui/CopyDialog.h"

namespace orvek
{

/** Reaches the dialog's widgets, as a user's clicks would. */
class CopyDialogTestPeer
{
public:
    explicit CopyDialogTestPeer (CopyDialog& d) : dialog (d) {}

    juce::Label& message() { return dialog.messageLabel; }
    juce::Viewport& viewport() { return dialog.viewport; }
    juce::Component& list() { return dialog.listContent; }
    std::vector<juce::String> offeredNames() const { return dialog.targetNames; }
    juce::ToggleButton& toggle (size_t i) { return *dialog.toggles.at (i); }
    size_t toggleCount() const { return dialog.toggles.size(); }
    juce::TextButton& all() { return dialog.allButton; }
    juce::TextButton& none() { return dialog.noneButton; }
    juce::TextButton& copy() { return dialog.copyButton; }
    juce::TextButton& cancel() { return dialog.cancelButton; }

    // The reference cast throws std::bad_cast if the window is no ResizableWindow; missing
    // content, or content of another type, gives nullptr.
    static CopyDialog* find (juce::Component& window)
    {
        if (auto* content = dynamic_cast<juce::ResizableWindow&> (window).getContentComponent())
            return dynamic_cast<CopyDialog*> (content);

        return nullptr;
    }

private:
    CopyDialog& dialog;
};

} // namespace orvek
