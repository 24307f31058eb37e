// The PNG file of a picture, through libpng's simplified writing interface.
#include "png_writer.h"

#include <png.h>

#include <cstring>

#include "vga_device.h"

namespace dosvm {

std::string writePng(const Picture& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0) return "the picture is empty";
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
