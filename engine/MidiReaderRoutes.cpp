// MidiReader: where each decoded channel message goes. Every route has a handler of its own, which
// makes one virtual call: the kind's callback, or a specific controller's.
#include "engine/MidiReader.h"

#include "engine/MidiBytes.h"

using namespace MidiBytes;

namespace {

using SpecificCallback = void (MidiReader::*)(int channel, int value);

// Ties a controller number to its callback. The entry's place in kSpecific, not its number,
// decides its route.
struct SpecificController {
    int number;
    SpecificCallback callback;
};

// In route order, from kFirstSpecificRoute on.
constexpr SpecificController kSpecific[] = {
    {kCcBankSelect, &MidiReader::OnBankSelect},
    {kCcModulation, &MidiReader::OnModulation},
    {kCcBreath, &MidiReader::OnBreath},
    {kCcFootController, &MidiReader::OnFootController},
    {kCcPortamentoTime, &MidiReader::OnPortamentoTime},
    {kCcDataEntry, &MidiReader::OnDataEntry},
    {kCcVolume, &MidiReader::OnVolume},
    {kCcPan, &MidiReader::OnPan},
    {kCcExpression, &MidiReader::OnExpression},
    {kCcBankSelectLsb, &MidiReader::OnBankSelectLsb},
    {kCcSustain, &MidiReader::OnSustain},
    {kCcReverb, &MidiReader::OnReverb},
    {kCcChorus, &MidiReader::OnChorus},
    {kCcDataIncrement, &MidiReader::OnDataIncrement},
    {kCcDataDecrement, &MidiReader::OnDataDecrement},
    {kCcRpnLsb, &MidiReader::OnRpnLsb},
};

// The callback is a template argument, so each instance is a plain function that fits the Handler
// table and needs no lookup at run time. The controller number is dropped because the choice of
// instance already implies it.
template <SpecificCallback callback> void DeliverSpecific(MidiReader& reader, int channel, int, int value)
{
    (reader.*callback)(channel, value);
}

}  // namespace

// Indexed by route, so the order must agree with the route constants: the channel message kinds,
// then the RPN MSB, then kSpecific in its own order. Messages with one data byte ignore the last
// argument. Pitch bend joins two 7-bit halves, low half first: low 0 and high 64 give 64 * 128 + 0
// = 8192. The RPN MSB handler rebuilds the status byte from kController and the channel, because
// DeliverRpnMsb takes a status rather than a channel.
const std::array<MidiReader::Handler, MidiReader::kRouteCount> MidiReader::kRouteHandlers = {
    [](MidiReader& r, int channel, int note, int velocity) { r.OnNoteOff(channel, note, velocity); },
    [](MidiReader& r, int channel, int note, int velocity) { r.OnNoteOn(channel, note, velocity); },
    [](MidiReader& r, int channel, int note, int value) { r.OnPolyPressure(channel, note, value); },
    [](MidiReader& r, int channel, int controller, int value) { r.OnController(channel, controller, value); },
    [](MidiReader& r, int channel, int program, int) { r.OnProgramChange(channel, program); },
    [](MidiReader& r, int channel, int value, int) { r.OnChannelPressure(channel, value); },
    [](MidiReader& r, int channel, int low, int high) { r.OnPitchBend(channel, high * 128 + low); },
    [](MidiReader& r, int channel, int, int value) { r.DeliverRpnMsb(kController | channel, value); },
    &DeliverSpecific<kSpecific[0].callback>,
    &DeliverSpecific<kSpecific[1].callback>,
    &DeliverSpecific<kSpecific[2].callback>,
    &DeliverSpecific<kSpecific[3].callback>,
    &DeliverSpecific<kSpecific[4].callback>,
    &DeliverSpecific<kSpecific[5].callback>,
    &DeliverSpecific<kSpecific[6].callback>,
    &DeliverSpecific<kSpecific[7].callback>,
    &DeliverSpecific<kSpecific[8].callback>,
    &DeliverSpecific<kSpecific[9].callback>,
    &DeliverSpecific<kSpecific[10].callback>,
    &DeliverSpecific<kSpecific[11].callback>,
    &DeliverSpecific<kSpecific[12].callback>,
    &DeliverSpecific<kSpecific[13].callback>,
    &DeliverSpecific<kSpecific[14].callback>,
    &DeliverSpecific<kSpecific[15].callback>,
};

// The generic route, but for the controllers with callbacks of their own; a constant expression, so
// it is in place before any reader runs.
const std::array<unsigned char, 256> MidiReader::kControllerRoutes = [] {
    // Catches a kSpecific entry added or removed without changing the count. The matching
    // DeliverSpecific lines in kRouteHandlers are written by hand and must be kept in step as
    // well.
    static_assert(sizeof kSpecific / sizeof kSpecific[0] == kSpecificControllerCount, "a route per controller");
    std::array<unsigned char, 256> routes{};
    // The fill has to come first: a zero left in the table would select the first handler,
    // OnNoteOff, for an ordinary controller.
    for (unsigned char& route : routes)
        route = kControllerRoute;
    // Kept out of kSpecific because its handler passes a status byte to DeliverRpnMsb instead of
    // calling a callback with the channel.
    routes[kCcRpnMsb] = kRpnMsbRoute;
    // Routes are handed out in table order: kCcBankSelect gets kFirstSpecificRoute, kCcModulation
    // the next one, and kCcRpnLsb, the sixteenth entry, kFirstSpecificRoute + 15.
    unsigned char route = kFirstSpecificRoute;
    for (const SpecificController& specific : kSpecific)
        routes[static_cast<size_t>(specific.number)] = route++;
    return routes;
}();
