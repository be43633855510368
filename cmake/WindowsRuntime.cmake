# The Windows build, cross-built with mingw-w64 against the prebuilt Qt and run under Wine:
# every program of the build lands in bin/, beside links to the DLLs and plugin folders it
# loads, so that the tests and the program run there as they are. Included before the targets
# are made; WindowsPackage.cmake uses the lists made here.

enable_language(RC)
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# RE2, built for Windows by tools/build-windows.sh: pkg-config reads the re2.pc of that prefix
# and never the build machine's, and the cross search for its library may look below it.
set(QUORV_WINDOWS_RE2 "" CACHE PATH "The prefix of RE2 built for Windows (tools/build-windows.sh)")
if(NOT EXISTS "${QUORV_WINDOWS_RE2}/lib/pkgconfig/re2.pc")
  message(FATAL_ERROR "QUORV_WINDOWS_RE2 must name the prefix of RE2 built for Windows, with "
                      "lib/pkgconfig/re2.pc (tools/build-windows.sh builds it)")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${QUORV_WINDOWS_RE2}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${QUORV_WINDOWS_RE2}")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
if(CMAKE_CROSSCOMPILING)
  # Tests run under Wine, in a prefix of this build's own.
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${PROJECT_SOURCE_DIR}/tools/wine-run.sh
      ${PROJECT_BINARY_DIR}/wine)
endif()

# The compiler's runtime DLLs, as the compiler finds them.
set(quorv_compiler_dlls "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The compiler's ${dll} was not found (g++-mingw-w64-x86-64-posix)")
  endif()
  file(REAL_PATH "${found}" found)
  list(APPEND quorv_compiler_dlls ${found})
endforeach()

set(quorv_qt_dlls "")
foreach(module Core Gui Widgets)
  get_target_property(found Qt6::${module} IMPORTED_LOCATION_RELEASE)
  list(APPEND quorv_qt_dlls ${found})
endforeach()

# The plugins the program loads: the platform and the style. The build's bin/ links their
# folders, so the tests also find the offscreen platform there.
get_target_property(quorv_windows_platform Qt6::QWindowsIntegrationPlugin IMPORTED_LOCATION_RELEASE)
get_target_property(quorv_vista_style Qt6::QWindowsVistaStylePlugin IMPORTED_LOCATION_RELEASE)

# Links are enough: Wine follows them.
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
foreach(dll IN LISTS quorv_compiler_dlls quorv_qt_dlls)
  get_filename_component(name ${dll} NAME)
  file(CREATE_LINK ${dll} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} SYMBOLIC)
endforeach()
foreach(plugin ${quorv_windows_platform} ${quorv_vista_style})
  get_filename_component(folder ${plugin} DIRECTORY)
  get_filename_component(name ${folder} NAME)
  file(CREATE_LINK ${folder} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} SYMBOLIC)
endforeach()
