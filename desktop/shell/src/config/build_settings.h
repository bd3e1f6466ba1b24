#pragma once

#include <string_view>

// Constants fixed by the build options; defined in the generated library.
namespace corvane::generated {

std::string_view app_origin();
// Empty in every release build; a PEM certificate in test and demo builds.
std::string_view test_trust_certificate_pem();

}  // namespace corvane::generated
