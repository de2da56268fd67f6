# VORNAKEL_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# except targets whose VORNAKEL_UNSANITIZED property is set. The player is one of them: it must
# stay an optimised program that fits its fixed size, so it links unsanitized copies of the
# static libraries it needs.
option(VORNAKEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(VORNAKEL_SANITIZE)
  set(vornakel_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(vornakel_sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:VORNAKEL_UNSANITIZED>>>")
  add_compile_options("$<${vornakel_sanitized}:${vornakel_sanitize_flags}>")
  add_link_options("$<${vornakel_sanitized}:${vornakel_sanitize_flags}>")
  # The unsanitized copies are made at the top level, so the libraries they link must be seen there.
  pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET GLOBAL libzstd)
endif()

# Makes <target>_unsanitized: the same static library built without the sanitizers, linked to
# the unsanitized copies of the given project libraries it depends on.
function(vornakel_unsanitized_copy target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND "${source_dir}/" REGEX "^[^/]")
  set(copy ${target}_unsanitized)
  add_library(${copy} STATIC ${sources})
  set_target_properties(${copy} PROPERTIES VORNAKEL_UNSANITIZED ON AUTOMOC OFF)
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_OPTIONS COMPILE_DEFINITIONS)
    get_target_property(value ${target} ${property})
    if(value)
      set_target_properties(${copy} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    foreach(library ${ARGN})
      list(TRANSFORM libraries REPLACE "^${library}$" "${library}_unsanitized")
    endforeach()
    target_link_libraries(${copy} PUBLIC ${libraries})
  endif()
endfunction()

# Keeps <executable> unsanitized: it links the unsanitized copies of the listed static libraries.
function(vornakel_keep_unsanitized executable)
  if(NOT VORNAKEL_SANITIZE)
    return()
  endif()
  foreach(library ${ARGN})
    vornakel_unsanitized_copy(${library} ${ARGN})
  endforeach()
  get_target_property(libraries ${executable} LINK_LIBRARIES)
  foreach(library ${ARGN})
    list(TRANSFORM libraries REPLACE "^${library}$" "${library}_unsanitized")
  endforeach()
  set_target_properties(${executable} PROPERTIES VORNAKEL_UNSANITIZED ON LINK_LIBRARIES "${libraries}")
endfunction()
