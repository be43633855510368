# One warnings target shared by every target of the project. With QUORV_WERROR (the default,
# and always in tools/test.sh and tools/fuzz.sh) every warning fails the build; a build with
# another compiler, whose warnings may differ, can switch it off.
add_library(quorv_warnings INTERFACE)
target_compile_options(quorv_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(QUORV_WERROR)
  target_compile_options(quorv_warnings INTERFACE -Werror)
endif()
# GCC 12 reports -Wrestrict falsely on std::string concatenation at -O3 (fixed in GCC 13).
target_compile_options(quorv_warnings INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
