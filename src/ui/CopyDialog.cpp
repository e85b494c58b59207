/*
 * Builds a scrolling checklist of names, with the source left out, and hands the ticked names to a
 * callback. The constructor fills two parallel vectors, one of toggles and one of names, and the
 * copy step reads them back by index, so they must keep the same length and order. A successful
 * copy first ends the modal window and then runs the callback; cancelling ends the window alone.
 */
#include "CopyDialog.h"

#include "Theme.h"

namespace orvek
{
namespace
{

constexpr int rowHeight = 24;

} // namespace

CopyDialog::CopyDialog (const juce::String& message, const std::vector<juce::String>& names,
                        const juce::String& sourceName, CopyCallback callback)
    : onCopy (std::move (callback))
{
    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setColour (juce::Label::textColourId, theme::text);
    messageLabel.setJustificationType (juce::Justification::topLeft);
    messageLabel.setMinimumHorizontalScale (1.0f);   // a long message wraps instead of shrinking
    addAndMakeVisible (messageLabel);

    for (const auto& name : names)
    {
        // An empty source name excludes nothing. Otherwise every entry equal to it is dropped,
        // while other repeated names each get a row of their own.
        if (sourceName.isNotEmpty() && name == sourceName)
            continue;

        auto toggle = std::make_unique<juce::ToggleButton> (name);
        // listContent only refers to the toggle; the vector owns it. Moving the unique_ptr leaves
        // the toggle at the same address, so the child link stays valid.
        listContent.addAndMakeVisible (*toggle);
        toggles.push_back (std::move (toggle));
        targetNames.push_back (name);
    }

    // The false keeps the viewport from deleting listContent, which is a member of this dialog.
    viewport.setViewedComponent (&listContent, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    allButton.setButtonText (juce::String::fromUTF8 ("Tümü"));
    noneButton.setButtonText (juce::String::fromUTF8 ("Hiçbiri"));
    copyButton.setButtonText ("Kopyala");
    cancelButton.setButtonText (juce::String::fromUTF8 ("İptal"));

    const auto setAll = [this] (bool on)
    {
        for (auto& toggle : toggles)
            toggle->setToggleState (on, juce::dontSendNotification);
    };

    allButton.onClick = [setAll] { setAll (true); };
    noneButton.onClick = [setAll] { setAll (false); };
    copyButton.onClick = [this] { copyClicked(); };
    cancelButton.onClick = [this] { closeDialog(); };

    for (auto* button : { &allButton, &noneButton, &copyButton, &cancelButton })
        addAndMakeVisible (button);
}

CopyDialog::~CopyDialog() = default;

void CopyDialog::paint (juce::Graphics& g)
{
    g.fillAll (theme::panel);
}

void CopyDialog::resized()
{
    // At 380 by 360 the margins leave 356 by 336. The message, both button rows and the gap take
    // 40 + 28 + 26 + 6, so the list gets 236: nine full rows of 24, and a tenth makes it scroll.
    auto area = getLocalBounds().reduced (12);

    messageLabel.setBounds (area.removeFromTop (40));

    auto buttonRow = area.removeFromBottom (28);
    cancelButton.setBounds (buttonRow.removeFromRight (90));
    buttonRow.removeFromRight (6);
    copyButton.setBounds (buttonRow.removeFromRight (100));

    auto choiceRow = area.removeFromBottom (26);
    allButton.setBounds (choiceRow.removeFromLeft (80));
    choiceRow.removeFromLeft (6);
    noneButton.setBounds (choiceRow.removeFromLeft (80));

    area.removeFromBottom (6);
    viewport.setBounds (area);

    // Room for the vertical scroll bar is kept whether it shows or not.
    const auto contentWidth = juce::jmax (0, area.getWidth() - 12);
    listContent.setSize (contentWidth, rowHeight * (int) toggles.size());

    for (size_t i = 0; i < toggles.size(); ++i)
        toggles[i]->setBounds (0, rowHeight * (int) i, contentWidth, rowHeight);
}

void CopyDialog::copyClicked()
{
    std::vector<juce::String> ticked;

    // Names come out in list order, not in the order they were ticked.
    for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i]->getToggleState())
            ticked.push_back (targetNames[i]);

    // With nothing ticked the dialog stays open, so the user can choose and try again.
    if (ticked.empty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                juce::String::fromUTF8 ("Hedef seçilmedi"),
                                                juce::String::fromUTF8 ("En az bir hedef bölüm işaretleyin."));
        return;
    }

    // Closing deletes this dialog, and the callback with it: keep a copy to call afterwards.
    const auto copy = onCopy;
    closeDialog();

    if (copy)
        copy (std::move (ticked));
}

void CopyDialog::closeDialog()
{
    // Outside a DialogWindow this does nothing, yet copyClicked still goes on to run the callback.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

juce::DialogWindow* showCopyDialog (const juce::String& title, const juce::String& message,
                                    const std::vector<juce::String>& names, const juce::String& sourceName,
                                    CopyDialog::CopyCallback callback)
{
    auto dialog = std::make_unique<CopyDialog> (message, names, sourceName, std::move (callback));
    // The size must be set before launching, because the window fits itself to its content.
    dialog->setSize (380, 360);

    juce::DialogWindow::LaunchOptions options;
    // Ownership passes from the unique_ptr to the options, and on to the window at launch.
    options.content.setOwned (dialog.release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = theme::panel;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = nullptr;
    return options.launchAsync();
}

} // namespace orvek
