# Runs after cpack has written the Debian package (CPACK_POST_BUILD_SCRIPTS).
# cpack gives every package that holds a shared object under /usr/lib a
# postinst and a postrm that call ldconfig. libdvk.so lives privately in
# /usr/lib/orlune/, where the dynamic linker never looks (the program loads
# it by its full path), so those scripts only cost an ldconfig run and a
# lintian warning. The package is unpacked, loses the two scripts when they
# do nothing else, and is packed again; its files stay as they were.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  foreach(script postinst postrm)
    set(path "${tree}/DEBIAN/${script}")
    if(EXISTS "${path}")
      file(STRINGS "${path}" lines)
      # What is left of the script without its shell line, set -e, the
      # ldconfig call and the test cpack wraps around it.
      list(FILTER lines EXCLUDE REGEX "^#!|^set -e$|ldconfig|^if |^fi$|^ *$")
      if(lines STREQUAL "")
        file(REMOVE "${path}")
      endif()
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -b "${tree}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE rc)
  file(REMOVE_RECURSE "${tree}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not pack ${deb} again")
  endif()
endforeach()
