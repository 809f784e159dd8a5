#pragma once
// The seam over the creation and deletion of GDI resources owned through
// win/handles.h. GetGuiResources reports nothing under Wine, so tests read the
// count of live resources here to show that nothing leaks.
#include <windows.h>

namespace win::gdi_count {

void Created(const void* handle) noexcept;
void Deleted(const void* handle) noexcept;

// Resources created and not yet deleted, process-wide.
long Live() noexcept;
long TotalCreated() noexcept;
long TotalDeleted() noexcept;

// Called for every deletion (tests: each object freed exactly once). Null
// removes the observer. Returns the previous one.
using Observer = void (*)(const void* handle);
Observer SetDeleteObserver(Observer observer) noexcept;

}  // namespace win::gdi_count
