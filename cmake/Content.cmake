# The sample content, made by mkcontent from the tables under content/ whenever the tool, a
# table or the resource-name list changes: main.pak and the loose particle files land beside
# the program. QUOR_CONTENT_DEVELOPER leaves the game-data files loose for the data editor.
option(QUOR_CONTENT_DEVELOPER "Leave the game-data XML loose in properties/ beside the program" OFF)
# Rendered music and sounds are kept between builds; the build folders of one checkout
# (build/test, build/tsan, ...) share one cache beside them, so that a song is rendered once.
get_filename_component(QUOR_BINARY_PARENT ${PROJECT_BINARY_DIR} DIRECTORY)
if(QUOR_BINARY_PARENT STREQUAL "${PROJECT_SOURCE_DIR}/build")
  set(QUOR_CONTENT_CACHE_DEFAULT ${QUOR_BINARY_PARENT}/content-cache)
else()
  set(QUOR_CONTENT_CACHE_DEFAULT ${PROJECT_BINARY_DIR}/content-cache)
endif()
set(QUOR_CONTENT_CACHE ${QUOR_CONTENT_CACHE_DEFAULT} CACHE PATH "Where rendered music and sounds are kept between builds")
set(QUOR_CONTENT_ARGS --cache ${QUOR_CONTENT_CACHE})
if(QUOR_CONTENT_DEVELOPER)
  list(APPEND QUOR_CONTENT_ARGS --developer)
endif()
file(GLOB_RECURSE QUOR_CONTENT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
# The same content in the developer layout, in a folder of its own for the runs of the data editor
# on X: made by the same run, so that the pictures and songs are made once for both.
set(QUOR_DEVELOPER_CONTENT_DIR ${PROJECT_BINARY_DIR}/developer-content)
# The content can be made by the content tool of another build folder of the same checkout: a
# sanitizer build's own tool takes several times as long over the whole content as an optimised
# one, for the same bytes (the content tests still run this build's tool over it and compare).
set(QUOR_CONTENT_TOOL "" CACHE FILEPATH "The mkcontent program that makes the content (empty: this build's)")
if(QUOR_CONTENT_TOOL)
  set(QUOR_CONTENT_MAKER ${QUOR_CONTENT_TOOL})
else()
  set(QUOR_CONTENT_MAKER mkcontent)
endif()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/main.pak ${QUOR_DEVELOPER_CONTENT_DIR}/main.pak
  COMMAND ${QUOR_CONTENT_MAKER} build ${PROJECT_SOURCE_DIR}/content ${PROJECT_SOURCE_DIR}/game/shell/ResourceNames.txt
          ${PROJECT_BINARY_DIR} ${QUOR_CONTENT_ARGS} --developer-copy ${QUOR_DEVELOPER_CONTENT_DIR}
  DEPENDS ${QUOR_CONTENT_MAKER} ${QUOR_CONTENT_FILES} ${PROJECT_SOURCE_DIR}/game/shell/ResourceNames.txt
  COMMENT "Making the sample content"
  VERBATIM)
add_custom_target(content ALL DEPENDS ${PROJECT_BINARY_DIR}/main.pak)
add_custom_target(content_developer DEPENDS ${QUOR_DEVELOPER_CONTENT_DIR}/main.pak)
