# Prints the size of a .COM image and fails (removing it, so that the next
# build tries again) when it is larger than LIMIT bytes.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
math(EXPR kib_tenths "${size} * 10 / 1024")
math(EXPR kib "${kib_tenths} / 10")
math(EXPR frac "${kib_tenths} % 10")
message(STATUS "${name}: ${size} bytes (${kib}.${frac} KiB, limit ${LIMIT})")
if(size GREATER LIMIT)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${name} is ${size} bytes, larger than the limit of ${LIMIT} bytes")
endif()
