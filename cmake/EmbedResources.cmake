# Writes OUTPUT, a C++ source holding every resource as a byte array and the table that
# platform/Resources.cpp looks them up in. Run as a script:
#   cmake -DOUTPUT=<file.cpp> -DRESOURCES=<type:id:path|...> -P EmbedResources.cmake
string(REPLACE "|" ";" RESOURCES "${RESOURCES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(resource IN LISTS RESOURCES)
    string(REPLACE ":" ";" parts "${resource}")
    list(GET parts 0 type)
    list(GET parts 1 id)
    list(GET parts 2 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    if(size EQUAL 0)
        message(FATAL_ERROR "resource ${type}/${id} (${path}) is empty")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){32})" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "const unsigned char resource${index}[${size}] = {\n    ${bytes}\n};\n")
    string(APPEND entries "    {${type}, ${id}, resource${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new"
"// Generated from the files of resources/ at build time; do not edit.
#include \"platform/Resources.h\"

namespace {
${arrays}} // namespace

const CompiledResource kCompiledResources[] = {
${entries}    {0, 0, nullptr, 0},
};
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
