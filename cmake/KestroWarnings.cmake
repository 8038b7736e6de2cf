# Warnings that apply to the project's own targets only (never to dependencies).
function(kestro_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wconversion
                                             -Wno-sign-conversion)
endfunction()
