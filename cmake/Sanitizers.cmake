# With QUORV_SANITIZE every target, tests included, is built and linked with ASan and UBSan;
# any report aborts the process so that a test run fails on it. Fuzz targets always run with them.
# With QUORV_TSAN they are built with ThreadSanitizer instead, which cannot be combined with ASan;
# a race it reports makes the process end with a failure (run the tests with
# TSAN_OPTIONS=suppressions=tests/tsan.supp, as tools/test.sh does).
if((QUORV_SANITIZE OR QUORV_FUZZ) AND QUORV_TSAN)
  message(FATAL_ERROR "QUORV_TSAN cannot be combined with QUORV_SANITIZE or QUORV_FUZZ")
endif()
if(QUORV_SANITIZE OR QUORV_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUORV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
