# GMP as an outside reference: the oracle of the arithmetic tests and the
# comparison of the benchmark program. Never linked into the program itself.
# Defines the interface target zv_gmp when GMP is found.
if(NOT TARGET zv_gmp)
  find_path(GMP_INCLUDE_DIR gmp.h)
  find_library(GMP_LIBRARY gmp)
  if(GMP_INCLUDE_DIR AND GMP_LIBRARY)
    add_library(zv_gmp INTERFACE)
    target_include_directories(zv_gmp INTERFACE ${GMP_INCLUDE_DIR})
    target_link_libraries(zv_gmp INTERFACE ${GMP_LIBRARY})
  endif()
endif()
