# Whether the tests and the benchmarks are built (build_tests, build_bench):
# with AUTO when their packages are installed, with ON or the fuzz targets
# always, and a missing package then stops the configuration with its name.
find_package(GTest QUIET)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM QUIET vterm)
find_package(benchmark QUIET)

set(test_missing "")
if(NOT GTest_FOUND)
  list(APPEND test_missing "GoogleTest (libgtest-dev, libgmock-dev)")
endif()
if(NOT VTERM_FOUND)
  list(APPEND test_missing "libvterm (libvterm-dev)")
endif()
set(bench_missing "")
if(NOT GTest_FOUND)
  list(APPEND bench_missing "GoogleTest (libgtest-dev, libgmock-dev)")
endif()
if(NOT benchmark_FOUND)
  list(APPEND bench_missing "Google Benchmark (libbenchmark-dev)")
endif()
if(TAGSMITH_FUZZ AND NOT GTest_FOUND)
  message(FATAL_ERROR "The fuzz targets need GoogleTest (libgtest-dev, libgmock-dev), "
                      "which is not installed: scripts/deps.sh --test installs it.")
endif()

# tagsmith_part(RESULT OPTION WHAT MISSING...): RESULT is ON when OPTION's
# part is built.
function(tagsmith_part result option what)
  set(missing ${ARGN})
  string(REPLACE ";" ", " missing_text "${missing}")
  string(TOUPPER "${${option}}" wanted)
  if(wanted STREQUAL "AUTO")
    if(missing)
      message(STATUS "The ${what}: not built, as ${missing_text} is not installed "
                     "(scripts/deps.sh --test installs it; -D${option}=ON insists)")
      set(${result} OFF PARENT_SCOPE)
    else()
      set(${result} ON PARENT_SCOPE)
    endif()
  elseif(${option})
    if(missing)
      message(FATAL_ERROR "-D${option}=${${option}}: the ${what} need ${missing_text}, which is not "
                          "installed. scripts/deps.sh --test installs it; -D${option}=OFF builds "
                          "the programs without them.")
    endif()
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()
tagsmith_part(build_tests TAGSMITH_TESTS tests ${test_missing})
tagsmith_part(build_bench TAGSMITH_BENCH benchmarks ${bench_missing})
