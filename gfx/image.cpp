/*
 * Wraps GDI+ images, bitmaps and their encoders. GfxStream owns a movable global memory block and
 * an IStream over it. Images decoded from bytes keep that stream in their own stream_, and
 * DisposeImage drops the image before it closes the stream. Encoder lists are copied out of GDI+'s
 * buffer into text records, and FlatParams turns a caller's encoder parameters into the contiguous
 * layout that GDI+ reads when saving. Image and bitmap creation go through CreateInto, with
 * AsImage adapting the bitmap creators, and status codes pass through Record.
 */
#include "gfx/image.h"

#include "gfx/flat.h"
#include "gfx/graphics.h"

#include <cstring>

#include <algorithm>
#include <atomic>

namespace gfx {

using namespace detail;

// ---------------------------------------------------------------- stream

GfxStream::GfxStream(GfxStream&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)) {}

// Closing first frees this stream's own block; the self check stops a self-move from closing the
// data it is about to take.
GfxStream& GfxStream::operator=(GfxStream&& other) noexcept {
    if (this != &other) {
        Close();
        block_ = std::exchange(other.block_, nullptr);
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

IStream* GfxStream::OpenBytes(std::span<const unsigned char> bytes,
                              std::optional<std::size_t> length) {
    // Closing up front means any failure below leaves the object empty rather than holding the
    // previous data.
    Close();
    // The length can only shorten the copy: with 10 bytes, a length of 4 copies 4, and a length of
    // 50 or no length copies all 10.
    std::size_t n = std::min(length.value_or(bytes.size()), bytes.size());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    if (block == nullptr) return nullptr;
    // A zero-byte block is allocated but never locked, since GlobalLock gives no pointer for it;
    // SaveToBytes opens such an empty stream and lets it grow as GDI+ writes.
    if (n > 0) {
        void* p = GlobalLock(block);
        if (p == nullptr) {
            GlobalFree(block);
            return nullptr;
        }
        std::memcpy(p, bytes.data(), n);
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    // FALSE stops the stream from freeing the block on release, so Close releases the stream and
    // then frees the block itself.
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream)) || stream == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    block_ = block;
    stream_ = stream;
    return stream_;
}

void GfxStream::Close() {
    if (stream_ != nullptr) {
        stream_->Release();
        stream_ = nullptr;
    }
    if (block_ != nullptr) {
        GlobalFree(block_);
        block_ = nullptr;
    }
}

// This is the allocated size of the block, which can exceed what was written; ReadAll trims the
// result to the stream's length.
std::size_t GfxStream::GetSize() const { return block_ ? GlobalSize(block_) : 0; }

// Takes over the caller's reference: it is released here if the stream has no global block, and
// otherwise by Close, which also frees the block.
bool GfxStream::AttachStream(IStream* stream) {
    Close();
    if (stream == nullptr) return false;
    HGLOBAL block = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &block)) || block == nullptr) {
        stream->Release();
        return false;
    }
    block_ = block;
    stream_ = stream;
    return true;
}

Bytes GfxStream::ReadAll() const {
    if (block_ == nullptr) return {};
    std::size_t n = GlobalSize(block_);
    // The block may have been grown past what was written; the stream knows the length.
    STATSTG stat{};
    if (stream_ != nullptr && SUCCEEDED(stream_->Stat(&stat, STATFLAG_NONAME)))
        n = std::min<std::size_t>(n, static_cast<std::size_t>(stat.cbSize.QuadPart));
    // For example, a block grown to 8192 bytes after 5000 were written yields 5000 bytes; a zero
    // length gives empty bytes without locking.
    if (n == 0) return {};
    // The bytes are copied while the block is locked, so the result stays valid after the unlock;
    // a failed lock gives an empty result.
    const void* p = GlobalLock(block_);
    if (p == nullptr) return {};
    const auto* b = static_cast<const unsigned char*>(p);
    Bytes out(b, b + n);
    GlobalUnlock(block_);
    return out;
}

// -------------------------------------------------------------- encoders

std::vector<EncoderInfo> ImageEncoders() {
    UINT count = 0, size = 0;
    // GDI+ reports the encoder count and total byte size first; the second call fills one buffer
    // that holds every ImageCodecInfo followed by the strings and signatures they point at.
    if (GdipGetImageEncodersSize(&count, &size) != gp::Ok || count == 0 || size == 0) return {};
    // ImageCodecInfo holds pointers, so the buffer is kept aligned for them.
    std::vector<std::max_align_t> buffer(size / sizeof(std::max_align_t) + 1);
    auto* codecs = reinterpret_cast<gp::ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, codecs) != gp::Ok) return {};
    std::vector<EncoderInfo> out;
    out.reserve(count);
    // Every string and signature points into buffer, which is freed on return, so each one is
    // copied into the EncoderInfo here.
    for (UINT i = 0; i < count; ++i) {
        const gp::ImageCodecInfo& c = codecs[i];
        EncoderInfo e;
        e.clsid = GuidToText(c.Clsid);
        e.formatId = GuidToText(c.FormatID);
        e.codecName = WideToText(c.CodecName);
        e.dllName = WideToText(c.DllName);
        e.formatDescription = WideToText(c.FormatDescription);
        e.filenameExtension = WideToText(c.FilenameExtension);
        e.mimeType = WideToText(c.MimeType);
        e.flags = c.Flags;
        e.version = c.Version;
        e.sigCount = c.SigCount;
        e.sigSize = c.SigSize;
        // Pattern and mask each hold SigCount signatures of SigSize bytes, so 2 signatures of 8
        // bytes give 16 bytes; widening before the product keeps it out of UINT arithmetic.
        std::size_t sig = static_cast<std::size_t>(c.SigCount) * c.SigSize;
        if (c.SigPattern) e.sigPattern.assign(c.SigPattern, c.SigPattern + sig);
        if (c.SigMask) e.sigMask.assign(c.SigMask, c.SigMask + sig);
        out.push_back(std::move(e));
    }
    return out;
}

// Matches by exact text against each encoder's format GUID as GuidToText writes it, and enumerates
// the encoders again on every call; no match or a null format gives an empty string.
std::string FindEncoderClsid(const char* format) {
    if (format == nullptr) return {};
    for (const EncoderInfo& e : ImageEncoders())
        if (e.formatId == format) return e.clsid;
    return {};
}

namespace {

// Gives the bytes per value for each encoder value type: a rational is two longs and a rational
// range is four. Unknown types give 0.
std::size_t ValueSize(ULONG type) {
    switch (type) {
        case gp::EncoderParameterValueTypeByte:
        case gp::EncoderParameterValueTypeASCII:
        case gp::EncoderParameterValueTypeUndefined:
            return 1;
        case gp::EncoderParameterValueTypeShort:
            return 2;
        case gp::EncoderParameterValueTypeLong:
            return 4;
        case gp::EncoderParameterValueTypeRational:
        case gp::EncoderParameterValueTypeLongRange:
            return 8;
        case gp::EncoderParameterValueTypeRationalRange:
            return 16;
        default:
            return 0;
    }
}

// EncoderParameters with room for every entry; the values stay in the caller's record.
class FlatParams {
  public:
    explicit FlatParams(const EncoderParams* p) {
        if (p == nullptr) return;
        // A negative count becomes 0 and a count past the list is cut to its size, so a count of 5
        // with 3 params gives 3.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(p->count, 0)),
                                              p->params.size());
        // EncoderParameters already declares one Parameter entry, so this reserves one more than
        // needed; the extra max_align_t covers the division rounding down.
        std::size_t bytes = sizeof(gp::EncoderParameters) + n * sizeof(gp::EncoderParameter);
        block_.resize(bytes / sizeof(std::max_align_t) + 1);
        auto* flat = reinterpret_cast<gp::EncoderParameters*>(block_.data());
        flat->Count = static_cast<UINT>(n);
        for (std::size_t i = 0; i < n; ++i) {
            const EncoderParam& src = p->params[i];
            gp::EncoderParameter& dst = flat->Parameter[i];
            dst.Guid = TextToGuid(src.guid.c_str());
            // GDI+ reads NumberOfValues values: never more than the record holds.
            std::size_t each = ValueSize(src.type);
            // For example, a Long parameter that claims 5 values but has only 10 value bytes is
            // sent as 2; an unknown type is sent with no values.
            dst.NumberOfValues = static_cast<ULONG>(
                std::min<std::size_t>(src.numberOfValues, each ? src.values.size() / each : 0));
            dst.Type = src.type;
            dst.Value = const_cast<unsigned char*>(src.values.data());
        }
    }
    // A null params record gives null, which GDI+ takes as no parameters; a record with zero
    // entries gives Count 0.
    const gp::EncoderParameters* get() const {
        return block_.empty() ? nullptr
                              : reinterpret_cast<const gp::EncoderParameters*>(block_.data());
    }

  private:
    std::vector<std::max_align_t> block_;
};

}  // namespace

// ---------------------------------------------------------------- images

GfxImageBase& GfxImageBase::operator=(GfxImageBase&& other) noexcept {
    if (this != &other) {
        // The old image and its stream are released before taking the other's, whose handle and
        // stream are nulled so its destructor frees nothing twice.
        DisposeImage();
        handle_ = std::exchange(other.handle_, nullptr);
        stream_ = std::move(other.stream_);
    }
    return *this;
}

GfxImageBase::~GfxImageBase() { DisposeImage(); }

void GfxImageBase::SetHandle(gp::GpImage* image) {
    // Passing the pointer already held keeps it alive; any other pointer disposes the old image
    // and closes its stream first.
    if (handle_ != nullptr && handle_ != image) DisposeImage();
    handle_ = image;
}

bool GfxImageBase::DisposeImage() {
    // Without an image the stream is still closed, but false is returned.
    if (handle_ == nullptr) {
        stream_.Close();
        return false;
    }
    // The image may still read its stream, so it goes first.
    bool ok = Record(GdipDisposeImage(Native()));
    handle_ = nullptr;
    stream_.Close();
    return ok;
}

namespace {
// Counts DecodeBytes calls, one per call whatever the byte count or outcome; it is atomic so it
// can be read from any thread.
std::atomic<long> bytesDecoded{0};
}  // namespace

long BytesDecoded() { return bytesDecoded.load(); }

template <class F>
bool GfxImageBase::DecodeBytes(std::span<const unsigned char> bytes, F decode) {
    // Decoding always starts from an empty wrapper, so even a failed decode leaves the previous
    // image disposed.
    DisposeImage();
    ++bytesDecoded;
    IStream* stream = stream_.OpenBytes(bytes);
    gp::GpImage* out = nullptr;
    bool ok = Record(decode(stream, &out));
    // The stream is kept only when an image came out, since GDI+ images decoded from a stream read
    // from it for their whole lifetime.
    handle_ = out;
    if (out == nullptr) stream_.Close();
    return ok;
}

bool GfxImageBase::CloneImage(GfxImageBase& target) const {
    return CreateInto<gp::GpImage>(target, GdipCloneImage, Native());
}

bool GfxImageBase::SaveToFile(const char* path, const char* format, const EncoderParams* params) {
    return SaveToFileW(TextToWide(path).c_str(), format, params);
}

bool GfxImageBase::SaveToFileW(const wchar_t* path, const char* format,
                               const EncoderParams* params) {
    // A null format falls back to kFormatBmp, and a null path is passed on as an empty wide
    // string.
    CLSID clsid = TextToGuid(FindEncoderClsid(format ? format : kFormatBmp).c_str());
    FlatParams flat(params);
    return Record(GdipSaveImageToFile(Native(), path ? path : L"", &clsid, flat.get()));
}

Bytes GfxImageBase::SaveToBytes(const char* format, const EncoderParams* params) {
    // Without a format, the image's own raw format is reused, so a decoded image is encoded again
    // in the format it was read from whenever an encoder's formatId matches that text.
    std::string own = format ? std::string(format) : GetImageRawFormat();
    CLSID clsid = TextToGuid(FindEncoderClsid(own.c_str()).c_str());
    GfxStream temp;
    // The empty stream grows as GDI+ writes, and ReadAll trims the grown block to the written
    // length; a failed save returns empty bytes.
    IStream* stream = temp.OpenBytes({});
    FlatParams flat(params);
    if (!Record(GdipSaveImageToStream(Native(), stream, &clsid, flat.get()))) return {};
    return temp.ReadAll();
}

gp::ImageType GfxImageBase::GetImageType() const {
    return Get<gp::ImageType>(GdipGetImageType, Native());
}
gp::SizeF GfxImageBase::GetImageDimension() const {
    gp::SizeF size;
    Record(GdipGetImageDimension(Native(), &size.Width, &size.Height));
    return size;
}
UINT GfxImageBase::GetImageWidth() const { return Get<UINT>(GdipGetImageWidth, Native()); }
UINT GfxImageBase::GetImageHeight() const { return Get<UINT>(GdipGetImageHeight, Native()); }
float GfxImageBase::GetImageHorizontalResolution() const {
    return Get<float>(GdipGetImageHorizontalResolution, Native());
}
float GfxImageBase::GetImageVerticalResolution() const {
    return Get<float>(GdipGetImageVerticalResolution, Native());
}
UINT GfxImageBase::GetImageFlags() const { return Get<UINT>(GdipGetImageFlags, Native()); }
std::string GfxImageBase::GetImageRawFormat() const {
    GUID format{};
    Record(GdipGetImageRawFormat(Native(), &format));
    return GuidToText(format);
}
gp::PixelFormat GfxImageBase::GetImagePixelFormat() const {
    return Get<gp::PixelFormat>(GdipGetImagePixelFormat, Native());
}
bool GfxImageBase::GetImageThumbnail(UINT width, UINT height, GfxImageBase& target) {
    return CreateInto<gp::GpImage>(target, [&](gp::GpImage** out) {
        return GdipGetImageThumbnail(Native(), width, height, out, nullptr, nullptr);
    });
}
UINT GfxImageBase::ImageGetFrameCount(const char* dimension) {
    // The frame dimension is given as GUID text, like the encoder identifiers.
    GUID dim = TextToGuid(dimension);
    return Get<UINT>(GdipImageGetFrameCount, Native(), &dim);
}
bool GfxImageBase::ImageSelectActiveFrame(const char* dimension, UINT index) {
    GUID dim = TextToGuid(dimension);
    return Record(GdipImageSelectActiveFrame(Native(), &dim, index));
}
bool GfxImageBase::ImageRotateFlip(gp::RotateFlipType type) {
    return Record(GdipImageRotateFlip(Native(), type));
}
bool GfxImageBase::GetPropertyItem(PROPID id, PropertyItem& item) {
    UINT size = Get<UINT>(GdipGetPropertyItemSize, Native(), id);
    // GDI+'s size covers the PropertyItem header plus its value bytes, which follow the header in
    // the same buffer; a size below the header means there is no item to read.
    if (size < sizeof(gp::PropertyItem)) return false;
    std::vector<std::max_align_t> buffer(size / sizeof(std::max_align_t) + 1);
    auto* raw = reinterpret_cast<gp::PropertyItem*>(buffer.data());
    if (!Record(GdipGetPropertyItem(Native(), id, size, raw))) return false;
    item.id = raw->id;
    item.length = raw->length;
    item.type = raw->type;
    const auto* v = static_cast<const unsigned char*>(raw->value);
    // The copied length never runs past the buffer: with room for 12 value bytes and a length of
    // 20, 12 are copied. A null value pointer gives an empty value.
    std::size_t n = std::min<std::size_t>(raw->length, size - sizeof(gp::PropertyItem));
    item.value.assign(v, v + (v ? n : 0));
    return true;
}
bool GfxImageBase::RemovePropertyItem(PROPID id) {
    return Record(GdipRemovePropertyItem(Native(), id));
}
UINT GfxImageBase::GetPropertyCount() { return Get<UINT>(GdipGetPropertyCount, Native()); }

bool GfxImage::LoadFromFile(const char* path, bool useICM) {
    return LoadFromFileW(TextToWide(path).c_str(), useICM);
}
bool GfxImage::LoadFromFileW(const wchar_t* path, bool useICM) {
    return useICM ? CreateInto<gp::GpImage>(*this, GdipLoadImageFromFileICM, path)
                  : CreateInto<gp::GpImage>(*this, GdipLoadImageFromFile, path);
}
bool GfxImage::LoadFromBytes(std::span<const unsigned char> bytes, bool useICM) {
    return DecodeBytes(bytes, [useICM](IStream* s, gp::GpImage** out) {
        return useICM ? GdipLoadImageFromStreamICM(s, out) : GdipLoadImageFromStream(s, out);
    });
}

gp::ARGB GfxImage::GetPixel(int x, int y) {
    // Only bitmaps have pixels, so an empty wrapper or a metafile returns 0, the same value as a
    // transparent black pixel.
    if (!Native() || GetImageType() != gp::ImageTypeBitmap) return 0;
    return Get<gp::ARGB>(GdipBitmapGetPixel, static_cast<gp::GpBitmap*>(Native()), x, y);
}

// --------------------------------------------------------------- bitmaps

namespace {
// Runs a bitmap creator and hands its result on as an image.
template <class F>
gp::Status AsImage(gp::GpImage** out, F create) {
    gp::GpBitmap* bitmap = nullptr;
    // GpBitmap is a GpImage in the flat API, so the result converts directly; out is written
    // whether or not creation succeeded.
    gp::Status s = create(&bitmap);
    *out = bitmap;
    return s;
}
}  // namespace

bool GfxBitmap::CreateFromFile(const char* path, bool useICM) {
    return CreateFromFileW(TextToWide(path).c_str(), useICM);
}
// CreateInto supplies the GpImage slot and AsImage adapts it to the bitmap creator, the same
// nesting that each creator below uses.
bool GfxBitmap::CreateFromFileW(const wchar_t* path, bool useICM) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) {
            return useICM ? GdipCreateBitmapFromFileICM(path, b)
                          : GdipCreateBitmapFromFile(path, b);
        });
    });
}
bool GfxBitmap::CreateFromBytes(std::span<const unsigned char> bytes, bool useICM) {
    // Going through DecodeBytes, the bitmap keeps its memory stream, as loaded images do.
    return DecodeBytes(bytes, [useICM](IStream* s, gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) {
            return useICM ? GdipCreateBitmapFromStreamICM(s, b) : GdipCreateBitmapFromStream(s, b);
        });
    });
}
// When scan0 is given, GDI+ uses that memory for the pixels without copying it, so the memory must
// outlive the bitmap, and stride, the bytes per row, must be a multiple of four.
bool GfxBitmap::CreateFromScan0(int width, int height, int stride, gp::PixelFormat format,
                                BYTE* scan0) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) {
            return GdipCreateBitmapFromScan0(width, height, stride, format, scan0, b);
        });
    });
}
bool GfxBitmap::Create(int width, int height, gp::PixelFormat format) {
    // A stride of 0 with a null scan0 lets GDI+ allocate and own the pixel memory.
    return CreateFromScan0(width, height, 0, format, nullptr);
}
bool GfxBitmap::CreateFromGraphics(int width, int height, const GfxGraphics& graphics) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) {
            return GdipCreateBitmapFromGraphics(width, height, graphics.Native(), b);
        });
    });
}
bool GfxBitmap::CreateFromGdiDib(const BITMAPINFO* info, void* bits) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(out,
                       [&](gp::GpBitmap** b) { return GdipCreateBitmapFromGdiDib(info, bits, b); });
    });
}
bool GfxBitmap::CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(
            out, [&](gp::GpBitmap** b) { return GdipCreateBitmapFromHBITMAP(bitmap, palette, b); });
    });
}
bool GfxBitmap::CreateFromHICON(HICON icon) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) { return GdipCreateBitmapFromHICON(icon, b); });
    });
}
bool GfxBitmap::CreateFromResource(HINSTANCE instance, const wchar_t* name) {
    return CreateInto<gp::GpImage>(*this, [&](gp::GpImage** out) {
        return AsImage(
            out, [&](gp::GpBitmap** b) { return GdipCreateBitmapFromResource(instance, name, b); });
    });
}

UniqueHbitmap GfxBitmap::GetHBITMAP(gp::ARGB background) {
    HBITMAP h = nullptr;
    // Transparent pixels are blended over background in the returned GDI bitmap; on failure the
    // handle stays null.
    Record(GdipCreateHBITMAPFromBitmap(NativeBitmap(), &h, background));
    return UniqueHbitmap(h);
}
UniqueHicon GfxBitmap::GetHICON() {
    HICON h = nullptr;
    Record(GdipCreateHICONFromBitmap(NativeBitmap(), &h));
    return UniqueHicon(h);
}

bool GfxBitmap::CloneBitmapArea(const gp::RectF& a, gp::PixelFormat format,
                                GfxBitmap& target) const {
    return CreateInto<gp::GpImage>(target, [&](gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) {
            return GdipCloneBitmapArea(a.X, a.Y, a.Width, a.Height, format, NativeBitmap(), b);
        });
    });
}
bool GfxBitmap::CloneBitmapAreaI(const gp::Rect& a, gp::PixelFormat format,
                                 GfxBitmap& target) const {
    return CreateInto<gp::GpImage>(target, [&](gp::GpImage** out) {
        return AsImage(out, [&](gp::GpBitmap** b) {
            return GdipCloneBitmapAreaI(a.X, a.Y, a.Width, a.Height, format, NativeBitmap(), b);
        });
    });
}
// A null area locks the whole bitmap; each successful lock must be matched by UnlockBits with the
// same data before the bitmap is used again.
bool GfxBitmap::LockBits(const gp::Rect* area, UINT flags, gp::PixelFormat format,
                         gp::BitmapData& data) {
    return Record(GdipBitmapLockBits(NativeBitmap(), area, flags, format, &data));
}
bool GfxBitmap::UnlockBits(gp::BitmapData& data) {
    return Record(GdipBitmapUnlockBits(NativeBitmap(), &data));
}
gp::ARGB GfxBitmap::GetPixel(int x, int y) {
    return Get<gp::ARGB>(GdipBitmapGetPixel, NativeBitmap(), x, y);
}
bool GfxBitmap::SetPixel(int x, int y, gp::ARGB colour) {
    return Record(GdipBitmapSetPixel(NativeBitmap(), x, y, colour));
}
bool GfxBitmap::SetResolution(float dpiX, float dpiY) {
    return Record(GdipBitmapSetResolution(NativeBitmap(), dpiX, dpiY));
}

}  // namespace gfx
