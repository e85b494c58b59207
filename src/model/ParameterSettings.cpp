/*
 * Collects a channel's RPN/NRPN controllers into whole settings that can be sent again, and
 * decides which of them a section's own controllers displace. A data entry does not name its
 * parameter, so both collecting classes keep a ParameterSelection and ask it for the target at
 * each entry; controllers must therefore arrive in playing order. The selection left after the
 * settings are replayed can seed the check for a section's start.
 */
#include "ParameterSettings.h"

#include <algorithm>

namespace orvek
{

void ParameterSelection::take (int number, int value) noexcept
{
    switch (number)
    {
        // Each kind keeps its halves while the other is active: 101=0, 100=1, 99=5 selects NRPN
        // 5/-1, and a following 100=2 selects RPN 0/2.
        case 101: rpn.msb = value;  active = rpnParameter;  break;
        case 100: rpn.lsb = value;  active = rpnParameter;  break;
        case 99:  nrpn.msb = value; active = nrpnParameter; break;
        case 98:  nrpn.lsb = value; active = nrpnParameter; break;
        default:  break;
    }
}

Parameter ParameterSelection::current() const noexcept
{
    switch (active)
    {
        case rpnParameter:  return { rpnParameter, rpn.msb, rpn.lsb };
        case nrpnParameter: return { nrpnParameter, nrpn.msb, nrpn.lsb };
        default:            return {};
    }
}

//==============================================================================
void ParameterSettings::take (int number, int value)
{
    if (! isDataEntry (number))
    {
        selection.take (number, value);
        return;
    }

    const auto target = selection.current();
    auto setting = std::find_if (values.begin(), values.end(),
                                 [&target] (const Setting& s) { return s.parameter == target; });

    // A parameter set again keeps its first place and only its values change. A data entry before
    // any select is filed under noParameter.
    if (setting == values.end())
    {
        values.push_back ({ target, {} });
        setting = std::prev (values.end());
    }

    auto& data = setting->dataEntries;
    auto entry = std::find_if (data.begin(), data.end(),
                               [number] (const std::pair<uint8_t, uint8_t>& d) { return d.first == number; });

    if (entry == data.end())
        data.push_back ({ (uint8_t) number, (uint8_t) value });
    else
        entry->second = (uint8_t) value;
}

std::vector<ParameterSetting> ParameterSettings::settings() const
{
    std::vector<ParameterSetting> result;

    auto add = [&result] (const Parameter& parameter, const std::vector<std::pair<uint8_t, uint8_t>>& dataEntries)
    {
        ParameterSetting setting;
        setting.parameter = parameter;
        setting.hasDataEntry = ! dataEntries.empty();

        if (parameter.kind != noParameter)
        {
            const bool isRpn = parameter.kind == rpnParameter;

            // A half never sent is -1 and must be skipped, since the cast would send it as 255.
            if (parameter.msb >= 0)
                setting.controllers.push_back ({ (uint8_t) (isRpn ? 101 : 99), (uint8_t) parameter.msb });

            if (parameter.lsb >= 0)
                setting.controllers.push_back ({ (uint8_t) (isRpn ? 100 : 98), (uint8_t) parameter.lsb });
        }

        setting.controllers.insert (setting.controllers.end(), dataEntries.begin(), dataEntries.end());
        result.push_back (std::move (setting));
    };

    for (const auto& value : values)
        add (value.parameter, value.dataEntries);

    const auto last = values.empty() ? Parameter() : values.back().parameter;

    // After 101=0, 100=0, 6=12, 101=127, 100=127 this adds 127/127 as a second setting without
    // data entries.
    if (selection.current() != last)
        add (selection.current(), {});

    return result;
}

ParameterSelection ParameterSettings::selectionSent() const
{
    ParameterSelection sent;

    // The member selection cannot serve here: it also holds halves of selects that settings()
    // drops.
    for (const auto& setting : settings())
        for (const auto& [number, value] : setting.controllers)
            sent.take (number, value);

    return sent;
}

//==============================================================================
SectionStartParameters::SectionStartParameters (const ParameterSelection& selectedBySetup) noexcept
    : selection (selectedBySetup)
{
}

void SectionStartParameters::take (int number, int value)
{
    if (isDataEntry (number))
    {
        const auto parameter = selection.current();

        // With nothing selected at all, the entry is recorded under noParameter and so replaces
        // the set-up's equally unaddressed setting.
        if (selectsOwnParameter || parameter.kind == noParameter)
            setBySection.push_back (parameter);
    }
    else if (isParameterSelect (number))
    {
        selection.take (number, value);
        // One half is enough, as the other is carried over from the set-up's selection.
        selectsOwnParameter = true;
    }
}

bool SectionStartParameters::replaces (const ParameterSetting& setting) const
{
    if (! setting.hasDataEntry)
        return selectsOwnParameter;

    return std::find (setBySection.begin(), setBySection.end(), setting.parameter) != setBySection.end();
}

} // namespace orvek
