# The local HTTPS demo origin, over real TLS on 127.0.0.1. Needs no display, so it runs outside the
# private session.
add_executable(demo_origin_test ${CMAKE_CURRENT_LIST_DIR}/demo_origin_test.cpp)
target_include_directories(demo_origin_test PRIVATE ${PROJECT_SOURCE_DIR}/desktop/shell/src)
target_link_libraries(demo_origin_test PRIVATE PkgConfig::SOUP nlohmann_json::nlohmann_json
                      GTest::gtest GTest::gtest_main)
target_compile_definitions(demo_origin_test PRIVATE
  CORVANE_DEMO_ORIGIN_BIN="$<TARGET_FILE:corvane-demo-origin>"
  CORVANE_MAKE_DEMO_CERT="${PROJECT_SOURCE_DIR}/scripts/make-demo-cert")
add_dependencies(demo_origin_test corvane-demo-origin)
add_test(NAME demo_origin_test COMMAND demo_origin_test)
set_tests_properties(demo_origin_test PROPERTIES LABELS integration TIMEOUT 120)
