# The 33 built-in skins, embedded as they lie in skins/ (written by skins/generate.py).
include(${PROJECT_SOURCE_DIR}/cmake/EmbedBinary.cmake)

set(builtin_skin_files "")
foreach(number RANGE 1 33)
  string(LENGTH "${number}" digits)
  if(digits EQUAL 1)
    set(number "0${number}")
  endif()
  list(APPEND builtin_skin_files ${CMAKE_CURRENT_SOURCE_DIR}/skins/skin${number}.qvskin)
endforeach()

add_library(vornakel_skins STATIC ${CMAKE_CURRENT_SOURCE_DIR}/BuiltinSkins.cpp)
target_include_directories(vornakel_skins PUBLIC ${PROJECT_SOURCE_DIR})
vornakel_embed_files(vornakel_skins FUNCTION builtinSkinFile FILES ${builtin_skin_files})
