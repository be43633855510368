# quorv_library(NAME SOURCES... [PUBLIC_LINKS...] [PRIVATE_LINKS...]): the static library
# quorv_NAME built from the folder src/NAME that calls it.
#
# Its headers are included as "NAME/header.h" and are visible only to targets that link it:
# the include root handed on is a folder of the build tree holding one link, NAME, to this
# source folder, so a file that includes a header of a library its target does not link fails
# to build.
function(quorv_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  add_library(quorv_${name} STATIC ${arg_SOURCES})
  target_include_directories(quorv_${name} PUBLIC ${root})
  target_link_libraries(quorv_${name} PUBLIC ${arg_PUBLIC_LINKS}
                        PRIVATE ${arg_PRIVATE_LINKS} quorv_warnings)
endfunction()
