/*
 * Counts GDI resource creations and deletions in process-wide atomics, so Live is their
 * difference, and hands each deleted handle to the observer installed by SetDeleteObserver, which
 * is read afresh on every deletion.
 */
#include "win/gdi_count.h"

#include <atomic>

namespace win::gdi_count {
namespace {
std::atomic<long> created{0};
std::atomic<long> deleted{0};
std::atomic<Observer> observer{nullptr};
}  // namespace

void Created(const void*) noexcept { ++created; }

void Deleted(const void* handle) noexcept {
    ++deleted;
    if (Observer o = observer.load()) o(handle);
}

long Live() noexcept { return created.load() - deleted.load(); }
long TotalCreated() noexcept { return created.load(); }
long TotalDeleted() noexcept { return deleted.load(); }

Observer SetDeleteObserver(Observer o) noexcept { return observer.exchange(o); }

}  // namespace win::gdi_count
