// The outputs' fuzz target writes no picture: it needs neither the console
// font nor libpng, which the fuzz build does not build.
#include "frontend/picture.h"

namespace frontend {

extern const unsigned char kConsoleFont[] = {0};
extern const size_t kConsoleFontSize = 0;

bool write_png(const std::string &, const Image &, std::string *err) {
  *err = "no pictures in the fuzz build";
  return false;
}

} // namespace frontend
