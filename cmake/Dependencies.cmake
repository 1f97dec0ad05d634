# Outside libraries, all from Debian packages (tools/install-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The crash report's windows talk to the X server themselves (platform/CrashWindow.cpp).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
# Ogg Vorbis through Tremor, the integer decoder. Tremor and libvorbis (the encoder of the content
# tool and the tests, and a library that SDL's sound server client loads) define the same
# vorbis_* names with other structures, and in one process the library found first would serve
# the other's calls. So the programs link a private copy of Tremor made from its archive: its
# inner names are local to it, only its ov_* calls stay global, and those are not exported.
# No program may bring libvorbisfile along (tests/CMakeLists.txt checks them).
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
find_library(TREMOR_ARCHIVE NAMES libvorbisidec.a REQUIRED)
find_path(TREMOR_INCLUDE_DIR tremor/ivorbisfile.h REQUIRED)
set(TREMOR_DIR ${CMAKE_BINARY_DIR}/tremor)
add_custom_command(
  OUTPUT ${TREMOR_DIR}/tremor_private.o
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TREMOR_DIR}
  COMMAND ${CMAKE_LINKER} -r --whole-archive ${TREMOR_ARCHIVE} -o ${TREMOR_DIR}/tremor_all.o
  COMMAND ${CMAKE_OBJCOPY} --wildcard --keep-global-symbol=ov_* ${TREMOR_DIR}/tremor_all.o
          ${TREMOR_DIR}/tremor_private.o
  DEPENDS ${TREMOR_ARCHIVE}
  COMMENT "Making the private copy of Tremor"
  VERBATIM)
add_library(quor_tremor STATIC ${TREMOR_DIR}/tremor_private.o)
set_target_properties(quor_tremor PROPERTIES LINKER_LANGUAGE C)
target_include_directories(quor_tremor INTERFACE ${TREMOR_INCLUDE_DIR})
target_link_libraries(quor_tremor INTERFACE PkgConfig::OGG)
target_link_options(quor_tremor INTERFACE LINKER:--exclude-libs,libquor_tremor.a)
# Tracker modules: libxmp needs nothing but the C library.
pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
# Used only by the content tool to draw the sample content's pictures; the program links none.
pkg_check_modules(ART REQUIRED IMPORTED_TARGET cairo pangocairo librsvg-2.0)
# Used only by tests and benchmarks: writing test sounds, and side-by-side references.
pkg_check_modules(VORBISENC IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
pkg_check_modules(EXPAT IMPORTED_TARGET expat)
find_library(GIF_LIBRARY gif)
