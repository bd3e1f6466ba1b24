# The secure store on a real Secret Service (gnome-keyring in the private session), the same
# program once more on a bus where no Secret Service runs, and once in a session whose keyring the
# test locks for good.
corvane_add_integration_test(secret_service_store_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/secret_service_store_test.cpp)
corvane_add_integration_test(secret_service_store_no_keyring_test NO_KEYRING
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/secret_service_store_test.cpp)
add_test(NAME secret_service_store_locked_test
  COMMAND ${CORVANE_SESSION} $<TARGET_FILE:secret_service_store_test>
          --gtest_filter=*LockedKeyringThatStaysLocked*)
set_tests_properties(secret_service_store_locked_test PROPERTIES
  LABELS integration TIMEOUT 180 ENVIRONMENT CORVANE_TEST_MAY_LOCK_KEYRING=1)
