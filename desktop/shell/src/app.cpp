#include "app.h"

#include <cstdlib>

namespace corvane {

void run() { std::exit(0); }

}  // namespace corvane
