# The browser build's libraries, under the names the desktop's packages give them, so the
# module CMake files stay the same. scripts/web builds Bullet and SQLite with emcc from
# Debian's source packages into HR_WEB_DEPS; emscripten brings OpenAL (Web Audio), OpenGL
# ES 3.0 (WebGL2) and IndexedDB; nlohmann-json and stb are Debian's headers as they are.
set(HR_WEB_DEPS "" CACHE PATH "Bullet and SQLite built for the browser (scripts/web)")
if(NOT EXISTS "${HR_WEB_DEPS}/lib/libsqlite3.a")
    message(FATAL_ERROR "HR_WEB_DEPS (${HR_WEB_DEPS}) holds no libraries: build with ./scripts/web")
endif()

# Exceptions are on (nlohmann-json and a few engine paths throw), and no threads: the
# browser's main thread runs everything.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# <coroutine>, and the GL loader's header, for this C++ library and this GL.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/include/compat")

# Debian's headers sit in /usr/include beside glibc's, which must not reach emcc: each
# library gets a folder of its own that links only its headers.
set(_hr_sysinc "${CMAKE_BINARY_DIR}/web-sysinc")
file(MAKE_DIRECTORY "${_hr_sysinc}/json" "${_hr_sysinc}")
file(CREATE_LINK /usr/include/nlohmann "${_hr_sysinc}/json/nlohmann" SYMBOLIC)
file(CREATE_LINK /usr/include/stb "${_hr_sysinc}/stb" SYMBOLIC)

add_library(Threads::Threads INTERFACE IMPORTED)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_hr_sysinc}/json")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION "${HR_WEB_DEPS}/lib/libsqlite3.a"
    INTERFACE_INCLUDE_DIRECTORIES "${HR_WEB_DEPS}/include"
    INTERFACE_LINK_OPTIONS "-lidbfs.js")

set(BULLET_INCLUDE_DIRS "${HR_WEB_DEPS}/include/bullet")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES
    "${HR_WEB_DEPS}/lib/libBulletDynamics.a;${HR_WEB_DEPS}/lib/libBulletCollision.a;${HR_WEB_DEPS}/lib/libLinearMath.a")

# OpenAL: emscripten's (Web Audio). The engine's loopback device (tests only) needs OpenAL
# Soft's extension header, Debian's, over emscripten's al.h and alc.h; at run time the
# browser's OpenAL says it has no loopback and only the device mode is used.
file(MAKE_DIRECTORY "${_hr_sysinc}/openal/AL")
file(CREATE_LINK /usr/include/AL/alext.h "${_hr_sysinc}/openal/AL/alext.h" SYMBOLIC)
file(CREATE_LINK /usr/include/AL/efx.h "${_hr_sysinc}/openal/AL/efx.h" SYMBOLIC)
file(CREATE_LINK "${EMSCRIPTEN_SYSROOT}/include/AL/al.h" "${_hr_sysinc}/openal/AL/al.h" SYMBOLIC)
file(CREATE_LINK "${EMSCRIPTEN_SYSROOT}/include/AL/alc.h" "${_hr_sysinc}/openal/AL/alc.h" SYMBOLIC)
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
set_target_properties(OpenAL::OpenAL PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_hr_sysinc}/openal"
    # emscripten's headers declare plain functions; OpenAL Soft's expect these macros.
    INTERFACE_COMPILE_DEFINITIONS "AL_API=;ALC_API=;AL_APIENTRY=;ALC_APIENTRY="
    INTERFACE_LINK_OPTIONS "-lopenal")

# stb's implementations (Debian's libstb holds them for the desktop) in a library of ours.
add_library(hr_web_stb STATIC "${CMAKE_SOURCE_DIR}/web/stb_implementations.c")
target_include_directories(hr_web_stb SYSTEM PUBLIC "${_hr_sysinc}/stb")
add_library(PkgConfig::STB ALIAS hr_web_stb)

add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/web/include"
    INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
