#pragma once

namespace corvane {

// Assembles the shell from its compiled-in context and runs the event loop; does not return.
[[noreturn]] void run();

}  // namespace corvane
