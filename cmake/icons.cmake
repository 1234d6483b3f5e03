# The tray picture and the window icon, from their pictures in tools/icons, as ICON_SOURCES.
set(ICON_DIR ${CMAKE_SOURCE_DIR}/tools/icons)
set(ICON_SOURCES ${CMAKE_BINARY_DIR}/generated/tray_icon_png.cpp ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(
  OUTPUT ${ICON_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets --icons ${CMAKE_BINARY_DIR}/generated ${ICON_DIR}
  DEPENDS embed_assets ${ICON_DIR}/tray-icon.png ${ICON_DIR}/window-icon.png
  COMMENT "Embedding the icons"
  VERBATIM)
