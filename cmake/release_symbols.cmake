# A release executable is shipped stripped; its symbols stay in the build tree beside
# it, in <program>.debug, which the executable names in its .gnu_debuglink section so
# that gdb finds them there. The builds with debugging information keep theirs inside.
#   morvanik_keep_release_symbols_apart(<target>)
function(morvanik_keep_release_symbols_apart target)
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" OR NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    return()
  endif()
  set(program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
    COMMAND ${CMAKE_STRIP} --strip-all ${program}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${program}.debug ${program}
    VERBATIM)
endfunction()
