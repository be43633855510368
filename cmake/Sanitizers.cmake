# With QUORV_SANITIZE every target, tests included, is built and linked with ASan and UBSan;
# any report aborts the process so that a test run fails on it. Fuzz targets always run with them.
if(QUORV_SANITIZE OR QUORV_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
