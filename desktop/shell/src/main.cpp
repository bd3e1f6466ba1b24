#include "app.h"

int main() { corvane::run(); }
