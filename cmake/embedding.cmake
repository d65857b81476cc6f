# The generated sources of the host and the browser builds: the built-in
# profiles and the console font, each written at build time by its script
# (embed_profiles.cmake, embed_font.cmake). Include after sources.cmake.

set(KORVANE_EMBED_DIR ${CMAKE_CURRENT_LIST_DIR})

# korvane_embed_profiles(OUT): the C++ file OUT holding profiles/*.toml.
function(korvane_embed_profiles out)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DDIR=${KORVANE_ROOT}/profiles
            -P ${KORVANE_EMBED_DIR}/embed_profiles.cmake
    DEPENDS ${KORVANE_PROFILE_FILES} ${KORVANE_EMBED_DIR}/embed_profiles.cmake
    COMMENT "Embedding machine profiles")
endfunction()

# korvane_embed_font(OUT): the C++ file OUT holding the code page 437
# glyphs of a Debian console font (package console-data), found on the
# building machine whatever the target (a cross build's root path does not
# hold it).
function(korvane_embed_font out)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  find_file(KORVANE_FONT default8x16.psf.gz PATHS /usr/share/consolefonts
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT KORVANE_FONT)
    message(FATAL_ERROR "/usr/share/consolefonts/default8x16.psf.gz not found: "
                        "install the console-data package (scripts/install-deps)")
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFONT=${KORVANE_FONT}
            -DGZIP=${GZIP_PROGRAM} -P ${KORVANE_EMBED_DIR}/embed_font.cmake
    DEPENDS ${KORVANE_FONT} ${KORVANE_EMBED_DIR}/embed_font.cmake
    COMMENT "Embedding the console font")
endfunction()

# korvane_commit_header(OUT): the target korvane_commit, which writes the
# header OUT defining KORVANE_COMMIT, the commit the build comes from (for
# --version and the reports), at every build (git_commit.cmake).
function(korvane_commit_header out)
  add_custom_target(
    korvane_commit
    COMMAND ${CMAKE_COMMAND} -DSRC=${KORVANE_ROOT} -DOUT=${out}
            -P ${KORVANE_EMBED_DIR}/git_commit.cmake
    BYPRODUCTS ${out})
endfunction()
