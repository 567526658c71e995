# The README's screenshots: the paint program run on the headless device
# through a scripted session (scripts/screenshots writes them into docs/).
add_executable(screenshots ${CMAKE_CURRENT_SOURCE_DIR}/Screenshots.cpp)
target_link_libraries(screenshots PRIVATE paintcore pngfile)
