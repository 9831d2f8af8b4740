# Every library comes from Debian's packages (scripts/setup installs them).
if(EMSCRIPTEN)
    include(HoopRushWebDependencies)
    return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenAL REQUIRED)
find_package(CURL REQUIRED)
# Debian's Bullet CMake config is broken (relative include path, a library that is not
# shipped); its pkg-config file is fine.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# libepoxy, not GLEW: Debian's GLEW is built for GLX and fails on an offscreen EGL context.
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# stb: Debian's libstb already contains the implementations; define no STB_*_IMPLEMENTATION.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(HR_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(HR_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
