# The artwork generator's images (tools/).
pixelmoor_test(artwork_test ArtworkTest.cpp)
target_link_libraries(artwork_test PRIVATE artwork imagedata)
