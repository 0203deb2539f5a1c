# Keeps Qt out of the core: only the window folders, src/ui and src/gallery, may link Qt or see its
# headers.

# Fails the configuration when `target`, or a project target it links, links a Qt target or has a
# Qt include directory.
function(fotomanta_check_no_qt target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(values ${current} ${property})
      if(NOT values)
        continue()
      endif()
      foreach(value IN LISTS values)
        if(value MATCHES "(^|[^A-Za-z])Qt[0-9]*(::|/|$)" OR value MATCHES "/qt[56]($|/)")
          message(FATAL_ERROR "The core target ${target} reaches Qt through ${current} (${property}: ${value}); "
                              "only the window folders src/ui and src/gallery may use Qt.")
        endif()
        if(TARGET ${value})
          list(APPEND pending ${value})
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()

foreach(core fotomanta::common fotomanta::platform fotomanta::extract fotomanta::web fotomanta::run
             fotomanta::cli fotomanta-cli fotomanta::host fotomanta-host)
  if(TARGET ${core})
    fotomanta_check_no_qt(${core})
  endif()
endforeach()
