// The PNG file of a picture, through libpng's simplified writing interface.
#include "png_writer.h"

#include <png.h>

#include <cstring>

#include "library_loader.h"
#include "vga_device.h"

namespace dosvm {

namespace {

// libpng, loaded by the first picture written (library_loader.h).
#define PNG_FUNCTIONS(X) X(png_image_write_to_file) X(png_image_free)
PNG_FUNCTIONS(DOSVM_FUNCTION_POINTER)

// Answers "" once libpng is loaded, else why it cannot be (tried once).
const std::string& loadPng() {
  static const std::string why = openLibrary("libpng16.so.16", {PNG_FUNCTIONS(DOSVM_FUNCTION_ENTRY)});
  return why;
}

}  // namespace

std::string writePng(const Picture& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0) return "the picture is empty";
  if (!loadPng().empty()) return loadPng();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), png_int_32(picture.width * 3), nullptr)) {
    std::string why = image.message[0] ? image.message : "unknown error";
    png_image_free(&image);
    return why;
  }
  return "";
}

}  // namespace dosvm
