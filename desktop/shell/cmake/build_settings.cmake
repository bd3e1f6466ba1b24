# The deployment's build options become constants of the generated library.
set(CORVANE_TRUST_CERT_PEM "")
if(CORVANE_TEST_TRUST_CERT)
  if(NOT EXISTS "${CORVANE_TEST_TRUST_CERT}")
    message(FATAL_ERROR "CORVANE_TEST_TRUST_CERT names a file that does not exist: ${CORVANE_TEST_TRUST_CERT}")
  endif()
  message(WARNING "CORVANE_TEST_TRUST_CERT is set: this is a test build that trusts "
                  "${CORVANE_TEST_TRUST_CERT} for ${CORVANE_APP_ORIGIN}. Never ship it.")
  file(READ "${CORVANE_TEST_TRUST_CERT}" CORVANE_TRUST_CERT_PEM)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CORVANE_TEST_TRUST_CERT}")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/build_settings.cpp.in
               ${CORVANE_GENERATED_DIR}/build_settings.cpp @ONLY)
list(APPEND generated_sources ${CORVANE_GENERATED_DIR}/build_settings.cpp)

# The 32x32 icon travels in the executable as raw pixels, the application's default window icon.
add_custom_command(
  OUTPUT ${CORVANE_GENERATED_DIR}/default_icon.cpp
  COMMAND corvane_icon_pixels ${CMAKE_CURRENT_SOURCE_DIR}/icons/32x32.png
          ${CORVANE_GENERATED_DIR}/default_icon.cpp
  DEPENDS corvane_icon_pixels ${CMAKE_CURRENT_SOURCE_DIR}/icons/32x32.png
  COMMENT "Embedding the default window icon")
list(APPEND generated_sources ${CORVANE_GENERATED_DIR}/default_icon.cpp)
