# Writes a C++ source that holds the page's files, so that the server serves
# them from memory and no URL path ever reaches the file system.
# Usage: cmake -DOUTPUT=assets.cpp -DLIST=assets.list -P embed_files.cmake, where
# each line of the list is URL-PATH|FILE|CONTENT-TYPE.
file(STRINGS "${LIST}" lines)
set(entries "")
set(arrays "")
set(index 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" matched "${line}")
  set(url "${CMAKE_MATCH_1}")
  set(file "${CMAKE_MATCH_2}")
  set(type "${CMAKE_MATCH_3}")
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char FILE_${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${url}\", \"${type}\", {reinterpret_cast<const char*>(FILE_${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by web/embed_files.cmake from the page's files; not to be edited.
#include \"web/assets.h\"

#include <array>

namespace web {
namespace {
${arrays}
const std::array<Asset, ${index}> ASSETS = {{
${entries}}};
}  // namespace

const Asset* find_asset(std::string_view path) {
    for (const Asset& asset : ASSETS) {
        if (asset.path == path) {
            return &asset;
        }
    }
    return nullptr;
}

}  // namespace web
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
