# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

option(TRZ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TRZ_SANITIZE)
  # Undefined behaviour stops the test that hits it instead of printing and going on.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

option(TRZ_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TRZ_FUZZ)
  # Coverage for libFuzzer and AddressSanitizer in every library a target
  # reads outside bytes with; only the fuzz targets link libFuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  # The coverage counters need libFuzzer's runtime in every program, the
  # tests too; fuzzer-no-link brings it without libFuzzer's main.
  add_link_options(-fsanitize=fuzzer-no-link,address)
endif()

# Adds every listed child folder that has a CMakeLists.txt, so a subsystem's
# folder list can name components before they exist.
function(trz_add_components)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
