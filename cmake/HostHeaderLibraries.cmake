# CLI11 and nlohmann-json are header-only: the cross build takes them from
# the host's Debian packages. Only their own folders are exposed (through
# links in the build tree), so the host's C library headers can never be
# picked up in place of mingw's.
set(_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_host_headers})
foreach(_folder CLI nlohmann)
  if(NOT EXISTS /usr/include/${_folder})
    message(FATAL_ERROR "/usr/include/${_folder} is missing: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/${_folder} ${_host_headers}/${_folder} SYMBOLIC)
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_host_headers})
