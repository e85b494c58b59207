#include "AlertPresenter.h"

namespace orvek
{
namespace
{

class SystemAlerts final : public AlertPresenter
{
public:
    void showMessageAsync (juce::MessageBoxIconType icon, const juce::String& title,
                           const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, nullptr, nullptr);
    }

    void askOkCancelAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                           const juce::String& okText, const juce::String& cancelText,
                           std::function<void (bool)> answered) override
    {
        juce::AlertWindow::showOkCancelBox (icon, title, message, okText, cancelText, nullptr,
                                            juce::ModalCallbackFunction::create ([answered] (int result)
                                            {
                                                if (answered)
                                                    answered (result != 0);
                                            }));
    }
};

} // namespace

AlertPresenter& systemAlerts()
{
    static SystemAlerts alerts;
    return alerts;
}

} // namespace orvek
