// PNG files of the screen pictures, written with libpng. Apart from the
// rest of the pictures so that a build without libpng (the browser's) can
// leave it out.
#include "frontend/picture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace frontend {

bool write_png(const std::string &path, const Image &im, std::string *err) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *err = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(im.width);
  png.height = png_uint_32(im.height);
  png.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_stdio(&png, f, 0, im.rgb.data(), 0, nullptr);
  std::string why = ok ? "" : png.message;
  png_image_free(&png);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok)
    *err = "cannot write " + path + ": " + why;
  return ok;
}

} // namespace frontend
