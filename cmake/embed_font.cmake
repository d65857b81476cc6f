# Writes OUT, a C++ file holding the bytes of the PSF console font FONT
# (gzip-compressed, as Debian ships it; GZIP is the decompressor).
execute_process(COMMAND ${GZIP} -dc ${FONT} OUTPUT_FILE ${OUT}.psf
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot decompress ${FONT}")
endif()
file(READ ${OUT}.psf hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp "// Generated from ${FONT}; do not edit.\n#include <cstddef>\n\nnamespace frontend {\nextern const unsigned char kConsoleFont[];\nextern const size_t kConsoleFontSize;\nconst unsigned char kConsoleFont[] = {\n${bytes}};\nconst size_t kConsoleFontSize = sizeof kConsoleFont;\n} // namespace frontend\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
