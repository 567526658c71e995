# The window's presentation helpers and its icon, made from the desktop entry's
# 48-pixel icon (packaging/packaging.cmake draws it) at build time.
find_package(SDL2_image REQUIRED)
add_executable(make_window_icon ${PROJECT_SOURCE_DIR}/tools/MakeWindowIcon.cpp)
target_link_libraries(make_window_icon PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
set(PIXELMOOR_WINDOW_ICON_PNG ${CMAKE_BINARY_DIR}/packaging/pixelmoor-48.png)
set(PIXELMOOR_WINDOW_ICON_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/WindowIcon.cpp)
add_custom_command(
  OUTPUT ${PIXELMOOR_WINDOW_ICON_SOURCE}
  COMMAND make_window_icon ${PIXELMOOR_WINDOW_ICON_PNG} ${PIXELMOOR_WINDOW_ICON_SOURCE}
  DEPENDS make_window_icon ${PIXELMOOR_WINDOW_ICON_PNG}
  COMMENT "Making the window icon"
  VERBATIM)
add_custom_target(window_icon_source DEPENDS ${PIXELMOOR_WINDOW_ICON_SOURCE})
add_dependencies(window_icon_source icon_files)

add_library(windowpresenter STATIC services/WindowPresenter.cpp services/WindowSettings.cpp)
target_include_directories(windowpresenter PUBLIC services)
target_link_libraries(windowpresenter PUBLIC paintservices)

target_sources(sdldevice PRIVATE ${PIXELMOOR_WINDOW_ICON_SOURCE} services/WindowManager.cpp services/RendererProbe.cpp)
add_dependencies(sdldevice window_icon_source)
# Xlib only to ask whether a window manager runs (full screen without one).
find_package(X11 REQUIRED)
target_link_libraries(sdldevice PUBLIC windowpresenter X11::X11)
