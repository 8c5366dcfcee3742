# minizip's zip reader (unzip.c, ioapi.c, iowin32.c) from Debian's zlib source package, which
# tools/setup.sh unpacks under /usr/local/src/velmora-zlib, built with the cross compiler into a
# static library over the mingw zlib (libz-mingw-w64-dev). Defines the target `minizip`.
set(VELMORA_ZLIB_SOURCE /usr/local/src/velmora-zlib CACHE PATH "Where tools/setup.sh unpacked zlib's source")
file(GLOB minizip_dirs LIST_DIRECTORIES true ${VELMORA_ZLIB_SOURCE}/zlib-*/contrib/minizip)
list(LENGTH minizip_dirs minizip_count)
if(NOT minizip_count EQUAL 1)
    message(FATAL_ERROR "minizip's sources not found (or more than one copy) under ${VELMORA_ZLIB_SOURCE}: "
                        "run tools/setup.sh as root")
endif()
find_library(MINGW_ZLIB NAMES libz.a REQUIRED)
find_path(MINGW_ZLIB_INCLUDE zlib.h REQUIRED)

add_library(minizip STATIC ${minizip_dirs}/unzip.c ${minizip_dirs}/ioapi.c ${minizip_dirs}/iowin32.c)
target_include_directories(minizip SYSTEM PUBLIC ${minizip_dirs} ${MINGW_ZLIB_INCLUDE})
# No encrypted entries (a skin package has none); the sources are not ours, so their warnings
# are not made errors of this build.
target_compile_definitions(minizip PUBLIC NOUNCRYPT)
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC ${MINGW_ZLIB})
