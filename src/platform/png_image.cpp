/*
 * Turns pictures of palette indices into 4-bit palette PNGs and reads palette PNGs back. The
 * writing calls meet in EncodeInto, which packs the pixels and hands libpng a sink, either a
 * string in memory or a buffered writer on a replacement file. RunWrite and RunRead hold the
 * libpng calls that may fail: an error jumps back to their setjmp and comes out as false, with the
 * message kept in a string owned by the caller. The callers then destroy the libpng structures on
 * both outcomes.
 */
#include "platform/png_image.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_file_writers.h"
#include "platform/host_replacing_file.h"
#include "platform/surface.h"

namespace tamrix {
namespace {

// Pictures read back are small screenshots; this keeps a damaged header from
// asking for gigabytes.
constexpr png_uint_32 MaxReadExtent = 8192;

// libpng reports errors here; the message is kept and control goes back to
// the setjmp of the operation that failed.
void OnPngError(png_structp png, png_const_charp message) {
  // The pointer is the `pngError` string given when the libpng structure was created. The text is
  // copied into it before the jump, because control does not come back here afterwards.
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message != nullptr ? message : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Closes the file on each way out of ReadPng. A libpng error lands in RunRead, which returns
// normally, so this destructor still runs.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

// Where libpng's output goes: the program's own buffered file writer, or
// a text in memory.
using PngSink = std::function<bool(const char*, std::size_t)>;

// A sink that returns false becomes a libpng error, which does not return here but makes RunWrite
// return false.
void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!(*sink)(reinterpret_cast<const char*>(data), size)) png_error(png, "write failed");
}

void OnPngFlush(png_structp) {}

// Everything the libpng calls touch lives outside the frame that calls
// setjmp, so nothing there is left undefined by a longjmp.
struct WriteJob {
  PngSink* sink = nullptr;
  int width = 0;
  int height = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_color> palette;
  std::vector<std::vector<png_byte>> rows;
  // Points into the buffers of `rows`, so `rows` must not be resized or reassigned once this is
  // filled.
  std::vector<png_bytep> rowPointers;
};

// The setjmp has to sit in the same function as the libpng calls, since jumping into a frame that
// has already returned is undefined.
bool RunWrite(WriteJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_write_fn(job.png, job.sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(job.width),
               static_cast<png_uint_32>(job.height), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(job.png, job.info, job.palette.data(), static_cast<int>(job.palette.size()));
  png_write_info(job.png, job.info);
  png_write_image(job.png, job.rowPointers.data());
  png_write_end(job.png, nullptr);
  return true;
}

struct ReadJob {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rowPointers;
  PngPicture* picture = nullptr;
  std::string* error = nullptr;
};

bool RunRead(ReadJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_init_io(job.png, job.file);
  // Must precede png_read_info, so that a header beyond the limit fails there, before the
  // picture's buffers are sized from it.
  png_set_user_limits(job.png, MaxReadExtent, MaxReadExtent);
  png_read_info(job.png, job.info);
  if (png_get_color_type(job.png, job.info) != PNG_COLOR_TYPE_PALETTE) {
    *job.error = "not a palette PNG";
    return false;
  }
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(job.png, job.info, &colours, &count) != PNG_INFO_PLTE) {
    *job.error = "PNG has no palette";
    return false;
  }
  PngPicture& picture = *job.picture;
  picture.palette.clear();
  for (int i = 0; i < count; ++i) {
    const png_color& c = colours[i];
    // Red 0xAA, green 0x55 and blue 0 give 0xAA5500.
    picture.palette.push_back(static_cast<std::uint32_t>(c.red) << 16 |
                              static_cast<std::uint32_t>(c.green) << 8 | c.blue);
  }
  png_set_packing(job.png);  // one byte per index whatever the bit depth
  png_set_interlace_handling(job.png);
  // Applies the transformations requested above to the row information; the row size checked below
  // is the unpacked one only after this call.
  png_read_update_info(job.png, job.info);
  const png_uint_32 width = png_get_image_width(job.png, job.info);
  const png_uint_32 height = png_get_image_height(job.png, job.info);
  // The row pointers are set `width` bytes apart, so a longer row would run into the next one and
  // past the end of the buffer on the last.
  if (png_get_rowbytes(job.png, job.info) != width) {
    *job.error = "unexpected PNG row layout";
    return false;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.indices.assign(static_cast<std::size_t>(width) * height, 0);
  job.rowPointers.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    job.rowPointers[y] = picture.indices.data() + static_cast<std::size_t>(y) * width;
  }
  png_read_image(job.png, job.rowPointers.data());
  png_read_end(job.png, nullptr);
  return true;
}

// Encodes a picture of palette indices (width x height, row-major) with
// the colours of the palette registers into `sink`; false with `error` on
// failure.
bool EncodeInto(int width, int height, const std::uint8_t* pixels,
                const std::array<std::uint8_t, 16>& registers, PngSink& sink, std::string& error) {
  WriteJob job;
  job.width = width;
  job.height = height;
  for (const std::uint8_t value : registers) {
    const std::uint32_t rgb = EgaColour(value);
    job.palette.push_back(png_color{static_cast<png_byte>(rgb >> 16),
                                    static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)});
  }
  // Two indices per byte, the left pixel in the high nibble.
  const std::size_t rowBytes = static_cast<std::size_t>(width + 1) / 2;
  // An odd width rounds up: 5 pixels take 3 bytes, and the low nibble of the last byte stays 0.
  job.rows.assign(static_cast<std::size_t>(height), std::vector<png_byte>(rowBytes));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * width;
    auto& row = job.rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      // Indices 3 and 10 side by side become the byte 0x3A. The mask keeps a larger value from
      // spilling into its neighbour's nibble.
      const int nibble = (src[x] & 15) << (x % 2 == 0 ? 4 : 0);
      row[static_cast<std::size_t>(x / 2)] = static_cast<png_byte>(row[x / 2] | nibble);
    }
    job.rowPointers.push_back(row.data());
  }
  job.sink = &sink;
  std::string pngError;
  // `pngError` and `sink` are held by address from here on and must outlive the libpng structure.
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  if (job.png != nullptr) job.info = png_create_info_struct(job.png);
  if (job.png == nullptr || job.info == nullptr) {
    // Reached with no write structure, or with one that lacks its info structure; only the second
    // case has something to free.
    png_destroy_write_struct(job.png != nullptr ? &job.png : nullptr, nullptr);
    error = "out of memory for the PNG writer";
    return false;
  }
  const bool ok = RunWrite(job);
  png_destroy_write_struct(&job.png, &job.info);
  if (!ok) error = pngError.empty() ? "write failed" : pngError;
  return ok;
}

bool EncodeInto(const Surface& surface, PngSink& sink, std::string& error) {
  return EncodeInto(ScreenWidth, ScreenHeight, surface.Pixels(), surface.Palette(), sink, error);
}

// Writes what `encode` gives into `path` like a save: into a new file that
// replaces the old one only when complete. What is there is never removed,
// and what is not a regular file (a device, a directory) is refused.
bool WriteReplacing(const std::string& path,
                    const std::function<bool(PngSink&, std::string&)>& encode, std::string& error) {
  std::string target;
  std::string reason;
  if (!host::ReplacementTarget(path, target, reason)) {
    error = path + ": " + reason;
    return false;
  }
  std::unique_ptr<host::ReplacingFile> file = host::ReplacingFile::Create(target, reason);
  if (!file) {
    error = "cannot create " + path + ": " + reason;
    return false;
  }
  // Declared after `file`, whose descriptor it writes to, so it is also destroyed before it.
  host::FdWriter writer(file->Descriptor(), host::WriteBufferSize, false);
  PngSink sink = [&writer](const char* data, std::size_t size) {
    return writer.Append(data, size);
  };
  // A failed encoding leaves before Commit, so a half-written picture does not take the place of
  // the old file.
  if (!encode(sink, reason)) {
    error = path + ": " + reason;
    return false;
  }
  // Close comes first so that a failure to write out the buffered rest is noticed before Commit;
  // if it fails, Commit is not called.
  if (!writer.Close() || !file->Commit()) {
    error = path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace

// The sink cannot refuse data, so a failure comes from libpng or from memory; `bytes` may then
// hold the beginning of a file.
bool EncodePng(const Surface& surface, std::string& bytes, std::string& error) {
  bytes.clear();
  PngSink sink = [&bytes](const char* data, std::size_t size) {
    bytes.append(data, size);
    return true;
  };
  return EncodeInto(surface, sink, error);
}

bool WritePng(const Surface& surface, const std::string& path, std::string& error) {
  return WriteReplacing(
      path, [&](PngSink& sink, std::string& reason) { return EncodeInto(surface, sink, reason); },
      error);
}

bool WriteImagePng(const Image& image, const std::array<std::uint8_t, 16>& palette,
                   const std::string& path, std::string& error) {
  // EncodeInto reads width times height indices without a bounds check, so the sizes are matched
  // here, before the target file is touched.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    error = path + ": no picture to write";
    return false;
  }
  return WriteReplacing(
      path,
      [&](PngSink& sink, std::string& reason) {
        return EncodeInto(image.width, image.height, image.pixels.data(), palette, sink, reason);
      },
      error);
}

bool ReadPng(const std::string& path, PngPicture& picture, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  FileCloser closer{file};
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    error = path + ": not a PNG file";
    return false;
  }
  // The signature bytes were consumed by the check above, and libpng expects to read them itself.
  std::rewind(file);
  std::string pngError;
  ReadJob job;
  job.file = file;
  job.picture = &picture;
  job.error = &pngError;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  if (job.png != nullptr) job.info = png_create_info_struct(job.png);
  if (job.png == nullptr || job.info == nullptr) {
    png_destroy_read_struct(job.png != nullptr ? &job.png : nullptr, nullptr, nullptr);
    error = "out of memory for the PNG reader";
    return false;
  }
  const bool ok = RunRead(job);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  if (!ok) {
    // Decoding may have filled part of the picture, so the caller gets an empty one. The earlier
    // failures above leave `picture` as it was.
    picture = PngPicture{};
    error = path + ": " + (pngError.empty() ? "read failed" : pngError);
    return false;
  }
  return true;
}

}  // namespace tamrix
