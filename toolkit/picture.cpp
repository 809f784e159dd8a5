#include "toolkit/picture.h"

#include <objidl.h>
#include <shlwapi.h>

// GDI+ is used only to decode pictures, once at creation.
#include <gdiplus.h>

#include <cstdint>
#include <memory>

#include "win/com.h"
#include "win/dib.h"

namespace tk {
namespace {

// A GDI+ session of the toolkit's own, for as long as one picture decodes:
// the toolkit sits below the drawing layer and cannot share its session.
class GdiplusScope {
  public:
    GdiplusScope() noexcept {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
    }
    ~GdiplusScope() {
        if (token_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusScope(const GdiplusScope&) = delete;
    GdiplusScope& operator=(const GdiplusScope&) = delete;
    explicit operator bool() const noexcept { return token_ != 0; }

  private:
    ULONG_PTR token_ = 0;
};

struct DisposeImage {
    void operator()(Gdiplus::GpBitmap* bitmap) const noexcept {
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
};
using DecodedBitmap = std::unique_ptr<Gdiplus::GpBitmap, DisposeImage>;

// Copies a decoded image into a new premultiplied DIB section.
Picture CopyToDib(Gdiplus::GpBitmap* bmp) {
    Picture pic;
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bmp, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bmp, &h);
    std::uint32_t* bits = nullptr;
    win::Bitmap dib = win::MakeDib32(INT(w), INT(h), bits);
    Gdiplus::Rect rect(0, 0, INT(w), INT(h));
    Gdiplus::BitmapData data{};
    data.Width = w;
    data.Height = h;
    data.Stride = INT(w * 4);
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = bits;
    if (dib && Gdiplus::DllExports::GdipBitmapLockBits(
                   bmp, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                   PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
        Gdiplus::DllExports::GdipBitmapUnlockBits(bmp, &data);
        pic.bitmap = std::move(dib);
        pic.width = INT(w);
        pic.height = INT(h);
    }
    return pic;
}

}  // namespace

Picture DecodePicture(std::span<const unsigned char> png) {
    if (png.empty()) return {};
    GdiplusScope gdiplus;
    if (!gdiplus) return {};
    const win::ComPtr<IStream> stream(SHCreateMemStream(png.data(), UINT(png.size())));
    if (!stream) return {};
    Gdiplus::GpBitmap* decoded = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.get(), &decoded) != Gdiplus::Ok)
        return {};
    const DecodedBitmap bmp(decoded);
    return CopyToDib(bmp.get());
}

}  // namespace tk
