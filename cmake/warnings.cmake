# Warnings for our own targets only; third-party headers stay quiet.
# HARVELO_WERROR turns them into errors (CI sets it).
option(HARVELO_WERROR "Treat compiler warnings as errors" OFF)

set(HARVELO_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wformat=2 -Wundef -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wnull-dereference -Woverloaded-virtual -Wimplicit-fallthrough
)

function(harvelo_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:${HARVELO_WARNING_FLAGS}>
        $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow -Wformat=2 -Wundef>
        $<$<BOOL:${HARVELO_WERROR}>:-Werror>)
endfunction()
