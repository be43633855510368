# What the Windows zip holds, as the component windows_package (tools/build-windows.sh installs
# it below the zip's top folder and packs it): quorv.exe, the DLLs and plugins it loads, the
# example settings file, and the licences of what it is made of.
set(quorv_package COMPONENT windows_package)
install(TARGETS quorv RUNTIME DESTINATION . ${quorv_package})
install(FILES ${quorv_qt_dlls} ${quorv_compiler_dlls} DESTINATION . ${quorv_package})
install(FILES ${quorv_windows_platform} DESTINATION platforms ${quorv_package})
install(FILES ${quorv_vista_style} DESTINATION styles ${quorv_package})
install(FILES docs/quorv.ini.example DESTINATION . RENAME quorv.ini ${quorv_package})
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt ${quorv_package})

# Qt is under the LGPL 3 (whose terms add to the GPL 3); Debian's copyright file of qt6-base
# names the licence of every part of the source, bundled libraries included. Its source is
# Debian's qt6-base with the patch and build script kept in ../shared/windows.
set(QUORV_WINDOWS_SHARED "${PROJECT_SOURCE_DIR}/../shared/windows"
    CACHE PATH "The folder of the prebuilt Qt for Windows, its build script and patch")
set(quorv_notices
    /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3
    /usr/share/doc/libqt6core6/copyright
    /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
    /usr/share/doc/mingw-w64-x86-64-dev/copyright
    ${QUORV_WINDOWS_SHARED}/build-qt-mingw.sh
    ${QUORV_WINDOWS_SHARED}/qwindows-no-opengl-dynamicgl.patch
    ${QUORV_WINDOWS_RE2}/share/doc/re2/LICENSE ${QUORV_WINDOWS_RE2}/share/doc/re2/copyright)
foreach(notice ${quorv_notices})
  if(NOT EXISTS ${notice})
    message(FATAL_ERROR "${notice} is missing: the package must carry it")
  endif()
endforeach()
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licenses/Qt RENAME LGPL-3.0.txt
        ${quorv_package})
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licenses/Qt RENAME GPL-3.0.txt
        ${quorv_package})
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION licenses/Qt
        RENAME debian-copyright.txt ${quorv_package})
install(FILES docs/windows/Qt-source.txt
        ${QUORV_WINDOWS_SHARED}/build-qt-mingw.sh
        ${QUORV_WINDOWS_SHARED}/qwindows-no-opengl-dynamicgl.patch
        DESTINATION licenses/Qt ${quorv_package})
install(FILES /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
        DESTINATION licenses/compiler-runtime RENAME gcc-runtime-copyright.txt ${quorv_package})
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright
        DESTINATION licenses/compiler-runtime RENAME winpthreads-copyright.txt ${quorv_package})
# RE2 is linked in, under its BSD licence; Debian's copyright file of its source adds the
# notice of the Lucent code it holds.
install(FILES ${QUORV_WINDOWS_RE2}/share/doc/re2/LICENSE DESTINATION licenses/RE2
        RENAME LICENSE.txt ${quorv_package})
install(FILES ${QUORV_WINDOWS_RE2}/share/doc/re2/copyright DESTINATION licenses/RE2
        RENAME debian-copyright.txt ${quorv_package})
