# Installs the build into a fresh temporary prefix and checks that both
# programs and both manual pages land where GNUInstallDirs puts them, the
# programs runnable. Run by CTest as
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
set(failures "")
if(NOT installed EQUAL 0)
  string(APPEND failures "cmake --install failed (${installed})\n")
endif()
foreach(file bin/telvana bin/tamrin-sql share/man/man1/telvana.1 share/man/man1/tamrin-sql.1)
  if(NOT EXISTS "${PREFIX}/${file}")
    string(APPEND failures "missing: ${file}\n")
  endif()
endforeach()
foreach(program telvana tamrin-sql)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version RESULT_VARIABLE status
                  OUTPUT_VARIABLE version ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT version MATCHES "^${program} 1\\.3 \\(Tamrin 2\\.0\\.1\\)\n$")
    string(APPEND failures "${program} --version: ${status} '${version}'\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
