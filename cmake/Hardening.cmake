# Debian's hardening flags, as dpkg-buildflags gives them with
# hardening=+bindnow: a stack protector on functions with arrays, fortified
# libc calls, format checks, and relocations bound at start and then made
# read-only. (The compiler makes position-independent executables already.)
# On in every build but the sanitizer builds, whose instrumentation covers the
# same ground; -DZENTROVAR_HARDENING=OFF builds without them, to measure what
# they cost. ZV_HARDENING_FLAGS names them for the builds' own descriptions.
if(ZENTROVAR_SANITIZE)
  set(hardening_default OFF)
else()
  set(hardening_default ON)
endif()
option(ZENTROVAR_HARDENING "Build with Debian's hardening flags" ${hardening_default})

set(ZV_HARDENING_FLAGS "")
if(ZENTROVAR_HARDENING)
  set(compile_flags -fstack-protector-strong -Wformat -Werror=format-security)
  set(link_flags -Wl,-z,relro,-z,now)
  add_compile_options(${compile_flags})
  add_link_options(${link_flags})
  # Fortified calls need the optimiser; a Debug build would only warn.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_definitions(_FORTIFY_SOURCE=2)
    list(APPEND compile_flags -D_FORTIFY_SOURCE=2)
  endif()
  list(JOIN compile_flags " " compile_text)
  list(JOIN link_flags " " link_text)
  set(ZV_HARDENING_FLAGS "${compile_text} ${link_text}")
endif()
