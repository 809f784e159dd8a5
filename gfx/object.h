#pragma once
// Base of the drawing objects, and the conversions shared by all of them.
#include "gfx/session.h"
#include "win/handles.h"

#include <cstddef>
#include <string>
#include <utility>

namespace gfx {

// One GDI+ object, owned. Move-only: the object is deleted exactly once, by its owner.
class GfxObject {
  public:
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;

    // The GDI+ object (null when empty); what another drawing object receives for this one.
    void* GetHandle() const noexcept { return handle_; }
    bool IsNull() const noexcept { return handle_ == nullptr; }

    // Blocks from the GDI+ heap.
    static void* Alloc(std::size_t size);
    static void Free(void* block);

  protected:
    GfxObject() = default;
    GfxObject(GfxObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ~GfxObject() = default;

    void* handle_ = nullptr;
};

// The program's NUL-terminated text as UTF-16 and back; null is empty text.
std::wstring TextToWide(const char* text);
std::string WideToText(const wchar_t* text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToText(const GUID& guid);
// The GUID a registry-form text names; all zero when the text does not parse.
GUID TextToGuid(const char* text);

// Owned GDI handles that the drawing objects hand out.
using UniqueHbitmap = win::Bitmap;
using UniqueHicon = win::Icon;
using UniqueHrgn = win::Region;

}  // namespace gfx
