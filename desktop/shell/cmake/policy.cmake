# The access policy is compiled in: gen_policy checks the policy data files and writes them out as
# the C++ that builds the AccessPolicy. A faulty policy file fails the build.
file(GLOB_RECURSE corvane_policy_files CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/policy/*.json)
set(corvane_policy_source ${CORVANE_GENERATED_DIR}/access_policy_data.cpp)
add_custom_command(
  OUTPUT ${corvane_policy_source}
  COMMAND gen_policy ${CMAKE_CURRENT_SOURCE_DIR}/policy ${corvane_policy_source}
  DEPENDS gen_policy ${corvane_policy_files}
  COMMENT "Deriving the access policy from desktop/shell/policy"
  VERBATIM)
list(APPEND generated_sources ${corvane_policy_source})
