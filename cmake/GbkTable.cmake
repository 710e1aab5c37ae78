# The Windows log encoder's table, generated at build time by a host program
# from the host's iconv: Windows (and Wine) have no GB18030 code page to ask,
# and their GBK tables differ from glibc's in places.
set(DREVLIN_HOST_CXX c++ CACHE STRING "The build host's C++ compiler, for the GBK table generator")
set(_gen ${CMAKE_BINARY_DIR}/tools/gen_gbk_table)
set(DREVLIN_GBK_TABLE_DIR ${CMAKE_BINARY_DIR}/generated)
set(DREVLIN_GBK_TABLE ${DREVLIN_GBK_TABLE_DIR}/platform/win32/gbk_table.inc)
set(_gen_sources
  ${PROJECT_SOURCE_DIR}/tools/gbk_table/gen_gbk_table.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/posix/gbk_text.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/utf8.cpp)
add_custom_command(
  OUTPUT ${_gen}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
  COMMAND ${DREVLIN_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}/src ${_gen_sources} -o ${_gen}
  DEPENDS ${_gen_sources} ${PROJECT_SOURCE_DIR}/src/platform/gbk_text.h
  COMMENT "Building the GBK table generator for the host")
add_custom_command(
  OUTPUT ${DREVLIN_GBK_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREVLIN_GBK_TABLE_DIR}/platform/win32
  COMMAND ${_gen} > ${DREVLIN_GBK_TABLE}
  DEPENDS ${_gen}
  COMMENT "Generating the GBK table")
