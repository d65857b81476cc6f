# Writes OUT, a header defining KORVANE_COMMIT as `git describe --always
# --dirty` of SRC ("unknown" outside a git checkout). Run at every build;
# the file is only rewritten when the commit changed, so that nothing is
# compiled again without need.
execute_process(
  COMMAND git -C ${SRC} describe --always --dirty
  OUTPUT_VARIABLE commit
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE result
  ERROR_QUIET)
if(NOT result EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
endif()
set(text "#define KORVANE_COMMIT \"${commit}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
