/*
 * Sends alerts to JUCE's asynchronous message box through one shared object, which is built at the
 * first call and must not be deleted by callers.
 */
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
};

} // namespace

AlertPresenter& systemAlerts()
{
    static SystemAlerts alerts;
    return alerts;
}

} // namespace orvek
