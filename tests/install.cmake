# The installed package: install into a temporary prefix, the launcher and the
# program under Xvfb, and the .deb made by CPack.
add_test(NAME install
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh
    ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} $<TARGET_FILE:make_icon>)
set_tests_properties(install PROPERTIES
  SKIP_RETURN_CODE 77
  TIMEOUT 300
  RESOURCE_LOCK pixelmoor_install_manifest
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;PIXELMOOR_LAYOUT=${PIXELMOOR_LAYOUT_POINTS}")
