# libarchive as the imported target drevlin::libarchive: Debian's package
# on Linux; for the cross build, the static libraries that
# scripts/windows-archive.sh builds into the build folder's deps/prefix
# (libarchive with liblzma, bzip2 and mingw-w64's zlib).
if(TARGET drevlin::libarchive)
  return()
endif()
if(WIN32)
  set(DREVLIN_ARCHIVE_PREFIX ${CMAKE_BINARY_DIR}/deps/prefix CACHE PATH "Where the static libarchive for Windows lies")
  set(_lib ${DREVLIN_ARCHIVE_PREFIX}/lib)
  if(NOT EXISTS ${_lib}/libarchive_static.a)
    message(FATAL_ERROR "No static libarchive in ${DREVLIN_ARCHIVE_PREFIX}: run scripts/windows-archive.sh ${CMAKE_BINARY_DIR}")
  endif()
  find_library(DREVLIN_MINGW_ZLIB NAMES libz.a REQUIRED)
  add_library(drevlin::libarchive STATIC IMPORTED GLOBAL)
  set_target_properties(drevlin::libarchive PROPERTIES
    IMPORTED_LOCATION ${_lib}/libarchive_static.a
    INTERFACE_INCLUDE_DIRECTORIES ${DREVLIN_ARCHIVE_PREFIX}/include
    INTERFACE_COMPILE_DEFINITIONS "LIBARCHIVE_STATIC;LZMA_API_STATIC"
    INTERFACE_LINK_LIBRARIES "${_lib}/liblzma.a;${_lib}/libbz2.a;${DREVLIN_MINGW_ZLIB};bcrypt")
else()
  find_package(LibArchive 3.3 REQUIRED)
  # Global, for the tests and the fuzz targets that write archives too.
  add_library(drevlin::libarchive INTERFACE IMPORTED GLOBAL)
  set_target_properties(drevlin::libarchive PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LibArchive_INCLUDE_DIRS}"
                                                       INTERFACE_LINK_LIBRARIES "${LibArchive_LIBRARIES}")
endif()
