# The 8x8 glyphs come from the console font of Debian's console-setup-linux.
# A small generator, built for the host, turns the installed font into a
# source file with the 256 glyphs in code page 437 order.
set(TAMRIX_CONSOLE_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH
    "PSF console font with 8x8 glyphs and a Unicode table")
if(NOT EXISTS ${TAMRIX_CONSOLE_FONT})
  message(FATAL_ERROR "Console font ${TAMRIX_CONSOLE_FONT} not found: install console-setup-linux")
endif()

add_executable(tamrix_fontgen ${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
target_link_libraries(tamrix_fontgen PRIVATE ZLIB::ZLIB)
target_include_directories(tamrix_fontgen PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(tamrix_fontgen PRIVATE ${TAMRIX_WARNINGS})

set(TAMRIX_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_glyphs.cpp)
add_custom_command(
  OUTPUT ${TAMRIX_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND tamrix_fontgen ${TAMRIX_CONSOLE_FONT} ${TAMRIX_FONT_SOURCE}
  DEPENDS tamrix_fontgen ${TAMRIX_CONSOLE_FONT}
  COMMENT "Generating the 8x8 glyph table from ${TAMRIX_CONSOLE_FONT}")
# The glyph source is used by a target in another directory, which needs a
# target of its own to depend on.
add_custom_target(tamrix_font_glyphs DEPENDS ${TAMRIX_FONT_SOURCE})
