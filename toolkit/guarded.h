#pragma once
// Runs code of a window procedure or callback so that no exception crosses
// it. A name bound wrongly in a form made there (a modal form opened by a
// click) is a fault of the program that no build may hide: it ends the
// program with the binding's message.
#include "toolkit/controls.h"

namespace tk::detail {

[[noreturn]] void FailBinding(const BindError& error) noexcept;

template <class F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (const BindError& e) {
        FailBinding(e);
    } catch (...) {
        // Anything else is the handler's own to report.
    }
}

}  // namespace tk::detail
