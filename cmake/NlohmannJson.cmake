# nlohmann-json, the header-only JSON library of Debian (nlohmann-json3-dev),
# as the target korvel::nlohmann_json for every preset.
#
# Natively the package's own CMake configuration is used. The mingw builds
# search only their own root, where the header is not; pointing them at
# /usr/include would let host headers shadow the mingw ones. They get a
# generated include folder in the build tree that holds nothing but a link to
# the library's folder.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3.10 REQUIRED CONFIG)
  add_library(korvel_nlohmann_json INTERFACE)
  target_link_libraries(korvel_nlohmann_json INTERFACE nlohmann_json::nlohmann_json)
else()
  find_path(KORVEL_NLOHMANN_JSON_DIR nlohmann/json.hpp
    PATHS /usr/include /usr/local/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT KORVEL_NLOHMANN_JSON_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found: run scripts/bootstrap (package nlohmann-json3-dev)")
  endif()
  set(KORVEL_NLOHMANN_INCLUDE ${CMAKE_BINARY_DIR}/generated/nlohmann-json-include)
  file(MAKE_DIRECTORY ${KORVEL_NLOHMANN_INCLUDE})
  file(CREATE_LINK ${KORVEL_NLOHMANN_JSON_DIR}/nlohmann ${KORVEL_NLOHMANN_INCLUDE}/nlohmann SYMBOLIC)
  add_library(korvel_nlohmann_json INTERFACE)
  target_include_directories(korvel_nlohmann_json SYSTEM INTERFACE ${KORVEL_NLOHMANN_INCLUDE})
endif()
add_library(korvel::nlohmann_json ALIAS korvel_nlohmann_json)
