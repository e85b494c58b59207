#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace orvek
{

// RPN/NRPN settings: a data entry (6, 38) changes the parameter that the last parameter select
// named (101/100 for an RPN, 99/98 for an NRPN), so a set-up cannot keep these controllers as
// one last value per number: a bend range followed by the null parameter would otherwise reach
// the receiver as a data entry of the null parameter.
constexpr bool isParameterSelect (int number) noexcept     { return number >= 98 && number <= 101; }
constexpr bool isDataEntry (int number) noexcept           { return number == 6 || number == 38; }
constexpr bool isParameterController (int number) noexcept { return isParameterSelect (number) || isDataEntry (number); }

enum ParameterKind { noParameter, rpnParameter, nrpnParameter };

/** The parameter a data entry reaches; -1 for a half of its number never sent. */
struct Parameter
{
    int kind = noParameter;
    int msb = -1;
    int lsb = -1;

    bool operator== (const Parameter& o) const noexcept { return kind == o.kind && msb == o.msb && lsb == o.lsb; }
    bool operator!= (const Parameter& o) const noexcept { return ! operator== (o); }
};

/** Follows a receiver's parameter selection through the controllers of one channel. */
class ParameterSelection
{
public:
    void take (int number, int value) noexcept;
    Parameter current() const noexcept;

private:
    Parameter rpn, nrpn;
    int active = noParameter;
};

/** One setting as it must reach the receiver: its parameter select, then its data entries
    (controller number, value), in the order they came; a closing select has no data entries. */
struct ParameterSetting
{
    Parameter parameter;
    std::vector<std::pair<uint8_t, uint8_t>> controllers;
    bool hasDataEntry = false;
};

/** The RPN/NRPN settings of one channel's set-up region, fed its parameter controllers in
    list order: per parameter the last value of each data entry controller. */
class ParameterSettings
{
public:
    void take (int number, int value);

    /** Every setting in the order its parameter was first set, then the parameter the region
        leaves selected when the last setting does not. */
    std::vector<ParameterSetting> settings() const;

    /** What the receiver has selected once every setting has reached it, both kinds' halves:
        a select that no data entry followed is not among them unless it closes the region. */
    ParameterSelection selectionSent() const;

private:
    struct Setting
    {
        Parameter parameter;
        std::vector<std::pair<uint8_t, uint8_t>> dataEntries;
    };

    ParameterSelection selection;
    std::vector<Setting> values;
};

/** Which set-up settings a section's first tick replaces, fed that tick's parameter
    controllers in order. A data entry replaces the setting of the parameter the section
    selects itself; one that relies on the set-up's select replaces nothing, since it needs
    that select. A select of the section's own replaces the set-up's closing select. */
class SectionStartParameters
{
public:
    explicit SectionStartParameters (const ParameterSelection& selectedBySetup = {}) noexcept;

    void take (int number, int value);
    bool replaces (const ParameterSetting&) const;

private:
    ParameterSelection selection;
    std::vector<Parameter> setBySection;
    bool selectsOwnParameter = false;
};

} // namespace orvek
