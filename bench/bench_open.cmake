# The song opener that bench/open_compare.sh times (built there against two trees; here so it keeps
# compiling).
add_executable(tovrin_open_song ${CMAKE_CURRENT_SOURCE_DIR}/open_song.cpp)
target_link_libraries(tovrin_open_song PRIVATE tovrin_document)
