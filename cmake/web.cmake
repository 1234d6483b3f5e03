# Builds the page with Vite into the build tree and embeds it as PAGE_ASSETS_CPP.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(WEB_OUT ${CMAKE_BINARY_DIR}/web-dist)
file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  ${WEB_DIR}/src/* ${WEB_DIR}/public/*)
list(APPEND WEB_SOURCES ${WEB_DIR}/index.html ${WEB_DIR}/package.json ${WEB_DIR}/vite.config.ts
  ${WEB_DIR}/tailwind.config.js ${WEB_DIR}/postcss.config.js ${WEB_DIR}/tsconfig.json)
find_program(NPM npm REQUIRED)
add_custom_command(
  OUTPUT ${WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -E env QUORVANE_WEB_OUT=${WEB_OUT} ${NPM} run --silent build
  WORKING_DIRECTORY ${WEB_DIR}
  DEPENDS ${WEB_SOURCES}
  COMMENT "Building the web page"
  VERBATIM)
set(PAGE_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/page_assets.cpp)
add_custom_command(
  OUTPUT ${PAGE_ASSETS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${PAGE_ASSETS_CPP} ${WEB_OUT}
  DEPENDS embed_assets ${WEB_OUT}/index.html
  COMMENT "Embedding the web page"
  VERBATIM)
