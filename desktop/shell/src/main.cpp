/*
 * Entry point that hands the command-line arguments to corvane::run.
 */
#include "app.h"

int main(int argc, char** argv) {
    corvane::run(argc, argv);
}
