// DirectCallbacks: the base of a final reader class whose track loop calls its callbacks directly,
// with no virtual dispatch, so that small callbacks inline into the loop. Every callback still
// comes in the same order with the same values; only the call is cheaper.
//
//     class NoteCounter final : public DirectCallbacks<NoteCounter> {
//     public:
//         using DirectCallbacks::DirectCallbacks;
//         void OnNoteOn(int channel, int note, int velocity) override;
//     };
//
// Base is MidiReader or one of its subclasses; Self's callbacks must be public, as MidiReader's are.
#pragma once

#include <type_traits>

#include "engine/MidiReaderDispatch.h"

template <class Self, class Base = MidiReader> class DirectCallbacks : public Base {
public:
    using Base::Base;

protected:
    typename Base::QuickStep ReadQuickEvents(int trackEnd) final
    {
        // A subclass of Self would have its overrides skipped by the direct calls.
        static_assert(std::is_final<Self>::value, "a DirectCallbacks reader class must be final");
        return this->ReadQuickEventsOf(static_cast<Self&>(*this), trackEnd);
    }
};
