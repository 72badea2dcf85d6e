# Release builds of the programs we ship are optimised across files
# (link-time optimisation): the conversion's path for a cell crosses a dozen
# small functions in five libraries, and inlining across them saves about a
# tenth of the converting thread's instructions (bench/cellcost). The
# libraries' objects carry both forms (fat LTO objects), so the test programs
# link them the usual way; only the programs take the longer link. GCC on
# Linux only: the Windows cross build and the sanitizer and fuzzing builds
# stay as they are.
option(HARVELO_LTO "Optimise the programs across files in Release builds (GCC, Linux)" ON)
set(HARVELO_LTO_ACTIVE OFF)
if(HARVELO_LTO AND CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT WIN32 AND NOT HARVELO_SANITIZE AND NOT HARVELO_FUZZ)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT lto_supported OUTPUT lto_why LANGUAGES C CXX)
    if(lto_supported)
        set(HARVELO_LTO_ACTIVE ON)
        add_compile_options(-flto=auto -ffat-lto-objects)
    else()
        message(STATUS "link-time optimisation is not available: ${lto_why}")
    endif()
endif()

# Links `target`, a program we ship, with link-time optimisation when it is on.
function(harvelo_optimise_across_files target)
    if(HARVELO_LTO_ACTIVE)
        target_link_options(${target} PRIVATE -flto=auto)
    endif()
endfunction()
