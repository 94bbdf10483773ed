# Warnings are errors on our own code only; JUCE's sources are compiled in qvx_juce without them and
# their headers reach us as system headers.
function(qvx_project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endfunction()
