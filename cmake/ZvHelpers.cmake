# Adds a folder when it has a CMakeLists.txt, so parts can grow independently.
function(zv_add_subdir dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# A headless logic library built from every source in the current folder.
# zv_logic_library(NAME LIBS lib...)
function(zv_logic_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# A GoogleTest executable from every *.cpp in the current folder (or SOURCES), run by ctest.
# zv_gtest(NAME [SOURCES ...] LIBS lib... [ENV VAR=VALUE...])
function(zv_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE
    ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZV_PROGRAM_DIR="${ZV_PROGRAM_DIR}"
    ZV_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} program_files)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT 120)
endfunction()

# AddressSanitizer + UndefinedBehaviorSanitizer variants of GoogleTest executables, in the same
# build tree: each test target and every project library it links are built again from their
# sources with the checks on (<name>_asan), and its tests run as asan.<test> in ctest.
# zv_asan_tests(TARGET...)
set(ZV_ASAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g)

# Maps a link item to its sanitizer variant: a project library gets one (made once), anything
# else (Qt, GoogleTest, system libraries) is linked as it is.
function(_zv_asan_item item out)
  if(NOT TARGET ${item})
    set(${out} ${item} PARENT_SCOPE)
    return()
  endif()
  get_target_property(_imported ${item} IMPORTED)
  get_target_property(_src_dir ${item} SOURCE_DIR)
  string(FIND "${_src_dir}" "${CMAKE_SOURCE_DIR}" _inside)
  if(_imported OR NOT _inside EQUAL 0)
    set(${out} ${item} PARENT_SCOPE)
    return()
  endif()
  set(_variant ${item}_asan)
  if(NOT TARGET ${_variant})
    _zv_asan_sources(${item} _sources)
    # A shared library stays shared (beside the original, in the program folder), so code that
    # looks for files next to its own library finds the same folder.
    get_target_property(_type ${item} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      add_library(${_variant} SHARED ${_sources})
    else()
      add_library(${_variant} STATIC ${_sources})
    endif()
    _zv_asan_copy_usage(${item} ${_variant} PUBLIC)
    # Headers the library's build writes first (TextKeys.h) come before its variant too.
    get_target_property(_deps ${item} MANUALLY_ADDED_DEPENDENCIES)
    if(_deps)
      add_dependencies(${_variant} ${_deps})
    endif()
  endif()
  set(${out} ${_variant} PARENT_SCOPE)
endfunction()

function(_zv_asan_sources target out)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_src_dir ${target} SOURCE_DIR)
  set(_abs "")
  foreach(_s IN LISTS _sources)
    if(_s MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${_s})
      set(_s ${_src_dir}/${_s})
    endif()
    list(APPEND _abs ${_s})
    # Definitions set on a source in its own folder (a version text) follow it here.
    get_source_file_property(_defs ${_s} DIRECTORY ${_src_dir} COMPILE_DEFINITIONS)
    if(_defs)
      set_source_files_properties(${_s} PROPERTIES COMPILE_DEFINITIONS "${_defs}")
    endif()
  endforeach()
  set(${out} ${_abs} PARENT_SCOPE)
endfunction()

# Include folders, definitions and links of `from` on `to`, links mapped to their variants.
function(_zv_asan_copy_usage from to scope)
  foreach(_prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS)
    get_target_property(_v ${from} ${_prop})
    if(_v)
      set_property(TARGET ${to} APPEND PROPERTY ${_prop} ${_v})
    endif()
  endforeach()
  foreach(_prop INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(_v ${from} ${_prop})
    if(_v)
      set_property(TARGET ${to} APPEND PROPERTY ${_prop} ${_v})
    endif()
  endforeach()
  get_target_property(_links ${from} LINK_LIBRARIES)
  set(_mapped "")
  foreach(_l IN LISTS _links)
    if(_l AND NOT _l MATCHES "-NOTFOUND$")
      _zv_asan_item(${_l} _m)
      list(APPEND _mapped ${_m})
    endif()
  endforeach()
  target_link_libraries(${to} ${scope} ${_mapped})
  target_compile_options(${to} PRIVATE ${ZV_ASAN_FLAGS})
  target_link_options(${to} PUBLIC -fsanitize=address,undefined)
  set_target_properties(${to} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The sanitizer variant of one test program (<name>_asan beside it in tests/), for a program
# that ctest runs its own way. zv_asan_program(TARGET)
function(zv_asan_program test)
  # Imported targets the libraries link are known only in their own folders: find them here too.
  find_package(OpenSSL REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  _zv_asan_sources(${test} _sources)
  set(_exe ${test}_asan)
  add_executable(${_exe} ${_sources})
  _zv_asan_copy_usage(${test} ${_exe} PRIVATE)
  get_target_property(_deps ${test} MANUALLY_ADDED_DEPENDENCIES)
  if(_deps)
    add_dependencies(${_exe} ${_deps})
  endif()
  get_target_property(_rpath ${test} BUILD_RPATH)
  if(_rpath)
    set_target_properties(${_exe} PROPERTIES BUILD_RPATH "${_rpath}")
  endif()
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# What the asan.* tests run with.
set(ZV_ASAN_ENV "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(zv_asan_tests)
  foreach(test IN LISTS ARGN)
    if(NOT TARGET ${test})
      continue()
    endif()
    zv_asan_program(${test})
    get_target_property(_bin_dir ${test} BINARY_DIR)
    gtest_discover_tests(${test}_asan
      TEST_PREFIX asan.
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${_bin_dir}
      PROPERTIES TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ZV_ASAN_ENV}")
  endforeach()
endfunction()
