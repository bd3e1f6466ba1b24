# The secure store on a real Secret Service (gnome-keyring in the private session), and the same
# program once more on a bus where no Secret Service runs.
corvane_add_integration_test(secret_service_store_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/secret_service_store_test.cpp)
corvane_add_integration_test(secret_service_store_no_keyring_test NO_KEYRING
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/secret_service_store_test.cpp)
