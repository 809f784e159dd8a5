#pragma once
// Images and bitmaps decoded from bytes held in memory, and the stream they are read from.
#include "gfx/object.h"

#include <objidl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gfx {

class GfxGraphics;

using Bytes = std::vector<unsigned char>;

// Format GUID texts of GDI+'s encoders.
inline constexpr const char* kFormatBmp = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kFormatPng = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kFormatJpeg = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";

// A memory stream over a movable global block that this object frees.
class GfxStream {
  public:
    GfxStream() = default;
    GfxStream(const GfxStream&) = delete;
    GfxStream& operator=(const GfxStream&) = delete;
    GfxStream(GfxStream&& other) noexcept;
    GfxStream& operator=(GfxStream&& other) noexcept;
    ~GfxStream() { Close(); }

    // A private copy of the first `length` bytes (all when omitted, never more than there
    // are), at position 0. Null when the block or the stream cannot be made.
    IStream* OpenBytes(std::span<const unsigned char> bytes,
                       std::optional<std::size_t> length = std::nullopt);
    void Close();
    std::size_t GetSize() const;
    IStream* GetStream() const { return stream_; }
    HGLOBAL GetBlock() const { return block_; }
    // Takes the caller's reference to the stream, which must live over a global block.
    bool AttachStream(IStream* stream);
    // The stream's content.
    Bytes ReadAll() const;

  private:
    HGLOBAL block_ = nullptr;
    IStream* stream_ = nullptr;
};

// One installed image encoder, its texts converted from UTF-16.
struct EncoderInfo {
    std::string clsid;
    std::string formatId;
    std::string codecName;
    std::string dllName;
    std::string formatDescription;
    std::string filenameExtension;
    std::string mimeType;
    DWORD flags = 0;
    DWORD version = 0;
    DWORD sigCount = 0;
    DWORD sigSize = 0;
    Bytes sigPattern;
    Bytes sigMask;
};
std::vector<EncoderInfo> ImageEncoders();
// The CLSID text of the first encoder whose format text equals `format` exactly (case
// matters); empty when there is none.
std::string FindEncoderClsid(const char* format);

struct EncoderParam {
    std::string guid;  // parameter GUID as text
    ULONG numberOfValues = 0;
    ULONG type = 0;
    Bytes values;
};
struct EncoderParams {
    int count = 0;  // entries beyond the list are never passed
    std::vector<EncoderParam> params;
};

struct PropertyItem {
    PROPID id = 0;
    ULONG length = 0;
    WORD type = 0;
    Bytes value;
};

// What GfxImage and GfxBitmap share. The image owns the stream it was decoded from.
class GfxImageBase : public GfxObject {
  public:
    gp::GpImage* Native() const { return static_cast<gp::GpImage*>(handle_); }
    // Takes ownership of image, disposing the image held before.
    void SetHandle(gp::GpImage* image);

    bool DisposeImage();
    bool CloneImage(GfxImageBase& target) const;
    // Default format: BMP.
    bool SaveToFile(const char* path, const char* format = nullptr,
                    const EncoderParams* params = nullptr);
    bool SaveToFileW(const wchar_t* path, const char* format = nullptr,
                     const EncoderParams* params = nullptr);
    // Default format: the image's own. Empty when the save fails.
    Bytes SaveToBytes(const char* format = nullptr, const EncoderParams* params = nullptr);

    gp::ImageType GetImageType() const;
    gp::SizeF GetImageDimension() const;
    UINT GetImageWidth() const;
    UINT GetImageHeight() const;
    float GetImageHorizontalResolution() const;
    float GetImageVerticalResolution() const;
    UINT GetImageFlags() const;
    std::string GetImageRawFormat() const;
    gp::PixelFormat GetImagePixelFormat() const;
    bool GetImageThumbnail(UINT width, UINT height, GfxImageBase& target);
    UINT ImageGetFrameCount(const char* dimension);
    bool ImageSelectActiveFrame(const char* dimension, UINT index);
    bool ImageRotateFlip(gp::RotateFlipType type);
    bool GetPropertyItem(PROPID id, PropertyItem& item);
    bool RemovePropertyItem(PROPID id);
    UINT GetPropertyCount();

  protected:
    GfxImageBase() = default;
    GfxImageBase(GfxImageBase&&) noexcept = default;
    GfxImageBase& operator=(GfxImageBase&& other) noexcept;
    ~GfxImageBase();
    // Decodes through the image's own copy of the bytes; `decode` makes the image.
    template <class F>
    bool DecodeBytes(std::span<const unsigned char> bytes, F decode);

    GfxStream stream_;
};

class GfxImage : public GfxImageBase {
  public:
    GfxImage() = default;
    GfxImage(GfxImage&&) noexcept = default;
    GfxImage& operator=(GfxImage&&) noexcept = default;

    bool LoadFromFile(const char* path, bool useICM = false);
    bool LoadFromFileW(const wchar_t* path, bool useICM = false);
    // PNG, JPEG or any format GDI+ decodes; the caller's bytes may be released at once.
    bool LoadFromBytes(std::span<const unsigned char> bytes, bool useICM = false);
    // A pixel of a picture decoded as a bitmap (PNG, JPEG, BMP...); 0 for a
    // metafile or outside the picture.
    gp::ARGB GetPixel(int x, int y);
};

// Pictures decoded from bytes since the program started: tests see whether a
// picture was decoded again.
long BytesDecoded();

class GfxBitmap : public GfxImageBase {
  public:
    GfxBitmap() = default;
    GfxBitmap(GfxBitmap&&) noexcept = default;
    GfxBitmap& operator=(GfxBitmap&&) noexcept = default;

    gp::GpBitmap* NativeBitmap() const { return static_cast<gp::GpBitmap*>(handle_); }

    bool CreateFromFile(const char* path, bool useICM = false);
    bool CreateFromFileW(const wchar_t* path, bool useICM = false);
    bool CreateFromBytes(std::span<const unsigned char> bytes, bool useICM = false);
    bool CreateFromScan0(int width, int height, int stride, gp::PixelFormat format, BYTE* scan0);
    bool Create(int width, int height, gp::PixelFormat format = PixelFormat32bppARGB);
    bool CreateFromGraphics(int width, int height, const GfxGraphics& graphics);
    bool CreateFromGdiDib(const BITMAPINFO* info, void* bits);
    bool CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette = nullptr);
    bool CreateFromHICON(HICON icon);
    bool CreateFromResource(HINSTANCE instance, const wchar_t* name);

    // New GDI objects owned by the caller; empty on failure.
    UniqueHbitmap GetHBITMAP(gp::ARGB background);
    UniqueHicon GetHICON();

    bool CloneBitmapArea(const gp::RectF& area, gp::PixelFormat format, GfxBitmap& target) const;
    bool CloneBitmapAreaI(const gp::Rect& area, gp::PixelFormat format, GfxBitmap& target) const;
    bool LockBits(const gp::Rect* area, UINT flags, gp::PixelFormat format, gp::BitmapData& data);
    bool UnlockBits(gp::BitmapData& data);
    gp::ARGB GetPixel(int x, int y);
    bool SetPixel(int x, int y, gp::ARGB colour);
    bool SetResolution(float dpiX, float dpiY);
};

}  // namespace gfx
